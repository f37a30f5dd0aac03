/*
 * Shows text with markup tags: styled runs, links, images and list items. One routine walks the
 * decoded string and places its parts, and it runs afresh for each purpose: to create the link and
 * image children, to paint the text outside links, to measure, or to list the links. The shared
 * placing code keeps children and painted text in agreement when the size is the same. When a
 * decoded string arrives the parent may edit it, then the layout is redone. Clicks on link
 * children come back as notifications and go on to the parent with the link's id.
 */
#include "Engine/Controls/CtlTextMl.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Controls/CtlTextBtn.h"
#include "Engine/Controls/CtlTextMlParse.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrHandles.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrTex2d.h"

namespace {

// Child ids tell the children apart later: 2 is a link's text button, 1 an image inside a link, 0
// an image or bullet that is no link.
constexpr uint32_t kLinkChild = 2;

struct CTextMl {
    CtlTextStore store;
    // Nonzero lets the parent edit each decoded string before layout and makes CTLTEXTML_REDECODE
    // work; 0 skips both.
    uint32_t notify = 0;
    FrameId frame = 0;
    CtlTextMlStyle def{0, 0xFF64BEEB, 256, 0xFF78D2FF, 0, 0, ~0u, 0, 0};
    Array<CtlTextMlLink> links{ArrayStep{32}};
    // Markup names these by index, so an image that failed to load keeps its place as a null
    // entry.
    Array<HFrMaterial> images;
    // Images named by archive file id, loaded when first placed.
    struct FileImage {
        uint32_t fileId;
        HFrMaterial material;
    };
    // A failed load is kept too, with a null material, so the file is not tried again at each
    // layout.
    Array<FileImage> fileImages;

    ~CTextMl() { FreeImages(); }
    void FreeImages() {
        for (HFrMaterial m : images)
            if (m) HandleClose(m);
        images.Clear();
        for (const FileImage& f : fileImages)
            if (f.material) HandleClose(f.material);
        fileImages.Clear();
    }
};

// A one-stage material over an image file (null when it cannot be loaded).
HFrMaterial pLoadImage(const char16_t* name) {
    HFrTexture tex = GrTextureCreateFromFile(name, 48);
    if (!tex) return nullptr;
    uint32_t op = 7, arg = 0x192;
    HFrMaterial m = GrMatCreate(1, &tex, &op, &arg, nullptr, nullptr, 0x3E0, 0);
    HandleClose(tex);
    return m;
}

// Whether the default archive holds the file (no archive: none does).
bool pArchiveHasFile(uint32_t fileId) {
    return FileArchiveHasDefault() && FileStreamExists(nullptr, fileId, 0) != 0;
}

// The list bullet shared by all controls.
struct Bullet {
    HFrMaterial material = nullptr;
    float size[2] = {0, 0};
    float viewPos[2] = {0, 0};
    float viewSize[2] = {1, 1};
    float offset[2] = {0, 0};
};

Bullet& pBullet() {
    static Bullet b;
    return b;
}

CTextMl* pGet(const FrameMsg* msg) {
    ASSERTMSG(msg->instance && *msg->instance, "CtlTextMl: no instance");
    return reinterpret_cast<CTextMl*>(*msg->instance);
}

// Build creates the children, Paint adds the text outside links, Measure only gathers the bounds,
// Collect only fills the link list.
enum class Pass { Build, Paint, Measure, Collect };

// One markup layout of the decoded string in {0, 0, width, height}; lines run
// down from the top edge. Returns the bounding box of everything placed.
struct Layout {
    Layout(CTextMl* control, FrameId id, Pass p, float w, float h)
        : t(control), frame(id), pass(p), width(w), height(h) {}
    CTextMl* t;
    FrameId frame;
    Pass pass;
    // y grows upward: lineTop starts at height and falls, and boxes are {left, bottom, right,
    // top}.
    float width, height;
    float bounds[4] = {0, 0, 0, 0};
    bool placed = false;
    // Images that text flows beside: the area narrows to their side until
    // the text passes their lower edge.
    struct Float {
        uint32_t textFlow;
        bool left;
        float box[4];
    };
    Array<Float> floats;
    float areaLeft = 0, areaRight = 0, areaBottom = 0;
    bool areaSet = false;

