#pragma once
// JPEG files, written only: XRGB 8888 images, one level, encoded by the
// platform's image library (GDI+ on Windows) at quality 95. Builds without
// one have no JPEG writer: every call returns 0 and logs why once.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/graphics/Img/ImgFmt.h"

uint32_t ImgJpegWrite(uint8_t* const* levelTable, const uint32_t* palette, ImgFormat format,
                      const ImgSize* size, uint32_t levels, Array<uint8_t>* out);
