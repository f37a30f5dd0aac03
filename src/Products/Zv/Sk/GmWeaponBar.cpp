// The weapon bar's rules.
#include "Products/Zv/Sk/GmWeaponBar.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Mem.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrTrans.h"
#include "Products/Zv/Sk/GmCtlSkImage.h"
#include "Products/Zv/Sk/GmSkRec.h"
#include "Products/Zv/Gm/GmChat.h"
#include "client/core/PrApi.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"
#include "client/game/ItCli.h"
#include "Products/Zv/Gm/GmDoll.h"
#include "Products/Zv/Ui/UiIcon.h"

namespace {

// Runs a bar of up to four weapon-set buttons, from the switching rules to the drawn frames. A
// press on a button, or an item dropped on an unselected one, notifies the bar; its pSwitch shows
// the wanted set on the buttons and then sends the request through GmWeaponBarSwitch. The set
// stays pending until the server's answer or refusal clears it, and the buttons are then told the
// active set again. Each button keeps its own scale, key and items, and animates on time ticks
// until its scale comes to rest.
constexpr float kButtonUnits = 52;

}  // namespace

bool GmWeaponBarSetEnabled(uint32_t set) {
    ASSERTMSG(set < GM_WEAPON_SETS, "GmWeaponBar: set out of range");
    return PrGetFlag(GM_WEAPON_PREF_FIRST + set) != 0;
}

bool GmWeaponBarSwitch(GmWeaponBarState* bar, uint32_t set) {
    ASSERTMSG(set < GM_WEAPON_SETS, "GmWeaponBar: set out of range");
    // A pending request blocks everything below, including the bundle drop and the report, until
    // OnSwitched or OnFailed clears it.
    if (bar->pending != GM_WEAPON_SET_NONE || !GmWeaponBarSetEnabled(set)) return false;
    bool sent = false;
    if (set != bar->active) {
        // Only pending changes here; active waits for the server's answer in
        // GmWeaponBarOnSwitched. It is set before the send so that the request is already on
        // record when an answer comes.
        bar->pending = set;
        CharMsgSendWeaponSetSwitch(set);
        sent = true;
    } else if (CharCliAgentGetBundle(CharCliGetControlledAgentId())) {
        CharCliBundleDrop();
    }
    // Reached for a switch and for a press on the active set alike. A set with both places empty
    // is not reported.
    if (GmReportModifierHeld()) {
        uint32_t items[2] = {};
        ItCliWeaponSetGetItems(set, items);
        if (items[0] || items[1])
            CharCliReportWeaponSet(CharCliGetControlledAgentId(), items[0], items[1]);
    }
    return sent;
}

uint32_t GmWeaponBarCycle(GmWeaponBarState* bar, uint32_t direction) {
    const uint32_t start = bar->active < GM_WEAPON_SETS ? bar->active : ItCliGetActiveWeaponSet();
    uint32_t set = start;
    do {
        // Adding 3 modulo 4 steps back by one without going below zero: from set 0 it gives 3. The
        // loop stops at the first enabled set or on coming back to the start.
        set = (set + (direction ? 1 : GM_WEAPON_SETS - 1)) % GM_WEAPON_SETS;
    } while (set != start && !GmWeaponBarSetEnabled(set));
    GmWeaponBarSwitch(bar, set);
    return set;
}

void GmWeaponBarOnSwitched(GmWeaponBarState* bar, uint32_t set) {
    // An answer for a set other than the pending one leaves active alone, yet still clears
    // pending. The range test matters when both values are GM_WEAPON_SET_NONE, which would
    // otherwise match and become the active set.
    if (bar->pending == set && set < GM_WEAPON_SETS) bar->active = set;
    bar->pending = GM_WEAPON_SET_NONE;
}

void GmWeaponBarOnFailed(GmWeaponBarState* bar) { bar->pending = GM_WEAPON_SET_NONE; }

// The scale moves by 2 per unit of dt and is clamped at its end. With dt 0.05 a selected button
// goes 0.75, 0.85, 0.95, 1; the step that reaches 1 still returns true, and the next call returns
// false.
bool GmWeaponBarScaleStep(float* scale, bool selected, float dt) {
    if (selected && *scale < 1) {
        *scale = std::min(*scale + 2 * dt, 1.0f);
        return true;
    }
    if (!selected && *scale > 0.75f) {
        *scale = std::max(*scale - 2 * dt, 0.75f);
        return true;
    }
    return false;
}