    void pArea() {
        if (!areaSet) {
            areaRight = width;
            areaSet = true;
        }
    }
    // Before a run: floats whose lower edge the line would pass end.
    void EndFloats(float lineTop, float lineHeight, float* x) {
        pArea();
        if (floats.Empty() || lineTop - lineHeight >= areaBottom) return;
        for (uint32_t i = floats.Count(); i-- > 0;) {
            const Float& f = floats[i];
            if (f.box[1] < areaBottom) continue;
            if (f.textFlow) {
                if (f.left)
                    areaLeft = 0;
                else
                    areaRight = width;
                *x = 0;
            }
            floats.RemoveOrdered(i);
        }
        areaBottom = 0;
        for (const Float& f : floats) areaBottom = std::max(areaBottom, f.box[1]);
    }

    // The first box is copied, not merged: against the initial zeros a box {10, 80, 50, 95} would
    // stretch to the origin.
    void Grow(const float box[4]) {
        if (!placed) {
            std::memcpy(bounds, box, sizeof bounds);
            placed = true;
            return;
        }
        bounds[0] = std::min(bounds[0], box[0]);
        bounds[1] = std::min(bounds[1], box[1]);
        bounds[2] = std::max(bounds[2], box[2]);
        bounds[3] = std::max(bounds[3], box[3]);
    }

    static uint32_t StyleIndex(const CtlTextMlStyle& s) {
        return s.fontIndex == ~0u ? FR_TEXT_FRAME_STYLE : s.fontIndex;
    }
    // A line takes its font height plus 2 units of gap; Run takes the 2 off again for the bare
    // height.
    float LineAdvance(const CtlTextMlStyle& s) const {
        const float h =
            s.fontIndex == ~0u ? FrGetFontHeight(frame) : FrQueryFontHeight(s.fontIndex);
        return h + 2;
    }

    // Lays out one run, moving lineTop and x on to where the next item goes. Each turn of the loop
    // fills the area once; a turn that ends beside a float leaves the rest for the next one, lower
    // down. full tells the caller to stop.
    void Run(const CtlTextMlStyle& s, const char16_t* text, uint32_t length, float* lineTop,
             float* x, bool* full) {
        if (s.inLink && pass == Pass::Collect) {
            CtlTextMlLink& l = t->links.AppendNew();
            l.linkId = s.linkId;
            l.text.Append(text, length);
            l.text.Append(u'\0');
        }
        if (pass == Pass::Collect) return;
        // With LINKLIST the parent gets the links as a list, so they take no room in the text.
        if (s.inLink && FrTestStyle(frame, CTLTEXTML_STYLE_LINKLIST)) return;
        // One indent level is three font heights of the frame, whatever font the run has: level 2
        // at height 14 starts at 84. PlaceBullet counts the same way, so bullets line up with
        // their text.
        const float indent = static_cast<float>(s.indent) * 3 * FrGetFontHeight(frame);
        const float lineHeight = LineAdvance(s) - 2;
        for (;;) {
            EndFloats(*lineTop, lineHeight, x);
            const float left = std::min(std::max(indent, areaLeft), areaRight);
            // The lower limit is the float's lower edge, so text beside an image stops there and
            // what is left is laid out again further down.
            const float rect[4] = {left, areaBottom, areaRight, *lineTop};
            Array<FrTextLine> lines;
            uint32_t consumed = 0;
            // The continuation x counts from the run's left edge, which moves with the indent.
            float cont[2] = {std::max(0.f, *x - rect[0]), 0};
            float box[4];
            FrTextRecord rec{FR_TEXT_REC_BOUNDS | FR_TEXT_REC_CONSUMED | FR_TEXT_REC_LINES |
                                 FR_TEXT_REC_CONTINUATION,
                             box, &consumed, &lines, cont};
            const uint32_t flags =
                FrTestStyle(frame, CTLTEXTML_STYLE_ONELINE) ? uint32_t{FR_TEXT_ONE_LINE} : 0u;
            // Link text is drawn by its child buttons, so a paint builds it just to move the
            // position on; painting it here as well would draw it twice.
            if (pass == Pass::Paint && !s.inLink)
                FrContentAddText(frame, text, length, rect, flags, StyleIndex(s), s.runFlags,
                                 s.textColor, &rec, nullptr, 6);
            else
                FrBuildText(frame, text, length, rect, flags, StyleIndex(s), s.runFlags,
                            s.textColor, &rec, nullptr);
            for (const FrTextLine& line : lines) {
                Grow(line.box);
                // A link that wraps gets one button per line that shows any of it, each carrying
                // the link's id; CTLTEXTML_GETLINKTEXT joins them again.
                if (pass != Pass::Build || !s.inLink || line.drawn == 0) continue;
                const FrameId b = FrCreate(frame, 0, kLinkChild, CtlTextBtnProc, 0, nullptr);
                FrSetUserData(b, s.linkId);
                CtlTextBtnSetPlain(b, line.first, line.drawn);
                FrSendMsg(b, CTLTEXTBTN_SETCOLOR, reinterpret_cast<FrWord>(&s.linkColor), 0);
                FrSendMsg(b, CTLTEXTBTN_SETHOVERCOLOR, reinterpret_cast<FrWord>(&s.hoverColor), 0);
                CtlTextBtnSetStyle(b, s.linkStyle);
                FrSetPosition(b, FrPoint{line.box[0], line.box[1]},
                              FrSize{line.box[2] - line.box[0], line.box[3] - line.box[1]});
            }
            // cont counts from rect's left edge, so x is turned back into a position in the whole
            // layout. If no line fitted, the position stays.
            if (!lines.Empty()) {
                *lineTop += cont[1];
                *x = rect[0] + cont[0];
            }
            if (consumed >= length) break;
            // Not all of the run fits: beside a float the rest goes on below it;
            // otherwise the area is full.
            if (floats.Empty() || (lines.Empty() && *lineTop - lineHeight < 0)) {
                *full = true;
                return;
            }
            text += consumed;
            length -= consumed;
            // lineTop drops by a line on each turn, even if nothing was consumed, so the loop
            // ends: the float is passed or the line falls below 0.
            NewLine(s, 1, lineTop, x);
            if (*lineTop - lineHeight < 0) {
                *full = true;
                return;
            }
        }
        // text and length moved on together, so this is still the last unit of the whole run; the
        // test of length guards an empty run.
        if (length && text[length - 1] == u'\n') NewLine(s, 1, lineTop, x);
    }

