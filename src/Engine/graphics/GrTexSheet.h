#pragma once
// Texture sheets: one large lockable texture shared by many small images
// (font glyphs, model impostors). A rectangle packer splits the free space
// into a binary tree and merges it back on release; each allocated rectangle
// is an HGrTexture on the sheet's texture whose last handle gives the
// rectangle back.

#include <cstdint>

#include "Base/rtl/Pool.h"
#include "Engine/graphics/GrTex2d.h"

using HGrTextureSheet = HHandle;

// The rectangle packer.
class CIGrRectangleSheet {
public:
    struct Node {
        uint32_t guard;  // kNodeGuard while the node is live
        Node* parent;
        Node* first;
        Node* second;
        uint32_t used;
        uint32_t rect[4];  // left, top, right, bottom
    };
    static constexpr uint32_t kNodeGuard = 0xC4EE1C4E;

    CIGrRectangleSheet(uint32_t width, uint32_t height);
    ~CIGrRectangleSheet();
    CIGrRectangleSheet(const CIGrRectangleSheet&) = delete;
    CIGrRectangleSheet& operator=(const CIGrRectangleSheet&) = delete;

    // A used leaf of w x h, or null when it does not fit.
    Node* Alloc(uint32_t w, uint32_t h);
    // Whether w x h would fit now (the tree is left as it was).
    bool CanFit(uint32_t w, uint32_t h);
    // Gives a leaf back and merges free neighbours.
    void Free(Node* node);
    uint32_t Remaining() const { return m_remaining; }
    uint32_t Total() const { return m_total; }
    const Node* Root() const { return m_root; }

private:
    Node* NewNode(Node* parent, uint32_t l, uint32_t t, uint32_t r, uint32_t b);
    Node* Insert(Node* node, uint32_t w, uint32_t h, bool probe);
    void DestroyTree(Node* node);

    uint32_t m_total;
    uint32_t m_remaining;
    Node* m_root;
    Pool<Node> m_pool;
};

class CIGrTextureSheet;

// format ARGB 8888, flags 0x10110 (the sheet's texture is a render target).
HGrTextureSheet GrTextureSheetCreate(const uint32_t size[2]);
CIGrTextureSheet* IGrTextureSheetCreate(const uint32_t size[2], uint32_t format, uint32_t flags);
void IGrTextureSheetDelete(CIGrTextureSheet* sheet);
// A handle on the rectangle given in rect, or 0 when it does not fit.
HGrTexture GrTextureSheetAlloc(HGrTextureSheet sheet, const uint32_t size[2], uint32_t rect[4]);
// Allocates and copies the top-left size of the image into the rectangle;
// the reference with one reference for the caller, or null.
CIGrTextureRef* IGrTextureSheetAllocCopy(CIGrTextureSheet* sheet, const uint32_t size[2],
                                         const void* image, uint32_t format,
                                         const uint32_t imageSize[2], uint32_t levels,
                                         uint32_t rect[4]);
uint32_t GrTextureSheetCanFit(HGrTextureSheet sheet, const uint32_t size[2]);
HGrTexture GrTextureSheetGetTexture(HGrTextureSheet sheet);
uint32_t GrTextureSheetIsFull(HGrTextureSheet sheet);
// The sheet object behind a handle (fatal for another handle).
CIGrTextureSheet* IGrTextureSheetGet(HGrTextureSheet sheet);
// Texels still free (the packer's remaining area).
uint32_t IGrTextureSheetRemaining(CIGrTextureSheet* sheet);
