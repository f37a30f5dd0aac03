/*
 * Packs small rectangles into one shared lockable texture and gives each one out as its own
 * texture reference. CIGrRectangleSheet keeps the free and used areas as a binary tree of cuts;
 * CIGrTextureSheet pairs each used leaf with a reference whose release callback returns the leaf
 * to the packer. The callback argument is a SheetElement, which can outlive the sheet, so a sheet
 * may be deleted while rectangles are still held. The handle functions at the end resolve a handle
 * to the sheet object and pass the work on to it.
 */
#include "Engine/graphics/GrTexSheet.h"

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Prop.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/graphics/Img/ImgFmt.h"

// ---- Rectangle packer ---------------------------------------------------------

namespace {

using Node = CIGrRectangleSheet::Node;

uint32_t Width(const Node* n) { return n->rect[2] - n->rect[0]; }
uint32_t Height(const Node* n) { return n->rect[3] - n->rect[1]; }
bool IsLeaf(const Node* n) { return n->first == nullptr; }

void CheckNode(const Node* n) {
    ASSERTMSG(n != nullptr && n->guard == CIGrRectangleSheet::kNodeGuard, "sheet node guard");
}

}  // namespace

CIGrRectangleSheet::CIGrRectangleSheet(uint32_t width, uint32_t height)
    : m_total(width * height), m_remaining(width * height) {
    // The root is made in the body, not in the initialiser list, because NewNode draws on m_pool,
    // which is declared after m_root and so is constructed later.
    m_root = NewNode(nullptr, 0, 0, width, height);
}

CIGrRectangleSheet::~CIGrRectangleSheet() { DestroyTree(m_root); }

Node* CIGrRectangleSheet::NewNode(Node* parent, uint32_t l, uint32_t t, uint32_t r, uint32_t b) {
    Node* n = m_pool.Alloc();
    n->guard = kNodeGuard;
    n->parent = parent;
    n->first = nullptr;
    n->second = nullptr;
    n->used = 0;
    n->rect[0] = l;
    n->rect[1] = t;
    n->rect[2] = r;
    n->rect[3] = b;
    return n;
}

// Frees children before their parent. A node has either both children or neither, so testing first
// is enough.
void CIGrRectangleSheet::DestroyTree(Node* n) {
    CheckNode(n);
    if (n->first) {
        DestroyTree(n->first);
        DestroyTree(n->second);
    }
    n->guard = 0;
    m_pool.Free(n);
}

// Finds or cuts a leaf of exactly w x h below node and returns null when there is none. With probe
// set the leaf is cut but not marked used, so the caller must hand it to Free to undo the cuts. A
// search that fails leaves no cuts behind: a leaf is only split when the request fits in it, and
// then at most two cuts give the exact size.
Node* CIGrRectangleSheet::Insert(Node* node, uint32_t w, uint32_t h, bool probe) {
    for (;;) {
        CheckNode(node);
        if (IsLeaf(node)) {
            if (node->used || w > Width(node) || h > Height(node)) return nullptr;
            if (w == Width(node) && h == Height(node)) {
                if (!probe) node->used = 1;
                return node;
            }
            const uint32_t* r = node->rect;
            // Cuts run across (a row of height h) at the root and in second children, otherwise
            // down (a column of width w). In an empty 256 x 256 sheet a request of 32 x 16 cuts
            // off the row 0,0,256,16 first and then 0,0,32,16 inside it, leaving 32,0,256,16 free
            // for further images of that height.
            const bool across =
                h != Height(node) &&
                (node == m_root || node->parent->second == node || w == Width(node));
            if (across) {
                node->first = NewNode(node, r[0], r[1], r[2], r[1] + h);
                node->second = NewNode(node, r[0], r[1] + h, r[2], r[3]);
            } else {
                node->first = NewNode(node, r[0], r[1], r[0] + w, r[3]);
                node->second = NewNode(node, r[0] + w, r[1], r[2], r[3]);
            }
            node = node->first;
            continue;
        }
        // A first child of the same height is probably a row for such images, so it is tried first
        // to fill it up. Another height tries the second child first: after 32 x 16 above, a 20 x
        // 10 request opens a new row at top 16 instead of breaking up the first. The other child
        // is still searched when the preferred one fails.
        if (h == Height(node->first)) {
            if (Node* found = Insert(node->first, w, h, probe)) return found;
            node = node->second;
        } else {
            if (Node* found = Insert(node->second, w, h, probe)) return found;
            node = node->first;
        }
    }
}