    // Places an image of the control's image list at the start of a line: text
    // goes on below a centred one (or with consumeV), beside one on a side.
    void Image(const CtlTextMlStyle& s, const CtlTextMlItem& item, float* lineTop, float* x) {
        CtlTextMlParams p;
        if (!CtlTextMl::MarkupTagImage(item.params, t->images.Count(), pArchiveHasFile, item.text,
                                       &p))
            return;
        if (*x > 0) NewLine(s, 1, lineTop, x);
        // In a width of 200 an image 50 wide starts at 0, at 75 when centred or at 150 when
        // right-aligned.
        float left = 0;
        if (p.halign == CTLTEXTML_ALIGN_CENTER) left = (width - p.size[0]) / 2;
        if (p.halign == CTLTEXTML_ALIGN_RIGHT) left = width - p.size[0];
        const float box[4] = {left, *lineTop - p.size[1], left + p.size[0], *lineTop};
        Grow(box);
        *x = 0;
        pArea();
        if (p.halign == CTLTEXTML_ALIGN_CENTER || p.consumeV) {
            *lineTop = box[1];
        } else {
            // Text flows beside the image until it passes the image's lower edge.
            const bool onLeft = p.halign == CTLTEXTML_ALIGN_LEFT;
            floats.Append(Float{p.textFlow, onLeft, {box[0], box[1], box[2], box[3]}});
            // Taking the larger edge keeps a narrow second image from widening the area beside a
            // broader first one; the right side mirrors this.
            if (onLeft)
                areaLeft = std::max(areaLeft, box[2]);
            else
                areaRight = std::min(areaRight, box[0]);
            areaBottom = std::max(areaBottom, box[1]);
        }
        // Bounds and position are settled by now, so the other passes see the same layout as the
        // one that creates the children.
        if (pass != Pass::Build) return;
        const bool byIndex = (p.present & (1u << CTLTEXTML_PARAM_VALUE)) != 0;
        const HFrMaterial material = byIndex ? t->images[p.value] : FileImage(p.fileId);
        if (!material) return;  // unloadable file: a gap
        const bool link = s.inLink != 0;
        const FrameId img = FrCreate(frame, 0, link ? 1 : 0, CtlImgProc, 0, nullptr);
        if (link) {
            FrSetUserData(img, s.linkId);
            FrSetMouseFlags(img, 17, 0);
        } else {
            FrSetMouseFlags(img, 0, ~0u);
        }
        const float texSize[2] = {p.viewSize[0] / p.artSize[0], p.viewSize[1] / p.artSize[1]};
        const float texOrigin[2] = {p.viewPos[0] / p.artSize[0], p.viewPos[1] / p.artSize[1]};
        CtlImgSetImage(img, material, p.size, texSize, texOrigin);
        FrSetPosition(img, FrPoint{box[0], box[1]}, FrSize{p.size[0], p.size[1]});
    }

