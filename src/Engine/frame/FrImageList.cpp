#include "Engine/frame/FrImageList.h"

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"

namespace {

class CFrameImageList final : public CRefObject {
public:
    ~CFrameImageList() override;

    uint32_t sourceCount = 1;
    uint32_t sourceFormat[2] = {0, 0};
    uint32_t sourceStageOp[2] = {0, 0};
    uint32_t sourceStageArg[2] = {0, 0};
    Array<HFrTexture> pages[2];
    Array<HFrMaterial> materials;
    uint32_t cellSize[2] = {0, 0};
    uint32_t pageSize[2] = {0, 0};
    uint32_t nextIndex = 0;
    Array<uint32_t> freeIndexes;
    uint32_t materialFlags = 0;
    uint32_t blendMode = 0;
};

constexpr uint32_t kAccessKey = 0;

CFrameImageList::~CFrameImageList() {
    for (Array<HFrTexture>& source : pages) {
        for (HFrTexture t : source) HandleCloseSafe(t);
    }
    for (HFrMaterial m : materials) HandleCloseSafe(m);
}

CFrameImageList* pList(HFrameImageList h) {
    auto* l = HandleGetAs<CFrameImageList>(h, kAccessKey);
    ASSERTMSG(l != nullptr, "No image list");
    return l;
}

uint32_t pPow2(uint32_t n) {
    uint32_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

HFrameImageList pMake(CFrameImageList* l) {
    return HandleCreate(l, "HFrameImageList", kAccessKey, nullptr, nullptr);
}

// The source's stage argument is the caller's flags with 0x180 added: the
// flags carry how the stage takes the part colour (bits 1 and 4 with the
// usual 18 modulate the alpha by it, so the frame's opacity shows).
void pSetSource(CFrameImageList* l, uint32_t i, uint32_t format, uint32_t stageOp, uint32_t flags) {
    l->sourceFormat[i] = format;
    l->sourceStageOp[i] = stageOp;
    l->sourceStageArg[i] = flags | 0x180;
}

struct Cell {
    uint32_t page, x, y;
};

Cell pCell(CFrameImageList* l, uint32_t index) {
    ASSERTMSG(index < l->nextIndex, "Image index not allocated");
    for (uint32_t f : l->freeIndexes) ASSERTMSG(f != index, "Image index was released");
    uint32_t perRow = l->pageSize[0] / l->cellSize[0];
    uint32_t perPage = perRow * (l->pageSize[1] / l->cellSize[1]);
    ASSERT(perPage > 0);
    uint32_t i = index % perPage;
    Cell c{index / perPage, (i % perRow) * l->cellSize[0], (i / perRow) * l->cellSize[1]};
    ASSERTMSG(c.x + l->cellSize[0] <= l->pageSize[0] && c.y + l->cellSize[1] <= l->pageSize[1],
              "Image cell outside its page");
    return c;
}

// The page texture of a source, created on first use (dropping the page's
// material so that it is rebuilt over the new page).
HFrTexture pPage(CFrameImageList* l, uint32_t source, uint32_t page) {
    Array<HFrTexture>& pages = l->pages[source];
    while (pages.Count() <= page) pages.Append(nullptr);
    if (!pages[page]) {
        pages[page] = GrTextureCreateEmpty(l->sourceFormat[source], l->pageSize, 0, 112);
        ASSERTMSG(pages[page] != nullptr, "Image list page texture could not be created");
        if (page < l->materials.Count() && l->materials[page]) {
            HandleClose(l->materials[page]);
            l->materials[page] = nullptr;
        }
    }
    return pages[page];
}

uint32_t pSourceOf(CFrameImageList* l, uint32_t options) {
    uint32_t source = (options >> 1) & 1;
    ASSERTMSG(source < l->sourceCount, "Image list source does not exist");
    return source;
}

}  // namespace

HFrameImageList FrImageListCreate(uint32_t format, uint32_t stageOp, uint32_t flags,
                                  const uint32_t cellSize[2], uint32_t /*count*/) {
    ASSERTMSG(cellSize && cellSize[0] > 0 && cellSize[1] > 0, "Image list cell size is zero");
    auto* l = new CFrameImageList;
    pSetSource(l, 0, format, stageOp, flags);
    l->cellSize[0] = cellSize[0];
    l->cellSize[1] = cellSize[1];
    for (int i = 0; i < 2; ++i) {
        uint32_t p = pPow2(cellSize[i]);
        l->pageSize[i] = p > 512 ? 512 : p;
    }
    ASSERTMSG(l->pageSize[0] >= cellSize[0] && l->pageSize[1] >= cellSize[1],
              "Image list cell larger than a page");
    return pMake(l);
}

HFrameImageList FrImageListLoad(uint32_t format, uint32_t stageOp, uint32_t flags,
                                const uint32_t cellSize[2], const uint32_t textureSize[2],
                                const char16_t* fileName, uint32_t imageCount) {
    ASSERTMSG(cellSize && cellSize[0] > 0 && cellSize[1] > 0, "Image list cell size is zero");
    ASSERTMSG(textureSize[0] >= cellSize[0] && textureSize[1] >= cellSize[1],
              "Image list texture smaller than a cell");
    ASSERTMSG(fileName != nullptr, "Image list without a file name");
    HFrTexture texture = GrTextureCreateFromFile(fileName, 112);
    if (!texture) {
        LogPrintfW(2, u"Frame: cannot load image list \"%s\"", fileName);
        return nullptr;
    }
    auto* l = new CFrameImageList;
    pSetSource(l, 0, format, stageOp, flags);
    l->cellSize[0] = cellSize[0];
    l->cellSize[1] = cellSize[1];
    l->pageSize[0] = textureSize[0];
    l->pageSize[1] = textureSize[1];
    l->pages[0].Append(texture);
    l->nextIndex = imageCount;
    return pMake(l);
}

void FrImageListDestroy(HFrameImageList list) {
    CFrameImageList* l = pList(list);
    ASSERTMSG(l->RefCount() == 1, "Image list destroyed with references left");
    HandleClose(list);
}

void FrImageListAddSource(HFrameImageList list, uint32_t format, uint32_t stageOp, uint32_t flags) {
    CFrameImageList* l = pList(list);
    ASSERTMSG(l->sourceCount < 2, "An image list has at most two sources");
    pSetSource(l, l->sourceCount++, format, stageOp, flags);
}

void FrImageListSetMaterialFlags(HFrameImageList list, uint32_t materialFlags, uint32_t blendMode) {
    CFrameImageList* l = pList(list);
    l->materialFlags = materialFlags;
    l->blendMode = blendMode;
}

void FrImageListGetCellSize(HFrameImageList list, float size[2]) {
    CFrameImageList* l = pList(list);
    size[0] = static_cast<float>(l->cellSize[0]);
    size[1] = static_cast<float>(l->cellSize[1]);
}

void FrImageListGetPageSize(HFrameImageList list, uint32_t size[2]) {
    CFrameImageList* l = pList(list);
    size[0] = l->pageSize[0];
    size[1] = l->pageSize[1];
}

uint32_t FrImageListAllocIndex(HFrameImageList list) {
    CFrameImageList* l = pList(list);
    if (!l->freeIndexes.Empty()) return l->freeIndexes.Pop();
    return l->nextIndex++;
}

void FrImageListFreeIndex(HFrameImageList list, uint32_t index) {
    CFrameImageList* l = pList(list);
    pCell(l, index);
    l->freeIndexes.Append(index);
}

void FrImageListSetImage(HFrameImageList list, uint32_t index, HFrTexture source,
                         const uint32_t sourcePoint[2], uint32_t word, uint32_t options) {
    CFrameImageList* l = pList(list);
    Cell c = pCell(l, index);
    HFrTexture page = pPage(l, pSourceOf(l, options), c.page);
    const uint32_t point[2] = {c.x, c.y};
    const uint32_t rect[4] = {sourcePoint[0], sourcePoint[1], sourcePoint[0] + l->cellSize[0],
                              sourcePoint[1] + l->cellSize[1]};
    GrTextureCopyRect(page, source, point, rect, word, options & 1);
}

void FrImageListSetPixels(HFrameImageList list, uint32_t index, const uint32_t offset[2],
                          HFrTexture source, const uint32_t sourceRect[4], uint32_t word,
                          uint32_t options) {
    CFrameImageList* l = pList(list);
    Cell c = pCell(l, index);
    HFrTexture page = pPage(l, pSourceOf(l, options), c.page);
    const uint32_t point[2] = {c.x + offset[0], c.y + offset[1]};
    GrTextureCopyRect(page, source, point, sourceRect, word, options & 1);
}

void FrImageListCopyImage(HFrameImageList dst, uint32_t dstIndex, HFrameImageList src,
                          uint32_t srcIndex, uint32_t options) {
    CFrameImageList* s = pList(src);
    CFrameImageList* d = pList(dst);
    ASSERTMSG(s->cellSize[0] == d->cellSize[0] && s->cellSize[1] == d->cellSize[1],
              "Image lists of different cell sizes");
    Cell sc = pCell(s, srcIndex);
    HFrTexture sourcePage = pPage(s, 0, sc.page);
    const uint32_t point[2] = {sc.x, sc.y};
    FrImageListSetImage(dst, dstIndex, sourcePage, point, 0, options);
}

HFrMaterial FrImageListGetImage(HFrameImageList list, uint32_t index, float uvSize[2],
                                float uvOrigin[2]) {
    CFrameImageList* l = pList(list);
    Cell c = pCell(l, index);
    // Every source has this page from here on (created empty when never written).
    for (uint32_t s = 0; s < l->sourceCount; ++s) pPage(l, s, c.page);
    while (l->materials.Count() <= c.page) l->materials.Append(nullptr);
    if (!l->materials[c.page]) {
        HFrTexture textures[2];
        uint32_t n = 0;
        for (uint32_t s = 0; s < l->sourceCount; ++s) textures[n++] = l->pages[s][c.page];
        l->materials[c.page] =
            GrMatCreate(n, textures, l->sourceStageOp, l->sourceStageArg, nullptr, nullptr,
                        l->materialFlags | 0x3E0, l->blendMode);
        ASSERTMSG(l->materials[c.page] != nullptr, "Image list material could not be created");
    }
    float pw = static_cast<float>(l->pageSize[0]), ph = static_cast<float>(l->pageSize[1]);
    float hu = 0.5f / pw, hv = 0.5f / ph;
    uvOrigin[0] = c.x / pw + hu;
    uvOrigin[1] = c.y / ph + hv;
    uvSize[0] = l->cellSize[0] / pw - 2 * hu;
    uvSize[1] = l->cellSize[1] / ph - 2 * hv;
    return HandleDuplicate(l->materials[c.page]);
}

HFrTexture FrImageListGetUv(HFrameImageList list, uint32_t index, float uvSize[2],
                            float uvHalfTexel[2]) {
    CFrameImageList* l = pList(list);
    Cell c = pCell(l, index);
    const uint32_t p[2] = {pPow2(l->cellSize[0]), pPow2(l->cellSize[1])};
    uvHalfTexel[0] = 0.5f / static_cast<float>(p[0]);
    uvHalfTexel[1] = 0.5f / static_cast<float>(p[1]);
    uvSize[0] = static_cast<float>(l->cellSize[0] - 1) / static_cast<float>(p[0]);
    uvSize[1] = static_cast<float>(l->cellSize[1] - 1) / static_cast<float>(p[1]);
    HFrTexture result = GrTextureCreateEmpty(0, p, 0, 112);
    HFrTexture scratch = GrTextureCreateEmpty(0, p, 0, 112);
    ASSERTMSG(result && scratch, "Image list cell texture could not be created");
    uint32_t copied = 0;
    for (uint32_t s = 0; s < l->sourceCount; ++s) {
        if (c.page >= l->pages[s].Count() || !l->pages[s][c.page]) continue;
        const uint32_t origin[2] = {0, 0};
        const uint32_t rect[4] = {c.x, c.y, c.x + l->cellSize[0], c.y + l->cellSize[1]};
        GrTextureCopyRect(scratch, l->pages[s][c.page], origin, rect, 0, 0);
        GrTextureCopy(result, scratch, origin, copied++ > 0 ? 1 : 0);
    }
    HandleClose(scratch);
    return result;
}