Node* CIGrRectangleSheet::Alloc(uint32_t w, uint32_t h) {
    // The product is taken in 64 bits so that a huge request cannot wrap round and pass the test.
    // Once it has passed, the area fits the 32-bit counter.
    const uint64_t area = uint64_t(w) * h;
    if (area > m_remaining) return nullptr;
    Node* n = Insert(m_root, w, h, false);
    if (n) m_remaining -= static_cast<uint32_t>(area);
    return n;
}

bool CIGrRectangleSheet::CanFit(uint32_t w, uint32_t h) {
    // Always looks at the tree: scattered free area may not hold a large request.
    if (uint64_t(w) * h > m_remaining) return false;
    // The probe really splits the tree. Free then merges those pieces again and, as the leaf was
    // never marked used, leaves m_remaining alone.
    Node* n = Insert(m_root, w, h, true);
    if (n == nullptr) return false;
    Free(n);
    return true;
}

void CIGrRectangleSheet::Free(Node* node) {
    CheckNode(node);
    ASSERTMSG(IsLeaf(node), "sheet node is no leaf");
    // Only a used leaf was charged to m_remaining; a probed leaf comes through here with used 0
    // and must not be credited.
    if (node->used) {
        m_remaining += Width(node) * Height(node);
        ASSERT(m_remaining <= m_total);
        node->used = 0;
    }
    // Climbs while the sibling is a free leaf too, turning the parent back into one free leaf. It
    // stops at the first sibling that is used or split, so no two free sibling leaves remain and
    // large requests can fit again.
    while (node->parent) {
        Node* parent = node->parent;
        CheckNode(parent);
        Node* other = parent->first == node ? parent->second : parent->first;
        CheckNode(other);
        if (!IsLeaf(other) || other->used) break;
        parent->first->guard = 0;
        parent->second->guard = 0;
        m_pool.Free(parent->first);
        m_pool.Free(parent->second);
        parent->first = nullptr;
        parent->second = nullptr;
        node = parent;
    }
}

// ---- Sheets --------------------------------------------------------------------

namespace {

// Links a rectangle's texture reference to its leaf. While the sheet lives it owns the element
// through m_live or m_spare; afterwards the pending release callback owns it.
struct SheetElement {
    Node* node = nullptr;
    CIGrTextureSheet* sheet = nullptr;  // null once the sheet is gone
};

}  // namespace

class CIGrTextureSheet final : public CRefObject {
public:
    CIGrTextureSheet(const uint32_t size[2], uint32_t format, uint32_t flags)
        : m_flags(flags), m_format(format), m_packer(size[0], size[1]) {
        m_size[0] = size[0];
        m_size[1] = size[1];
    }

    ~CIGrTextureSheet() override {
        if (m_texture) m_texture->Release();
        for (SheetElement* e : m_spare) delete e;
        // Rectangles still held keep their elements as callback arguments, so these are only cut
        // loose here; Released deletes them later.
        for (SheetElement* e : m_live) e->sheet = nullptr;
    }

    // Creates the shared texture on first use and keeps one reference on it until the sheet dies.
    // It is made lockable whatever flags were passed in.
    CIGrTexture2dData* Texture() {
        if (m_texture == nullptr) {
            auto* d = new CIGrTexture2dData(m_flags | GR_TEX_LOCKABLE);
            d->Init(nullptr, m_format, m_size, 0, 0, false);
            m_texture = new CIGrTextureRef(d, 0);
            m_texture->AddRef();
        }
        return static_cast<CIGrTexture2dData*>(m_texture->Data());
    }

    // A new reference on the sheet's texture for a rectangle; null when it
    // does not fit.
    CIGrTextureRef* Alloc(const uint32_t size[2], uint32_t rect[4]) {
        // The packer is asked first, so a request that does not fit creates neither texture nor
        // element and leaves rect untouched.
        Node* n = m_packer.Alloc(size[0], size[1]);
        if (n == nullptr) return nullptr;
        for (uint32_t i = 0; i < 4; ++i) rect[i] = n->rect[i];
        CIGrTexture2dData* d = Texture();
        SheetElement* e;
        if (m_spare.Count() > 0) {
            e = m_spare[m_spare.Count() - 1];
            m_spare.RemoveOrdered(m_spare.Count() - 1);
        } else {
            e = new SheetElement;
        }
        e->node = n;
        e->sheet = this;
        m_live.Append(e);
        // The new reference is returned without AddRef: the caller either adds its own or wraps it
        // in a handle.
        auto* ref = new CIGrTextureRef(d, 0);
        GrTextureRefSetReleaseCallback(ref, &Released, e);
        return ref;
    }