// Two runs of nine indexes share cells 0 to 8, so 51 and 98 both give cell 2. Indexes 32 to 43 map
// to cells 10 to 21, and an index outside the listed ranges gets the blank cell.
uint32_t GmWeaponBarKeyCell(uint32_t keyIndex) {
    if (keyIndex >= 49 && keyIndex <= 57) return keyIndex - 49;
    if (keyIndex >= 96 && keyIndex <= 104) return keyIndex - 96;
    if (keyIndex == 48 || keyIndex == 95) return 9;
    if (keyIndex >= 32 && keyIndex <= 43) return keyIndex - 22;
    return 24;
}

GmWeaponBarGrid GmWeaponBarGetGrid(float width, float height) {
    // Avoids the division by zero below; a cell of 0 gives the buttons no size.
    if (height == 0) return {4, 1, 0};
    const float ratio = width / height;
    // With n columns there are 4 / n rows, so the grid's own aspect is n * n / 4: 0.25, 1 or 4.
    // The nearest to the bar's ratio wins, and a tie keeps the fewer columns, as at ratio 2.5,
    // where 2 and 4 are both 1.5 away.
    uint32_t best = 1;
    for (uint32_t n : {2u, 4u})
        if (std::fabs(float(n * n) / 4 - ratio) < std::fabs(float(best * best) / 4 - ratio))
            best = n;
    const uint32_t rows = 4 / best;
    // Because of the overlap, n buttons span n - (n - 1) / 4 cells; the smaller result fits both
    // ways. A 400 by 100 bar takes 4 columns, and min(400 / 3.25, 100 / 1) gives a cell of 100.
    const float cell = std::min(width / (float(best) - float(best - 1) * 0.25f),
                                height / (float(rows) - float(rows - 1) * 0.25f));
    return {best, rows, cell};
}

void GmWeaponBarSlotPosition(const GmWeaponBarGrid& grid, float height, uint32_t set,
                             float out[2]) {
    const uint32_t column = set % grid.columns, row = set / grid.columns;
    out[0] = float(column) * 0.75f * grid.cell;
    // y counts up from the bottom, so row 0 sits at the top. In a 2 by 2 grid with cell 100 and
    // height 175, set 0 lies at y 75 and set 3 at x 75, y 0.
    out[1] = height - float(row) * 0.75f * grid.cell - grid.cell;
}

bool GmWeaponBarHitTest(float x, float y, float width, float height, float scale) {
    const float perUnit = std::min(width, height) / kButtonUnits;
    const float size = kButtonUnits * perUnit * scale;
    const float offset = (1 - scale) * size / 2;
    // The comparisons are strict, so a point exactly on an edge misses.
    return x > offset && x < offset + size && y > offset && y < offset + size;
}

// ---- The frames ------------------------------------------------------------------------

