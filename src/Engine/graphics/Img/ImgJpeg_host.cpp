// Builds without GDI+ have no JPEG encoder: saving a JPEG fails with a log line.

#include "Base/rtl/Log.h"
#include "Engine/graphics/Img/ImgJpeg.h"

uint32_t ImgJpegWrite(uint8_t* const*, const uint32_t*, ImgFormat, const ImgSize*, uint32_t,
                      Array<uint8_t>*) {
    LogOnceA(kLogError, __FILE__, __LINE__,
             "ImgJpeg: this build has no JPEG writer (it needs GDI+); nothing was saved");
    return 0;
}
