/*
 * Reads the device's screen into one image, converts it into a second and saves that to a file.
 * Starting allocates both images, frame calls reuse them and stopping frees them, so a run is one
 * start, then frames, then one stop. The shared CaptureState holds no images between runs.
 */
#include "Engine/frame/FrCapture.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrImage.h"
#include "Engine/graphics/Img/ImgBlt.h"
#include "Engine/graphics/Img/ImgMem.h"

namespace {

// The screen read as ARGB 8888, written as RGB 888.
struct CaptureState {
    uint32_t size[2] = {};
    ImgImage* argb = nullptr;
    ImgImage* rgb = nullptr;
};

CaptureState& pState() {
    static CaptureState s;
    return s;
}

}  // namespace

void FrCaptureStart(uint32_t width, uint32_t height) {
    CaptureState& c = pState();
    ASSERTMSG(c.argb == nullptr, "screen capture started twice");
    GrDevSetModeSetting(nullptr, GR_MODE_CAPTURE, GR_SET_WIDTH, width);
    GrDevSetModeSetting(nullptr, GR_MODE_CAPTURE, GR_SET_HEIGHT, height);
    GrDevSelectMode(nullptr, GR_MODE_CAPTURE);
    const ImgSize size{width, height};
    // Kept for the frame calls, which read back, convert and save at exactly this size; the images
    // have room for no more.
    c.size[0] = width;
    c.size[1] = height;
    c.argb = ImgImageAlloc(IMG_FORMAT_ARGB8888, &size, 1, nullptr);
    c.rgb = ImgImageAlloc(IMG_FORMAT_RGB888, &size, 1, nullptr);
    ASSERTMSG(c.argb && c.rgb, "no memory for the screen capture");
}

void FrCaptureFrame(const char16_t* fileName) {
    CaptureState& c = pState();
    ASSERTMSG(c.rgb != nullptr, "screen capture frame without its image");
    GrDevReadPixels(nullptr, IMG_FORMAT_ARGB8888, c.size, c.argb[0]);
    const ImgSize size{c.size[0], c.size[1]};
    uint32_t path = 0;
    // The conversion drops the alpha channel, which the 24-bit target cannot hold.
    ImgBltLevels(c.rgb, nullptr, IMG_FORMAT_RGB888, nullptr, c.argb, nullptr, IMG_FORMAT_ARGB8888,
                 nullptr, &size, 1, 0, &path);
    GrImageSaveFile(fileName, c.rgb, nullptr, IMG_FORMAT_RGB888, c.size, 1);
}

void FrCaptureStop() {
    CaptureState& c = pState();
    MemFree(c.argb);
    MemFree(c.rgb);
    // The null pointers let the next start pass its assertion and leave a second stop nothing to
    // free.
    c = CaptureState{};
}