namespace {

constexpr uint32_t kClassTexture = 144758;
constexpr uint32_t kKeySheet = 143032;
constexpr uint32_t kActionSet0 = 129;
constexpr uint32_t kDragItem = 5;
constexpr uint32_t kMaterialFlags = 992;

struct BarRec {
    FrameId frame;
    // The bar alone holds the pending set; buttons learn of changes through pTellButtons.
    GmWeaponBarState state;
};

struct SlotRec {
    FrameId frame;
    uint32_t set;
    uint32_t selected;
    // 0.75 at rest and 1 when fully grown; it also drives the key label's opacity.
    float scale;
    // Refreshed on each paint and compared with changed items to decide whether to repaint; 0
    // means the place is empty.
    uint32_t items[2];  // weapon, off-hand
    uint32_t keyIndex;
    float width, height;
};

void pCreateButton(FrameId bar, uint32_t set) {
    // Makes a repeated call harmless, such as a preference event for a set that already has its
    // button.
    if (FrGetChild(bar, GM_WEAPON_SLOT_FIRST + set)) return;
    char16_t name[8] = u"Slot0";
    // Names count from 1 while sets count from 0: set 2 becomes "Slot3".
    name[4] = char16_t(u'1' + set);
    FrCreate(bar, 0, GM_WEAPON_SLOT_FIRST + set, GmWeaponBarSlotProc, set, name);
}

// Sends the bar's view of the chosen set to the buttons that exist. They don't subscribe to this
// event themselves, so this is how they hear of it; they read only the record's second word.
void pTellButtons(FrameId bar, uint32_t set) {
    const uint32_t record[2] = {0, set};
    for (uint32_t i = 0; i < GM_WEAPON_SETS; ++i)
        if (const FrameId b = FrGetChild(bar, GM_WEAPON_SLOT_FIRST + i))
            FrSendMsg(b, ITEM_EVENT_WEAPON_SET, reinterpret_cast<FrWord>(record), 0);
}

void pSwitch(BarRec* r, uint32_t set) {
    ASSERTMSG(set < GM_WEAPON_SETS, "GmWeaponBar: set out of range");
    // Repeats the tests of GmWeaponBarSwitch, because the buttons are told before that call and
    // must not show a switch that would be turned down there.
    if (r->state.pending != GM_WEAPON_SET_NONE || !GmWeaponBarSetEnabled(set)) return;
    // Shows the choice at once instead of waiting for the server; a refusal later sends the active
    // set and takes it back. The active set itself needs no message.
    if (set != r->state.active) pTellButtons(r->frame, set);
    GmWeaponBarSwitch(&r->state, set);
}

void pLayout(FrameId bar, float width, float height) {
    const GmWeaponBarGrid grid = GmWeaponBarGetGrid(width, height);
    for (uint32_t i = 0; i < GM_WEAPON_SETS; ++i) {
        const FrameId b = FrGetChild(bar, GM_WEAPON_SLOT_FIRST + i);
        if (!b) continue;
        float at[2];
        GmWeaponBarSlotPosition(grid, height, i, at);
        FrSetPosition(b, {at[0], at[1]}, {grid.cell, grid.cell});
    }
}

// Finds the lowest key index bound to this set's action, 129 for set 0 up to 132 for set 3.
// FR_KEY_COUNT stands for no key. A repaint is asked for only when the result differs.
void pKeyLookup(SlotRec* r) {
    uint32_t map[FR_KEY_COUNT];
    FrKeyGetKeyMap(FR_KEY_COUNT, map);
    uint32_t key = FR_KEY_COUNT;
    for (uint32_t k = 0; k < FR_KEY_COUNT; ++k)
        if (map[k] == kActionSet0 + r->set) {
            key = k;
            break;
        }
    if (key != r->keyIndex) {
        r->keyIndex = key;
        FrInvalidate(r->frame);
    }
}

// Returns null for a missing texture, which pAddQuad takes as nothing to draw. Otherwise the
// caller owns the handle and must close it.
HGrMaterial pMaterial(HGrTexture t) {
    const uint32_t op = 4, word = 410;
    return t ? GrMatCreate(1, &t, &op, &word, nullptr, nullptr, kMaterialFlags, 0) : nullptr;
}

// Adds one quad over a texture: the rectangle in the button's units, the
// texture rectangle from origin over size.
void pAddQuad(FrameId frame, HGrTexture texture, const float rect[4], const float origin[2],
              const float size[2], float scale, const float shift[2], uint8_t alpha) {
    // The material and model handles made here are also closed here; the texture remains the
    // caller's to close.
    HGrMaterial m = pMaterial(texture);
    if (!m) return;
    HGrModel model = GmCtlSkImageCreateQuad(rect, &m, origin, size);
    HandleClose(m);
    if (!model) return;
    const Vector3 s = {scale, scale, 1}, at = {shift[0], shift[1], 0};
    // The transform is built on a pushed entry and given to the model before the pop, so the stack
    // is left as it was found.
    GrTransPush(GR_STACK_WORLD);
    GrTransIdentity(GR_STACK_WORLD);
    GrTransScaleTranslate(GR_STACK_WORLD, &s, &at);
    GrModelSetTransform(model, 0);
    GrTransPop(GR_STACK_WORLD, 1);
    GrModelSetAlpha(model, alpha);
    HFrModel item = model;
    FrContentAddItems(frame, 1, &item, 0);
    HandleClose(model);
}

HGrTexture pFileTexture(uint32_t file) {
    char16_t name[8] = {};
    FileMakeName(FileId(file), name);
    return GrTextureCreateFromFile(name, 0);
}

void pPaintButton(SlotRec* r, const FramePaintInfo* p) {
    // Leaves everything untouched, the stored items included, unless layer bit 0 is being painted.
    if (!p || !(p->layerMask & 1)) return;
    r->width = p->width;
    r->height = p->height;
    ItCliWeaponSetGetItems(r->set, r->items);
    r->selected = ItCliGetActiveWeaponSet() == r->set;
    const float perUnit = std::min(p->width, p->height) / kButtonUnits;
    const float scale = perUnit * r->scale;
    // Centres the shrunken picture: at scale 0.75 a button 100 wide is drawn 12.5 in from the
    // side.
    const float shift[2] = {(1 - r->scale) * p->width / 2, (1 - r->scale) * p->height / 2};
    // The key label fades with the growth: alpha is 0 at scale 0.75, 128 at 0.875 and 255 at 1, so
    // a button at rest shows none.
    const uint8_t alpha = uint8_t(std::clamp((r->scale - 0.75f) * 4, 0.0f, 1.0f) * 255.0f + 0.5f);
    const float full[4] = {0, 0, kButtonUnits, kButtonUnits};
    // The class texture's two halves: the button's back, then its face.
    HGrTexture back = pFileTexture(kClassTexture);
    const float half[2] = {0.5f, 1}, left[2] = {0, 0}, right[2] = {0.5f, 0};
    pAddQuad(r->frame, back, full, left, half, scale, shift, 255);
    pAddQuad(r->frame, back, full, right, half, scale, shift, 255);
    HandleCloseSafe(back);
    // The off-hand item's icon under the weapon's, shifted left while the set holds any.
    const float origin[2] = {(r->items[0] || r->items[1]) ? -0.09375f : 0.0f, 0}, unit[2] = {1, 1};
    // Index 1 goes first so that the weapon's icon, added after it, lies on top.
    for (uint32_t k : {1u, 0u}) {
        if (!r->items[k]) continue;
        HGrTexture icon = UiIconGetItem(r->items[k]);
        pAddQuad(r->frame, icon, full, origin, unit, scale, shift, 255);
        HandleCloseSafe(icon);
    }
    // The key label in the corner at the origin: cell c of the 5-a-row key sheet.
    const uint32_t cell = GmWeaponBarKeyCell(r->keyIndex);
    const float keyRect[4] = {0, 0, 24, 24};
    // Each cell spans 0.1875 of the sheet, and the small added fraction moves the origin slightly
    // inside it. Cell 9 is column 4, row 1, so its origin is about (0.757, 0.195).
    const float keyOrigin[2] = {(float(cell % 5) + 0.0390625f) * 0.1875f,
                                (float(cell / 5) + 0.0390625f) * 0.1875f},
                keySize[2] = {0.1875f, 0.1875f};
    HGrTexture keys = pFileTexture(kKeySheet);
    pAddQuad(r->frame, keys, keyRect, keyOrigin, keySize, scale, shift, alpha);
    HandleCloseSafe(keys);
    // Neighbouring buttons overlap by a quarter cell, so the selected one is raised to keep its
    // edges uncovered.
    FrSetZOrder(r->frame, r->selected ? 1 : 0);
}

}  // namespace