    // The bullet of a list item whose text starts at the given indent level.
    void PlaceBullet(uint32_t indent, float lineTop) {
        const Bullet& b = pBullet();
        if (!b.material || pass != Pass::Build) return;
        const float h = FrGetFontHeight(frame);
        // The right edge lies half a font height left of the text: level 1 at height 14 with no
        // offset gives 42 - 7 = 35. A positive offset[1] lowers the bullet.
        const float right = static_cast<float>(indent) * 3 * h - h / 2 + b.offset[0];
        const float top = lineTop - b.offset[1];
        const FrameId img = FrCreate(frame, 0, 0, CtlImgProc, 0, nullptr);
        FrSetMouseFlags(img, 0, ~0u);
        CtlImgSetImage(img, b.material, b.size, b.viewSize, b.viewPos);
        FrSetPosition(img, FrPoint{right - b.size[0], top - b.size[1]},
                      FrSize{b.size[0], b.size[1]});
    }

    // The material of an archive file's image, loaded once per control.
    HFrMaterial FileImage(uint32_t fileId) {
        for (const CTextMl::FileImage& f : t->fileImages)
            if (f.fileId == fileId) return f.material;
        char16_t name[8];
        FileMakeName(fileId, name);
        const HFrMaterial m = pLoadImage(name);
        t->fileImages.Append(CTextMl::FileImage{fileId, m});
        return m;
    }

    // Snaps the whole step at once: at font height 14 one line is 16, a BRX step 24 and a P step
    // 32, before the grid.
    void NewLine(const CtlTextMlStyle& s, float advances, float* lineTop, float* x) {
        *lineTop -= FrSnapToGrid(LineAdvance(s) * advances);
        *x = 0;
    }

