#pragma once
// Screen capture of the frame driver: the default device's screen read back
// once per drawn frame and written to a 24-bit BMP file.
//
//   FrCaptureStart(640, 480);           // display mode 1 at that size
//   FrCaptureFrame(u"Capture/00000000.bmp");
//   FrCaptureStop();

#include <cstdint>

// Selects the capture display mode at the size and allocates the images.
void FrCaptureStart(uint32_t width, uint32_t height);
// Writes the screen drawn so far to the file.
void FrCaptureFrame(const char16_t* fileName);
// Frees the images (nothing when no capture runs).
void FrCaptureStop();