uint32_t GmWeaponBarProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            BarRec* r = GmSkRecMake<BarRec>(msg);
            r->state = {ItCliGetActiveWeaponSet(), GM_WEAPON_SET_NONE};
            FrSetMouseFlags(msg->frameId, 0, 0xFFFFFFFFu);
            // Only enabled sets get a button; the others are made later by the preference event.
            for (uint32_t s = 0; s < GM_WEAPON_SETS; ++s)
                if (GmWeaponBarSetEnabled(s)) pCreateButton(msg->frameId, s);
            for (uint32_t e : std::initializer_list<uint32_t>{
                     PR_EVENT_FLAG, uint32_t(ITEM_EVENT_WEAPON_SET), ITEM_EVENT_WEAPON_SET_REFUSED})
                FrSubscribe(msg->frameId, e);
            return 0;
        }
        case FR_MSG_DESTROY:
            GmSkRecFree<BarRec>(msg);
            return 0;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // The child id is checked so that only the four set buttons can switch; the set itself
            // comes in word1, where the button put it.
            if (n && n->code == FR_NOTIFY_ACTIVATED && n->childId >= GM_WEAPON_SLOT_FIRST &&
                n->childId < GM_WEAPON_SLOT_FIRST + GM_WEAPON_SETS)
                pSwitch(GmSkRecGet<BarRec>(msg), uint32_t(n->word1));
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (m) pLayout(msg->frameId, m->clientWidth, m->clientHeight);
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (m && m->size) {
                const GmWeaponBarGrid g = GmWeaponBarGetGrid(m->maxWidth, m->maxHeight);
                // The same overlap as in GmWeaponBarGetGrid: four columns with cell 100 ask for
                // 400 - 75 = 325 wide and 100 high.
                m->size[0] = float(g.columns) * g.cell - float(g.columns - 1) * g.cell * 0.25f;
                m->size[1] = float(g.rows) * g.cell - float(g.rows - 1) * g.cell * 0.25f;
            }
            return 0;
        }
        case GM_WEAPON_BAR_SWITCH:
            pSwitch(GmSkRecGet<BarRec>(msg), uint32_t(w));
            return 0;
        // Walks the sets as GmWeaponBarCycle does, but ends in pSwitch so that the buttons are
        // told before the request goes out.
        case GM_WEAPON_BAR_CYCLE: {
            BarRec* r = GmSkRecGet<BarRec>(msg);
            const uint32_t start = r->state.active;
            uint32_t set = start;
            do {
                set = (set + (w ? 1 : GM_WEAPON_SETS - 1)) % GM_WEAPON_SETS;
            } while (set != start && !GmWeaponBarSetEnabled(set));
            pSwitch(r, set);
            return 0;
        }
        case ITEM_EVENT_WEAPON_SET: {
            BarRec* r = GmSkRecGet<BarRec>(msg);
            const auto* e = reinterpret_cast<const uint32_t*>(w);
            // The second word is the new set. An event without a record passes GM_WEAPON_SET_NONE,
            // which just ends the wait.
            GmWeaponBarOnSwitched(&r->state, e ? e[1] : GM_WEAPON_SET_NONE);
            pTellButtons(msg->frameId, r->state.active);
            return 0;
        }
        case ITEM_EVENT_WEAPON_SET_REFUSED: {
            BarRec* r = GmSkRecGet<BarRec>(msg);
            GmWeaponBarOnFailed(&r->state);
            // Active never changed while the request was pending, so sending it again puts the
            // buttons back.
            pTellButtons(msg->frameId, r->state.active);
            return 0;
        }
        case PR_EVENT_FLAG: {
            // The preference module's words: the flag's index, then its value.
            const uint32_t index = uint32_t(w);
            if (index < GM_WEAPON_PREF_FIRST || index >= GM_WEAPON_PREF_FIRST + GM_WEAPON_SETS)
                return 0;
            const uint32_t set = index - GM_WEAPON_PREF_FIRST;
            // Reads the preference itself, not the event's value. Index 15, for example, concerns
            // set 2.
            if (GmWeaponBarSetEnabled(set)) {
                pCreateButton(msg->frameId, set);
            } else if (const FrameId b = FrGetChild(msg->frameId, GM_WEAPON_SLOT_FIRST + set)) {
                FrDestroy(b);
            }
            // Places a new button in the grid; until then it has no position from pLayout.
            FrInvalidateLayout(msg->frameId);
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}

