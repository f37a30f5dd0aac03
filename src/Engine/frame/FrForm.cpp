/*
 * Keeps one process-wide table of forms and their controls and works out child sizes and positions
 * from it. A parsed profile or a definition in code fills the table. Applying a form stores its
 * key in the frame and a control index in each matching child, and the size and position queries
 * read that index back. Because frames hold these indexes, controls are only appended, and nothing
 * is removed before FrFormShutdown.
 */
#include "Engine/frame/FrForm.h"

#include <new>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Hash.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/ProfileFile.h"
#include "Base/rtl/Str.h"
#include "Engine/frame/FrFrameParts.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"

using namespace IFrame;

namespace {

// A form's controls are one contiguous run in FormState::controls: indexes firstControl up to, but
// not including, firstControl + controlCount.
struct FrFormRecord {
    uint32_t key;
    uint16_t width;
    uint16_t height;
    uint16_t firstControl;
    uint16_t controlCount;
};

struct FrFormControl {
    // Hash of the control's name, or a plain child id when anchors has FR_FORM_BY_CHILD_ID; pApply
    // picks the lookup by that flag.
    uint32_t key;
    // Lets the size and position queries reach the form's default size from the control alone.
    uint32_t formKey;
    uint32_t anchors;
    int16_t x;
    int16_t y;
    uint16_t width;
    uint16_t height;
    uint16_t minWidth;
    uint16_t minHeight;
};

struct FormState {
    Array<FrFormRecord> forms{ArrayStep{21}};      // sorted by key
    // Frames keep indexes into this array, so inserting in the middle or reordering would give
    // children the wrong controls.
    Array<FrFormControl> controls{ArrayStep{10}};  // in definition order
};

FormState& pState() {
    static FormState s;
    return s;
}

constexpr uint32_t kHorizontal = FR_FORM_LEFT | FR_FORM_RIGHT;
constexpr uint32_t kVertical = FR_FORM_TOP | FR_FORM_BOTTOM;
// Largest value that the 16-bit firstControl and controlCount can hold.
constexpr uint32_t kMaxControls = 0xFFFF;

// Index of the form with the key, or the insertion point with found false.
uint32_t pFind(uint32_t key, bool* found) {
    // Binary search for the first record whose key is not below the wanted one. With keys 10, 20,
    // 30, looking for 25 ends at index 2 with found false, and inserting there keeps the order.
    Array<FrFormRecord>& forms = pState().forms;
    uint32_t lo = 0, hi = forms.Count();
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (forms[mid].key < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    *found = lo < forms.Count() && forms[lo].key == key;
    return lo;
}

// The pointer leads into the sorted array, so it must not be kept across an insertion, which
// shifts records.
const FrFormRecord* pForm(uint32_t key) {
    bool found;
    uint32_t at = pFind(key, &found);
    return found ? &pState().forms[at] : nullptr;
}

const FrFormControl* pControlOf(FrameId id) {
    uint32_t index = FrFromId(id)->form.controlIndex;
    // All bits set marks a frame that no applied form has given a control.
    if (index == 0xFFFFFFFFu) return nullptr;
    return &pState().controls[index];
}

// Turns the anchor field into flags: u"LR" gives 2 | 4 = 6. A null or empty string gives 0, which
// centres the control on both axes, and unknown letters are skipped.
uint32_t pAnchorLetters(const char16_t* s) {
    uint32_t flags = 0;
    for (; s && *s; ++s) {
        switch (*s) {
            case u'B':
            case u'b':
                flags |= FR_FORM_BOTTOM;
                break;
            case u'L':
            case u'l':
                flags |= FR_FORM_LEFT;
                break;
            case u'R':
            case u'r':
                flags |= FR_FORM_RIGHT;
                break;
            case u'T':
            case u't':
                flags |= FR_FORM_TOP;
                break;
            case u'S':
            case u's':
                flags |= FR_FORM_SCREEN;
                break;
            default:
                break;
        }
    }
    return flags;
}

bool pFitsI16(int32_t v) { return v >= -32768 && v <= 32767; }

// Reads one control key; false (logged) when a value does not fit.
bool pReadControl(HProfile p, const char16_t* section, const char16_t* key, FrFormControl* c) {
    // The last argument picks the field within the value. Field 4 holds the anchor letters, so the
    // minimum sizes are fields 5 and 6.
    int32_t x = ProfileGetInt(p, section, key, 0, 0);
    int32_t y = ProfileGetInt(p, section, key, 0, 1);
    uint32_t w = ProfileGetUnsigned(p, section, key, 0, 2);
    uint32_t h = ProfileGetUnsigned(p, section, key, 0, 3);
    uint32_t mw = ProfileGetUnsigned(p, section, key, 0, 5);
    uint32_t mh = ProfileGetUnsigned(p, section, key, 0, 6);
    // Checked at full width before the casts below, which would otherwise turn a width of 65536
    // into 0.
    if (!pFitsI16(x) || !pFitsI16(y) || w > 0xFFFF || h > 0xFFFF || mw > 0xFFFF || mh > 0xFFFF) {
        LogPrintfW(2, u"Frame: Control '%s' in form '%s' has a value out of range; skipped.", key,
                   section);
        return false;
    }
    c->anchors = pAnchorLetters(ProfileGetString(p, section, key, nullptr, 4));
    c->x = static_cast<int16_t>(x);
    c->y = static_cast<int16_t>(y);
    c->width = static_cast<uint16_t>(w);
    c->height = static_cast<uint16_t>(h);
    c->minWidth = static_cast<uint16_t>(mw);
    c->minHeight = static_cast<uint16_t>(mh);
    return true;
}

// Adds one section as a form. The record goes in first with no controls, the accepted controls are
// appended behind the existing ones, and the count is filled in last.
void pLoadSection(HProfile p, const char16_t* section) {
    FormState& s = pState();
    uint32_t formKey = StrHashIW(section);
    bool found;
    uint32_t at = pFind(formKey, &found);
    // The first form with a given key wins; a later section with the same hash is dropped whole.
    if (found) {
        LogPrintfW(2, u"Frame: Form '%s' hashes to same value as an existing form.", section);
        return;
    }
    uint32_t defW = ProfileGetUnsigned(p, section, u"DefSize", 0, 0);
    uint32_t defH = ProfileGetUnsigned(p, section, u"DefSize", 0, 1);
    if (defW > 0xFFFF || defH > 0xFFFF) {
        LogPrintfW(2, u"Frame: Form '%s' has a 'DefSize' out of range; skipped.", section);
        return;
    }
    // Start of this form's run. No other form may append controls before the loop below ends, or
    // the run would contain foreign entries.
    uint32_t first = s.controls.Count();
    if (first > kMaxControls) {
        LogPrintfW(2, u"Frame: Form '%s' does not fit in the control table; skipped.", section);
        return;
    }
    s.forms.Insert(at, FrFormRecord{formKey, static_cast<uint16_t>(defW),
                                    static_cast<uint16_t>(defH), static_cast<uint16_t>(first), 0});

    HProfKeyEnum keys = ProfileKeyEnumCreate(p, section);
    while (const char16_t* key = ProfileKeyEnumNext(keys)) {
        // Already read above as the form's default size; without this it would be parsed as a
        // control.
        if (StrCmpIW(key, u"DefSize") == 0) continue;
        uint32_t controlKey = StrHashIW(key);
        bool duplicate = false;
        // Only this form's run is searched, so different forms may use the same control name. Keys
        // skipped earlier were never appended and do not count as duplicates.
        for (uint32_t i = first; i < s.controls.Count(); ++i) {
            if (s.controls[i].key == controlKey) duplicate = true;
        }
        if (duplicate) {
            LogPrintfW(2,
                       u"Frame: Control key '%s' in form '%s' hashes to the same value as another "
                       u"key in the same "
                       u"section.",
                       key, section);
            continue;
        }
        // Keeps the run short enough for the cast to the 16-bit controlCount at the end.
        if (s.controls.Count() - first >= kMaxControls) {
            LogPrintfW(2, u"Frame: Form '%s' has too many controls; '%s' skipped.", section, key);
            continue;
        }
        FrFormControl c{controlKey, formKey, 0, 0, 0, 0, 0, 0, 0};
        if (!pReadControl(p, section, key, &c)) continue;
        // Anything but plain left or plain top anchoring is computed from the form's default size,
        // so a zero there is reported. This only logs; the control is still added.
        if (!(c.anchors & FR_FORM_SCREEN)) {
            if ((c.anchors & kHorizontal) != FR_FORM_LEFT && defW == 0)
                LogPrintfW(2,
                           u"Control '%s' in form '%s' requires a non-zero 'DefSize' width value",
                           key, section);
            if ((c.anchors & kVertical) != FR_FORM_TOP && defH == 0)
                LogPrintfW(2,
                           u"Control '%s' in form '%s' requires a non-zero 'DefSize' height value",
                           key, section);
        }
        s.controls.Append(c);
    }
    HandleClose(keys);
    // The count is known only now, since skipped keys must not be included.
    s.forms[pFind(formKey, &found)].controlCount =
        static_cast<uint16_t>(s.controls.Count() - first);
}

// Ties a form to a frame and its controls to the frame's present children. An unknown form changes
// nothing. Children created later get no control until the form is applied again, and a child the
// form does not mention keeps the index it had.
void pApply(FrameId id, uint32_t formKey) {
    const FrFormRecord* form = pForm(formKey);
    if (!form) return;
    CFrame* frame = FrFromId(id);
    frame->form.formKey = formKey;
    uint32_t first = form->firstControl, count = form->controlCount;
    for (uint32_t i = first; i < first + count; ++i) {
        const FrFormControl& c = pState().controls[i];
        // Controls defined in code carry child ids, those from a file carry name hashes.
        FrameId child = (c.anchors & FR_FORM_BY_CHILD_ID) ? FrGetChild(id, c.key)
                                                          : FrTreeChildByNameHash(id, c.key);
        // A control without a matching child is no error; it is simply not used.
        if (!child) continue;
        FrFromId(child)->form.controlIndex = i;
        FrRectInvalidate(child, 0);
    }
}

// The centred coordinate: each half rounded down on its own.
int32_t pCentred(int32_t pos, int32_t size, int32_t formSize, int32_t own, int32_t container) {
    // Plain division rounds toward zero, so negative values need their own branch to round down: 3
    // gives 1 and -3 gives -2.
    auto half = [](int32_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
    // Keeps the control's distance from the form's centre in the container. With pos 10, size 30,
    // form 100, own 30 and container 200: 15 - 50 - 15 + 10 + 100 = 60.
    return half(size) - half(formSize) - half(own) + pos + half(container);
}

}  // namespace

// On failure the table stays as it was and the error is only logged. The profile is closed on both
// paths, since the table keeps hashes and numbers and needs nothing from it afterwards.
void FrLoadFormFile(const char16_t* fileName) {
    ASSERTMSG(fileName != nullptr, "FrLoadFormFile without a file name");
    HProfile p = ProfileCreate();
    if (!ProfileAddFile(p, fileName)) {
        // A name that maps to a file id is logged by that id, any other as text.
        if (FileId fid = FileNameToId(fileName)) {
            LogPrintfA(2, "Frame: Failed to load form file %#08x", fid);
        } else {
            LogPrintfW(2, u"Frame: Failed to load form file %s", fileName);
        }
        HandleClose(p);
        return;
    }
    FrFormLoadProfile(p);
    HandleClose(p);
}

void FrFormLoadProfile(HProfile p) {
    HProfSectionEnum sections = ProfileSectionEnumCreate(p);
    while (const char16_t* section = ProfileSectionEnumNext(sections)) pLoadSection(p, section);
    HandleClose(sections);
}

// If the form already exists, the sizes and controls passed here are ignored and the stored ones
// are applied, so repeated calls for each new window add nothing to the table.
void FrDefineForm(FrameId id, const char16_t* formName, uint32_t defWidth, uint32_t defHeight,
                  uint32_t count, const FrFormDefinition* defs) {
    ASSERTMSG(formName != nullptr, "Form without a name");
    ASSERTMSG(count >= 1 && defs != nullptr, "Form definition without controls");
    FormState& s = pState();
    uint32_t key = StrHashIW(formName);
    bool found;
    uint32_t at = pFind(key, &found);
    if (!found) {
        // Bounds the start and the length of the run together, so both fit their 16-bit fields.
        ASSERTMSG(s.controls.Count() + count <= kMaxControls, "Too many form controls");
        s.forms.Insert(
            at,
            FrFormRecord{key, static_cast<uint16_t>(defWidth), static_cast<uint16_t>(defHeight),
                         static_cast<uint16_t>(s.controls.Count()), static_cast<uint16_t>(count)});
        // Values are narrowed without a range check. This is how a negative position passes
        // through the unsigned field: 0xFFFFFFFB becomes -5.
        for (uint32_t i = 0; i < count; ++i) {
            const FrFormDefinition& d = defs[i];
            s.controls.Append(FrFormControl{
                d.childId, key, d.anchors | FR_FORM_BY_CHILD_ID, static_cast<int16_t>(d.x),
                static_cast<int16_t>(d.y), static_cast<uint16_t>(d.width),
                static_cast<uint16_t>(d.height), static_cast<uint16_t>(d.minWidth),
                static_cast<uint16_t>(d.minHeight)});
        }
    }
    pApply(id ? id : FrGetRoot(), key);
}

void FrSetForm(FrameId id, const char16_t* formName) {
    ASSERTMSG(formName != nullptr, "Form without a name");
    pApply(id ? id : FrGetRoot(), StrHashIW(formName));
}

void FrFormGetDesignSize(FrameId id, uint32_t* width, uint32_t* height) {
    *width = *height = 0;
    uint32_t key = FrFromId(id)->form.formKey;
    if (key == 0xFFFFFFFFu) return;
    const FrFormRecord* form = pForm(key);
    // Applied keys come from forms that were found, and forms leave the table only in
    // FrFormShutdown.
    ASSERTMSG(form != nullptr, "Applied form is not in the table");
    *width = form->width;
    *height = form->height;
}

void FrFormGetMinSize(FrameId id, uint32_t* width, uint32_t* height) {
    const FrFormControl* c = pControlOf(id);
    *width = c ? c->minWidth : 0;
    *height = c ? c->minHeight : 0;
}

// Without opposite anchors the control keeps its stored size. With both, it changes by the
// difference between container and form. The minimum size is not applied here; FrFormGetMinSize
// reports it separately.
void FrFormGetSize(FrameId id, uint32_t containerW, uint32_t containerH, uint32_t screenW,
                   uint32_t screenH, uint32_t* width, uint32_t* height) {
    *width = *height = 0;
    const FrFormControl* c = pControlOf(id);
    if (!c) return;
    // The control's own form, not the frame's form.formKey, which names the form laid over the
    // frame's children.
    const FrFormRecord* form = pForm(c->formKey);
    bool screen = (c->anchors & FR_FORM_SCREEN) != 0;
    int32_t cw = static_cast<int32_t>(screen ? screenW : containerW);
    int32_t ch = static_cast<int32_t>(screen ? screenH : containerH);
    int32_t w = c->width, h = c->height;
    // A stored width of 0 stays 0 even with both anchors. Otherwise form 200, control 50 and
    // container 300 give 150, while a container of 100 gives -50, raised to 1.
    if (w && (c->anchors & kHorizontal) == kHorizontal) {
        w = cw - form->width + c->width;
        if (w < 1) w = 1;
    }
    if (h && (c->anchors & kVertical) == kVertical) {
        h = ch - form->height + c->height;
        if (h < 1) h = 1;
    }
    *width = static_cast<uint32_t>(w);
    *height = static_cast<uint32_t>(h);
}

// Uses the frame's actual size, which may differ from the stored one, so that right, bottom and
// centred controls keep their margin or centre. Left and top win when both opposite anchors are
// set.
uint32_t FrFormGetPosition(FrameId id, int32_t containerW, int32_t containerH, int32_t screenW,
                           int32_t screenH, int32_t parentLeft, int32_t parentTop, int32_t ownW,
                           int32_t ownH, int32_t* x, int32_t* y) {
    *x = *y = 0;
    const FrFormControl* c = pControlOf(id);
    if (!c) return 0;
    const FrFormRecord* form = pForm(c->formKey);
    bool screen = (c->anchors & FR_FORM_SCREEN) != 0;
    int32_t cw = screen ? screenW : containerW;
    int32_t ch = screen ? screenH : containerH;
    // For right anchoring the gap to the form's right edge is kept. Form 200, x 140 and width 50
    // leave a gap of 10, so in a container of 300 an own width of 50 gives 300 - 10 - 50 = 240.
    if (c->anchors & FR_FORM_LEFT)
        *x = c->x;
    else if (c->anchors & FR_FORM_RIGHT)
        *x = cw - (form->width - c->x - c->width) - ownW;
    else
        *x = pCentred(c->x, c->width, form->width, ownW, cw);
    if (c->anchors & FR_FORM_TOP)
        *y = c->y;
    else if (c->anchors & FR_FORM_BOTTOM)
        *y = ch - (form->height - c->y - c->height) - ownH;
    else
        *y = pCentred(c->y, c->height, form->height, ownH, ch);
    // Up to here the position counts from the screen's corner; callers expect it from the
    // container's.
    if (screen) {
        *x -= parentLeft;
        *y -= parentTop;
    }
    return 1;
}

// Rebuilds the state in place, so the reference from pState stays usable. Control indexes held by
// frames mean nothing afterwards, so the frames must be gone first, as FrFrameSystemStop arranges.
void FrFormShutdown() {
    FormState& s = pState();
    s.~FormState();
    new (&s) FormState;
}
