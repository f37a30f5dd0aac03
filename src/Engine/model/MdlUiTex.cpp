#include "Engine/model/MdlUiTex.h"

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Riff.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/model/MdlDecomp.h"

namespace {

// The stream of an archive model as a texture, or 0 when it is missing.
HGrTexture pStreamTexture(FileId id, uint32_t stream, uint32_t flags) {
    if (!FileStreamExists(nullptr, id, stream)) return nullptr;
    char16_t name[4];
    FileMakeStreamName(id, stream, name);
    return GrTextureCreateFromFile(name, flags);
}

// The built-in picture for an image that does not decode: 4 x 4 DXT1 of
// three levels, one block each.
HGrTexture pFallbackTexture() {
    uint8_t blocks[3][8];
    const uint8_t* table[4] = {blocks[0], blocks[1], blocks[2], nullptr};
    for (auto& b : blocks) {
        for (uint32_t i = 0; i < 8; ++i) b[i] = kGrTextureFallbackBlock[i];
    }
    const uint32_t size[2] = {4, 4};
    return GrTextureCreate(table, IMG_FORMAT_DXT1, size, 3, GR_TEX_LOCKABLE);
}

// The UI image of a disk model's chunk 4003, or 0.
HGrTexture pDiskImage(const char16_t* name, uint32_t flags) {
    uint32_t error = 0;
    HFile file = FileOpen(name, FILE_FLAG_READ, &error);
    if (!file) return nullptr;
    HGrTexture texture = nullptr;
    uint32_t size = 0;
    const void* data = FileLockData(file, &size);
    if (data) {
        const uint32_t type = RiffGetType(size, data);
        HRiff riff = (type == 2 || type == 5)
                         ? RiffOpen(RIFF_FLAG_BORROWED | RIFF_FLAG_WRITABLE, size, data)
                         : nullptr;
        uint32_t chunkSize = 0;
        const uint8_t* chunk = riff ? RiffLockChunk(riff, MDL_CHUNK_UI_IMAGE, &chunkSize) : nullptr;
        if (chunk) {
            // The 16-byte head, both 1s, and an image start between the head
            // and the chunk's end.
            ByteReader r(chunk, chunkSize);
            const uint32_t first = r.U32();
            r.U32();
            const uint32_t second = r.U32(), at = r.U32();
            if (r.Ok() && first == 1 && second == 1) {
                if (at >= 16 && r.Seek(at)) {
                    ImgImage* block = nullptr;
                    uint32_t format = 0, imageSize[2] = {}, levels = 0;
                    if (GrTextureDecodeFile(r.Data() + r.Pos(), uint32_t(r.Left()), &block, &format,
                                            imageSize, &levels))
                        texture =
                            GrTextureCreate(block, format, imageSize, levels, flags | GR_TEX_ADOPT);
                    else
                        texture = pFallbackTexture();
                }
            }
            RiffUnlockChunk(riff, MDL_CHUNK_UI_IMAGE);
        }
        if (riff) HandleClose(riff);
        FileUnlockData(file, data);
    }
    HandleClose(file);
    return texture;
}

}  // namespace

void ModelLoadUiTextures(const char16_t* modelFileName, HGrTexture* outImage, uint32_t imageFlags,
                         HGrTexture* outImpostor, uint32_t impostorFlags) {
    if (outImage) *outImage = nullptr;
    if (outImpostor) *outImpostor = nullptr;
    if (!modelFileName) return;
    if (FileId id = FileNameToId(modelFileName)) {
        // The UI streams come with the expansion of the model; a file
        // expanded without them gets them unpacked from its packed form now.
        if (!FileStreamExists(nullptr, id, MDL_STREAM_UI_IMAGE) && !IMdlDecompUnpackUiImpostor(id))
            return;
        if (outImage) *outImage = pStreamTexture(id, MDL_STREAM_UI_IMAGE, imageFlags);
        if (outImpostor) *outImpostor = pStreamTexture(id, MDL_STREAM_UI_IMPOSTOR, impostorFlags);
        return;
    }
    if (outImage) *outImage = pDiskImage(modelFileName, imageFlags);
}