uint32_t GmWeaponBarSlotProc(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            // The create parameter arrives by address.
            const FrWord set = w ? *reinterpret_cast<const FrWord*>(w) : GM_WEAPON_SETS;
            ASSERTMSG(set < GM_WEAPON_SETS, "GmWeaponBar: set out of range");
            SlotRec* r = GmSkRecMake<SlotRec>(msg);
            r->set = uint32_t(set);
            r->scale = 0.75f;
            // A value pKeyLookup cannot produce, so its first run stores a result and asks for a
            // paint.
            r->keyIndex = 0xFFFFFFFFu;
            r->selected = ItCliGetActiveWeaponSet() == r->set;
            FrSetMouseFlags(msg->frameId, FR_MOUSE_DROP_TARGET, 0);
            FrSetTipPlacement(msg->frameId, 10, 3, {0, 0});
            for (uint32_t e : std::initializer_list<uint32_t>{UI_ICON_EVENT_ITEM_CHANGED,
                                                              ITEM_EVENT_WEAPON_SET_CHANGED,
                                                              uint32_t(FR_MSG_KEY_MAP_CHANGED)})
                FrSubscribe(msg->frameId, e);
            pKeyLookup(r);
            // The button of the active set starts small like the others and grows to full size on
            // ticks.
            if (r->selected) FrSubscribe(msg->frameId, FR_MSG_TIME_TICK);
            return 0;
        }
        case FR_MSG_DESTROY:
            GmSkRecFree<SlotRec>(msg);
            return 0;
        case FR_MSG_PAINT:
            pPaintButton(GmSkRecGet<SlotRec>(msg), reinterpret_cast<const FramePaintInfo*>(w));
            return 0;
        case FR_MSG_HIT_TEST: {
            const auto* m = reinterpret_cast<const FrameHitTestMsg*>(w);
            const SlotRec* r = GmSkRecGet<SlotRec>(msg);
            if (m && m->result)
                *m->result = GmWeaponBarHitTest(m->x, m->y, m->width, m->height, r->scale) ? 1 : 0;
            return 0;
        }
        case FR_MSG_MOUSE_DOWN: {
            const auto* m = reinterpret_cast<const FrameMouseMsg*>(w);
            // Only button 0 chooses the set. The press still goes on to FrDefProc.
            if (m && m->button == 0)
                FrNotifyParent(msg->frameId, FR_NOTIFY_ACTIVATED, GmSkRecGet<SlotRec>(msg)->set, 0);
            return FrDefProc(msg, w, l);
        }
        case FR_MSG_DRAG_QUERY: {
            const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
            if (!d || d->kind != kDragItem || !d->data || !d->result) return 0;
            uint32_t item = 0;
            std::memcpy(&item, d->data, sizeof(item));
            // The payload's first word is the item. It is accepted only when equippable and when
            // its class mask has bit 0 or 1; otherwise the result is left as it came.
            if (ItCliItemIsEquippable(item) && (ItCliItemGetEquipClassMask(item) & 3))
                *reinterpret_cast<uint32_t*>(d->result) = 6;
            return 0;
        }
        case FR_MSG_DROP: {
            const auto* d = reinterpret_cast<const FrameDragMsg*>(w);
            SlotRec* r = GmSkRecGet<SlotRec>(msg);
            if (!d || d->kind != kDragItem || !d->data) return 0;
            uint32_t item = 0;
            std::memcpy(&item, d->data, sizeof(item));
            if (!ItCliItemIsEquippable(item) || !(ItCliItemGetEquipClassMask(item) & 3)) return 0;
            if (!r->selected) {
                // The bar handles this notice by sending the new choice back to its buttons, which
                // updates selected during the call. If it is still zero the switch was turned
                // down, as when another is pending, and the item is not equipped.
                FrNotifyParent(msg->frameId, FR_NOTIFY_ACTIVATED, r->set, 0);
                if (!r->selected) return 0;
            }
            const uint32_t record[2] = {item, CharCliGetControlledAgentId()};
            FrBroadcast(GM_EVENT_EQUIP_REQUEST, reinterpret_cast<FrWord>(record), 0);
            return 0;
        }
        case FR_MSG_TIME_TICK: {
            SlotRec* r = GmSkRecGet<SlotRec>(msg);
            float dt = 0;
            // Without a time step dt stays 0: the scale holds still, and a button in mid-move
            // keeps its subscription.
            if (w) std::memcpy(&dt, reinterpret_cast<const void*>(w), sizeof(dt));
            // Drops the ticks once the scale is at rest; the next ITEM_EVENT_WEAPON_SET subscribes
            // again.
            if (!GmWeaponBarScaleStep(&r->scale, r->selected != 0, dt))
                FrUnsubscribe(msg->frameId, FR_MSG_TIME_TICK);
            FrInvalidate(msg->frameId);
            return 0;
        }
        case FR_MSG_KEY_MAP_CHANGED:
            pKeyLookup(GmSkRecGet<SlotRec>(msg));
            return 0;
        case ITEM_EVENT_WEAPON_SET: {
            SlotRec* r = GmSkRecGet<SlotRec>(msg);
            const auto* e = reinterpret_cast<const uint32_t*>(w);
            r->selected = e && e[1] == r->set;
            FrSetZOrder(msg->frameId, r->selected ? 1 : 0);
            // Subscribes whether selected or not, since a deselected button has to shrink. One
            // already at rest drops the ticks again on its first one.
            FrSubscribe(msg->frameId, FR_MSG_TIME_TICK);
            return 0;
        }
        case ITEM_EVENT_WEAPON_SET_CHANGED: {
            const auto* e = reinterpret_cast<const uint32_t*>(w);
            // The new items are not read here; the repaint fetches them.
            if (e && e[1] == GmSkRecGet<SlotRec>(msg)->set) FrInvalidate(msg->frameId);
            return 0;
        }
        case UI_ICON_EVENT_ITEM_CHANGED: {
            const SlotRec* r = GmSkRecGet<SlotRec>(msg);
            // The test for zero comes first because an empty place also holds 0 and would match.
            if (w && (uint32_t(w) == r->items[0] || uint32_t(w) == r->items[1]))
                FrInvalidate(msg->frameId);
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}