    // Walks the items from the top until the string ends, a run reports full or no height is left.
    // Opening tags go on a stack, and the style is rebuilt from def and the whole stack, so a
    // closed tag takes away just what it added.
    void Run() {
        const char16_t* text = t->store.Shown();
        Array<CtlTextMlStackEntry> stack{ArrayStep{16}};
        CtlTextMlStyle style = t->def;
        bool changed = false;
        float lineTop = height, x = 0;
        bool full = false;
        CtlTextMlScanner scan(text);
        CtlTextMlItem item;
        while (!full && lineTop > 0 && scan.Next(&item)) {
            if (changed) {
                style = CtlTextMl::ApplyStack(t->def, stack.Data(), stack.Count());
                changed = false;
            }
            if (item.kind == CTLTEXTML_ITEM_TEXT) {
                Run(style, item.text, item.length, &lineTop, &x, &full);
                continue;
            }
            const uint32_t number = item.tag & CTLTEXTML_TAG_NUMBER;
            if (item.tag & CTLTEXTML_TAG_PAIRED) {
                if (!(item.tag & CTLTEXTML_TAG_CLOSING)) {
                    stack.Append(CtlTextMlStackEntry{number, item.params});
                    changed = true;
                    if (number == CTLTEXTML_TAG_LI) {
                        if (x > 0) NewLine(style, 1, &lineTop, &x);
                        // style still dates from before this tag, as the stack is applied at the
                        // next item, hence the + 1.
                        PlaceBullet(style.indent + 1, lineTop);
                    }
                } else {
                    // Drops the innermost open tag of this number, even if others were opened
                    // after it; those stay in force. A closing tag with no partner does nothing.
                    for (uint32_t i = stack.Count(); i-- > 0;)
                        if (stack[i].tag == number) {
                            stack.RemoveOrdered(i);
                            changed = true;
                            break;
                        }
                }
                continue;
            }
            switch (number) {
                case CTLTEXTML_TAG_BR:
                    NewLine(style, 1, &lineTop, &x);
                    break;
                case CTLTEXTML_TAG_BRX:
                    NewLine(style, 1.5f, &lineTop, &x);
                    break;
                case CTLTEXTML_TAG_P:
                    NewLine(style, 2, &lineTop, &x);
                    break;
                case CTLTEXTML_TAG_IMG:
                    Image(style, item, &lineTop, &x);
                    break;
            }
        }
    }
};

// Each call starts with a fresh Layout, so floats and bounds never carry over. With no decoded
// string it returns with placed false.
Layout pLayout(CTextMl* t, FrameId frame, Pass pass, float width, float height) {
    Layout l{t, frame, pass, width, height};
    if (t->store.HasShown()) l.Run();
    return l;
}

// The link buttons hold their own copies of text, colours and style, so a repaint alone would not
// show a change: the layout has to be rebuilt, which makes them anew.
void pRelayout(FrameId frame) {
    FrInvalidateLayout(frame);
    FrUpdateSize(frame);
    FrInvalidate(frame);
}

void pSetWord(FrameId frame, uint32_t* field, uint32_t value) {
    if (*field == value) return;
    *field = value;
    pRelayout(frame);
}

void pCopy(Array<char16_t>* out, const char16_t* s, uint32_t n) {
    ASSERTMSG(out != nullptr, "CtlTextMl: null out array");
    out->Clear();
    out->Append(s, n);
    out->Append(u'\0');
}

void pCollectLinks(CTextMl* t, FrameId frame) {
    t->links.Clear();
    FrSize size;
    FrGetGeometry(frame, nullptr, &size, nullptr, nullptr);
    // The walk stops when lineTop reaches 0; the great height makes it go on to the links below
    // the visible part.
    pLayout(t, frame, Pass::Collect, size.width, 4194304.0f);
}

// The order matters: the parent edits a copy first, the edited string goes back into the store,
// then come the layout and READY, and last the link list, so that the parent sees links from the
// edited text. After each notification the control may be gone, and t with it.
void pOnDecoded(CTextMl* t, FrameId frame, const FrTextDecodedMsg* d) {
    if (!t->store.OnDecoded(d->text)) return;
    if (t->notify) {
        Array<char16_t> copy;
        pCopy(&copy, t->store.Shown(), StrLenW(t->store.Shown()));
        FrNotifyParent(frame, CTLTEXTML_NOTIFY_DECODED, reinterpret_cast<FrWord>(&copy), 0);
        if (!FrIsValid(frame)) return;
        // The parent's changes replace the decoded string.
        t->store.text.SetCount(t->store.start);
        const uint32_t n = copy.Empty() ? 0 : StrLenW(copy.Data());
        t->store.text.Append(copy.Data(), n);
        t->store.text.Append(u'\0');
    }
    pRelayout(frame);
    FrNotifyParent(frame, CTLTEXTML_NOTIFY_READY, d->word, 0);
    if (!FrIsValid(frame) || !FrTestStyle(frame, CTLTEXTML_STYLE_LINKLIST)) return;
    pCollectLinks(t, frame);
    // Points into the control's own array, which the next collection clears; the parent has to
    // copy what it wants to keep.
    CtlTextMlLinks all{t->links.Count(), t->links.Data()};
    FrNotifyParent(frame, CTLTEXTML_NOTIFY_LINKS, reinterpret_cast<FrWord>(&all), 0);
}

uint32_t pClassMsg(FrameMsg* msg, CTextMl* t, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case CTLTEXTML_REDECODE:
            if (t->notify && t->store.HasShown()) {
                t->store.DropDecoded();
                FrRequestText(frame, t->store.text.Data(), 0);
            }
            break;
        case CTLTEXTML_GETLINKTEXT: {
            const auto* q = reinterpret_cast<const CtlTextMlLinkTextMsg*>(w);
            auto* buffer = reinterpret_cast<char16_t*>(l);
            ASSERTMSG(q != nullptr && buffer != nullptr, "CtlTextMl: null link text buffer");
            if (q->size == 0) break;
            uint32_t n = 0;
            // Goes through the children in order of creation, which is line order, and appends
            // each piece over the last 0. With size 8 the pieces "More " and "text" give "More te"
            // and a 0.
            for (FrameId c = FrGetRelative(frame, FR_REL_FIRST_CREATED, 0); c;
                 c = FrGetRelative(frame, FR_REL_NEXT_CREATED, c)) {
                if (FrGetChildId(c) != kLinkChild || FrGetUserData(c) != q->linkId) continue;
                if (n + 1 < q->size) CtlTextBtnGetText(c, buffer + n, q->size - n);
                n += StrLenW(buffer + n);
            }
            buffer[std::min(n, q->size - 1)] = 0;
            break;
        }
        case CTLTEXTML_GETTEXT: {
            auto* out = reinterpret_cast<Array<char16_t>*>(l);
            if (t->store.HasShown())
                pCopy(out, t->store.Shown(), StrLenW(t->store.Shown()));
            else
                pCopy(out, u"", 0);
            break;
        }
        case CTLTEXTML_GETENCODED: {
            auto* out = reinterpret_cast<Array<char16_t>*>(l);
            ASSERTMSG(out != nullptr, "CtlTextMl: null out array");
            out->Clear();
            if (!t->store.text.Empty()) {
                // start is where the decoded string begins; while it is kNone the array holds
                // nothing but encoded words. No extra 0 is added.
                const uint32_t n =
                    t->store.start == CtlTextStore::kNone ? t->store.text.Count() : t->store.start;
                out->Append(t->store.text.Data(), n);
            }
            break;
        }
        case CTLTEXTML_SETLINKCOLOR:
            ASSERTMSG(w != 0, "CtlTextMl: null colour");
            pSetWord(frame, &t->def.linkColor, *reinterpret_cast<const uint32_t*>(w));
            break;
        case CTLTEXTML_SETLINKSTYLE:
            pSetWord(frame, &t->def.linkStyle, static_cast<uint32_t>(w));
            break;
        case CTLTEXTML_SETHOVERCOLOR:
            ASSERTMSG(w != 0, "CtlTextMl: null colour");
            pSetWord(frame, &t->def.hoverColor, *reinterpret_cast<const uint32_t*>(w));
            break;
        case CTLTEXTML_SETTEXTCOLOR:
            ASSERTMSG(w != 0, "CtlTextMl: null colour");
            pSetWord(frame, &t->def.textColor, *reinterpret_cast<const uint32_t*>(w));
            break;
        case CTLTEXTML_GETTEXTCOLOR:
            return t->def.textColor;
        case CTLTEXTML_SETNOTIFY:
            t->notify = static_cast<uint32_t>(w);
            break;
        case CTLTEXTML_SETRUNFLAGS:
            pSetWord(frame, &t->def.runFlags, static_cast<uint32_t>(w));
            break;
        case CTLTEXTML_SETTEXT:
            ASSERTMSG(w != 0, "CtlTextMl: null text");
            t->FreeImages();
            t->store.SetEncoded(frame, reinterpret_cast<EncodedText>(w), 0);
            break;
        case CTLTEXTML_SETTEXTIMAGES: {
            const auto* q = reinterpret_cast<const CtlTextMlImagesMsg*>(w);
            ASSERTMSG(q != nullptr && q->text != nullptr, "CtlTextMl: null text");
            ASSERTMSG(q->count == 0 || q->names != nullptr, "CtlTextMl: null image names");
            // The images belong to the text they came with, so both setters drop them before the
            // new text is set.
            t->FreeImages();
            for (uint32_t i = 0; i < q->count; ++i) {
                ASSERTMSG(q->names[i] != nullptr, "CtlTextMl: null image name");
                t->images.Append(pLoadImage(q->names[i]));
            }
            t->store.SetEncoded(frame, q->text, 0);
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

}  // namespace

uint32_t CtlTextMlProc(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            *reinterpret_cast<FrameClassInfo*>(w)->baseProc = CtlDefProc;
            return FrDefProc(msg, w, l);
        case FR_MSG_CLASS_START:
        case FR_MSG_CLASS_STOP:
            return FrDefProc(msg, w, l);
        case FR_MSG_CREATE: {
            ASSERTMSG(msg->instance && *msg->instance == 0, "CtlTextMl: instance already present");
            auto* t = new (MemAlloc(sizeof(CTextMl), 0, __FILE__, __LINE__)) CTextMl();
            t->frame = frame;
            *msg->instance = reinterpret_cast<uintptr_t>(t);
            const FrWord param = w ? *reinterpret_cast<const FrWord*>(w) : 0;
            if (param) t->store.SetEncoded(frame, reinterpret_cast<EncodedText>(param), 0);
            FrSubscribe(frame, FR_MSG_LOCALE_CHANGED);
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_DESTROY:
            if (msg->instance && *msg->instance) {
                CTextMl* t = pGet(msg);
                t->~CTextMl();
                MemFree(t);
                *msg->instance = 0;
            }
            return FrDefProc(msg, w, l);
    }
    CTextMl* t = pGet(msg);
    if (msg->msgId >= FR_MSG_CLASS_FIRST) return pClassMsg(msg, t, w, l);
    switch (msg->msgId) {
        case FR_MSG_PAINT: {
            const auto* info = reinterpret_cast<const FramePaintInfo*>(w);
            if (t->store.HasShown() && (info->layerMask & (1u << 6)))
                pLayout(t, frame, Pass::Paint, info->clientRect[2] - info->clientRect[0],
                        info->clientRect[3] - info->clientRect[1]);
            break;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            // The Build pass creates its children anew, so those of the last layout must go first
            // or they would pile up.
            FrDestroyChildren(frame);
            pLayout(t, frame, Pass::Build, m->clientWidth, m->clientHeight);
            break;
        }
        case FR_MSG_MEASURE: {
            const uint32_t r = FrDefProc(msg, w, l);
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            // Lays out in the largest size allowed and reports the extent of what was placed, not
            // the space offered; nothing placed gives 0 by 0.
            const Layout lay = pLayout(t, frame, Pass::Measure, m->maxWidth, m->maxHeight);
            m->size[0] = lay.placed ? lay.bounds[2] - lay.bounds[0] : 0;
            m->size[1] = lay.placed ? lay.bounds[3] - lay.bounds[1] : 0;
            return r;
        }
        case FR_MSG_FONT_CHANGED:
            FrInvalidate(frame);
            FrUpdateSize(frame);
            break;
        case FR_MSG_TEXT_DECODED:
            pOnDecoded(t, frame, reinterpret_cast<const FrTextDecodedMsg*>(w));
            if (!FrIsValid(frame)) return 0;
            break;
        case FR_MSG_LOCALE_CHANGED:
            if (t->store.IsEncoded() && t->store.HasShown())
                t->store.Redecode(frame, reinterpret_cast<const uint32_t*>(w)[1]);
            break;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // Two kinds of child report a click: a text link with id 2 and an image link with id
            // 1, which uses code 7. The link's id was put in the child's user data at creation.
            if ((n->childId == kLinkChild && n->code == CTLTEXTBTN_NOTIFY_CLICKED) ||
                (n->childId == 1 && n->code == 7)) {
                FrNotifyParent(frame, CTLTEXTML_NOTIFY_LINK, FrGetUserData(n->frame), 0);
                if (!FrIsValid(frame)) return 0;
            }
            break;
        }
    }
    return FrDefProc(msg, w, l);
}

void CtlTextMlSetText(FrameId frame, EncodedText text) {
    ASSERTMSG(text != nullptr, "CtlTextMl: null text");
    FrSendMsg(frame, CTLTEXTML_SETTEXT, reinterpret_cast<FrWord>(text), 0);
}

void CtlTextMlMsg66(FrameId frame, Array<char16_t>* out) {
    ASSERTMSG(out != nullptr, "CtlTextMl: null out array");
    FrSendMsg(frame, CTLTEXTML_GETTEXT, 0, reinterpret_cast<FrWord>(out));
}

void CtlTextMlSetBullet(const char16_t* name, const float size[2], const float viewPos[2],
                        const float viewSize[2], const float offset[2]) {
    Bullet& b = pBullet();
    if (b.material) HandleClose(b.material);
    // Reset before loading, so a failed load leaves no bullet rather than a closed handle. A null
    // name ends just below and so removes the bullet. No control is told; each picks up the change
    // at its next Build pass.
    b = Bullet{};
    if (!name) return;
    ASSERTMSG(size && viewPos && viewSize && offset, "CtlTextMl: null bullet geometry");
    HFrTexture tex = GrTextureCreateFromFile(name, 48);
    if (!tex) {
        LogPrintfW(kLogError, u"CtlTextMl: cannot load the list bullet \"%s\"", name);
        return;
    }
    uint32_t op = 7, arg = 0x192;
    b.material = GrMatCreate(1, &tex, &op, &arg, nullptr, nullptr, 0x3E0, 0);
    HandleClose(tex);
    for (int i = 0; i < 2; ++i) {
        b.size[i] = size[i];
        b.viewPos[i] = viewPos[i];
        b.viewSize[i] = viewSize[i];
        b.offset[i] = offset[i];
    }
}