    // Runs when a rectangle's reference goes. With the sheet alive, the leaf returns to the packer
    // and the element moves from m_live to m_spare for the next Alloc.
    static void Released(CIGrTextureRef*, void* argument) {
        auto* e = static_cast<SheetElement*>(argument);
        CIGrTextureSheet* s = e->sheet;
        // The packer died with the sheet, so the node pointer is stale and must not be used; only
        // the element is left to delete.
        if (s == nullptr) {
            delete e;
            return;
        }
        for (uint32_t i = 0; i < s->m_live.Count(); ++i)
            if (s->m_live[i] == e) {
                s->m_live.RemoveOrdered(i);
                break;
            }
        s->m_packer.Free(e->node);
        e->node = nullptr;
        s->m_spare.Append(e);
    }

    Array<SheetElement*> m_live;
    uint32_t m_flags;
    uint32_t m_format;
    uint32_t m_size[2];
    CIGrRectangleSheet m_packer;
    Array<SheetElement*> m_spare{ArrayStep{64}};
    CIGrTextureRef* m_texture = nullptr;
};

CIGrTextureSheet* IGrTextureSheetCreate(const uint32_t size[2], uint32_t format, uint32_t flags) {
    auto* s = new CIGrTextureSheet(size, format, flags);
    // This reference belongs to the caller and is given back by IGrTextureSheetDelete.
    s->AddRef();
    return s;
}

void IGrTextureSheetDelete(CIGrTextureSheet* sheet) { sheet->Release(); }

HGrTextureSheet GrTextureSheetCreate(const uint32_t size[2]) {
    ASSERTMSG(PropIsInteractive(), "PropIsInteractive()");
    auto* s = new CIGrTextureSheet(size, IMG_FORMAT_ARGB8888, 0x10110);
    return HandleCreate(s, "HGrTextureSheet", HANDLE_KEY_GRTEXTURESHEET, nullptr, nullptr);
}

CIGrTextureSheet* IGrTextureSheetGet(HGrTextureSheet sheet) {
    CRefObject* o = HandleGet(sheet, HANDLE_KEY_GRTEXTURESHEET);
    ASSERTMSG(o != nullptr, "not a texture sheet handle");
    return static_cast<CIGrTextureSheet*>(o);
}

HGrTexture GrTextureSheetAlloc(HGrTextureSheet sheet, const uint32_t size[2], uint32_t rect[4]) {
    CIGrTextureRef* ref = IGrTextureSheetGet(sheet)->Alloc(size, rect);
    return ref ? GrTextureMakeHandle(ref) : 0;
}

CIGrTextureRef* IGrTextureSheetAllocCopy(CIGrTextureSheet* sheet, const uint32_t size[2],
                                         const void* image, uint32_t format,
                                         const uint32_t imageSize[2], uint32_t levels,
                                         uint32_t rect[4]) {
    // The copy reads size texels from the top left of the image, so a larger size would read past
    // its rows.
    ASSERTMSG(size[0] <= imageSize[0] && size[1] <= imageSize[1], "sheet copy larger than image");
    ASSERTMSG(!(sheet->m_flags & GR_TEX_SINGLE_LEVEL) || levels == 1,
              "single-level sheet copies one level");
    CIGrTextureRef* ref = sheet->Alloc(size, rect);
    if (ref == nullptr) return nullptr;
    // Taken before the copy; this is the reference the caller receives and must release.
    ref->AddRef();
    const uint32_t at[2] = {rect[0], rect[1]};
    IGrTextureCopyFromMemory(sheet->Texture(), at, image, format, imageSize, size, levels);
    return ref;
}

uint32_t GrTextureSheetCanFit(HGrTextureSheet sheet, const uint32_t size[2]) {
    return IGrTextureSheetGet(sheet)->m_packer.CanFit(size[0], size[1]) ? 1 : 0;
}

HGrTexture GrTextureSheetGetTexture(HGrTextureSheet sheet) {
    CIGrTextureSheet* s = IGrTextureSheetGet(sheet);
    // Called for its side effect: m_texture is null until the first use. The handle made here
    // covers the whole sheet and has no release callback, so it gives no rectangle back.
    s->Texture();
    return GrTextureMakeHandle(s->m_texture);
}

// Full means not one texel is left. A fragmented sheet can refuse requests long before that, which
// GrTextureSheetCanFit tells.
uint32_t GrTextureSheetIsFull(HGrTextureSheet sheet) {
    return IGrTextureSheetGet(sheet)->m_packer.Remaining() == 0 ? 1 : 0;
}

uint32_t IGrTextureSheetRemaining(CIGrTextureSheet* sheet) { return sheet->m_packer.Remaining(); }
