#pragma once
// Run-length coded 8-bit glyph images: a nibble stream (low nibble first)
// holding a small header {top, width - 1, height - 1, mode} and the pixels
// row by row, as two-tone runs or grey tokens. The reader streams pixels and
// runs without expanding the image. It is given the end of the data: a
// stream that runs past it, an unknown mode or a run longer than the pixels
// left is logged once and leaves the reader failed (every later read
// returns false).

#include <cstdint>

struct FntRleReader {
    const uint8_t* ptr = nullptr;  // byte holding the next nibble
    const uint8_t* end = nullptr;  // one past the last byte that may be read
    uint32_t half = 0;             // 1 when the next nibble is ptr's high nibble
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t top = 0;
    uint32_t pixelsLeft = 0;
    uint32_t runLeft = 0;  // pixels left in the current run
    uint8_t value = 0;     // intensity of the current run
    uint32_t mode = 0;     // 0 two-tone from 0, 15 two-tone from 255, 1 grey
    bool failed = false;
};

// Intensity of grey token g (1..14), and 0 / 255 for the run tokens 0 / 15.
extern const uint8_t kFntRleIntensity[16];

// Parses the header and the first token of the image at data; false (and a
// log line) when the image is damaged or runs past end.
bool FntRleOpen(FntRleReader* r, const uint8_t* data, const uint8_t* end);
// The next pixel; false when no pixel is left or the reader failed.
bool FntRleReadPixel(FntRleReader* r, uint8_t* value);
// The rest of the current run (count pixels of one intensity), then moves on.
bool FntRleReadRun(FntRleReader* r, uint8_t* value, uint32_t* count);
// Skips count pixels; UINT32_MAX skips to the end of the image. Skipping
// more than remains fails.
bool FntRleSkip(FntRleReader* r, uint32_t count);
// Where the next image begins once this one has been read to its end.
const uint8_t* FntRleEnd(const FntRleReader* r);
