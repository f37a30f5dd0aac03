#pragma once
// The two pictures of a model for the user interface: the UI image and the
// UI impostor image. An archive model keeps them in streams 1 and 12 of its
// file once it is expanded; a model on disk carries the UI image in its
// chunk 4003 ({u32 1; u32; u32 1; u32 image offset from the chunk's start},
// the image file running from there to the chunk's end).
//
//   HGrTexture image, impostor;
//   ModelLoadUiTextures(name, &image, 0, &impostor, 0);
//   ...
//   if (image) HandleClose(image);
//   if (impostor) HandleClose(impostor);

#include <cstdint>

#include "Engine/graphics/GrTex.h"

enum : uint32_t {
    MDL_STREAM_UI_IMAGE = 1,
    MDL_STREAM_UI_IMPOSTOR = 12,
    MDL_CHUNK_UI_IMAGE = 4003,
};

// Sets each given output to 0, then to the texture when it can be made
// (flags: texture creation flags). A disk model gives no impostor. Only an
// image that does not decode gives the built-in fallback texture (a 4 x 4
// DXT1 texture of 3 levels); anything missing or malformed gives 0.
void ModelLoadUiTextures(const char16_t* modelFileName, HGrTexture* outImage, uint32_t imageFlags,
                         HGrTexture* outImpostor, uint32_t impostorFlags);
