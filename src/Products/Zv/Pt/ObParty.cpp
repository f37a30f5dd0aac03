// The observe pane of the party window: team switch, pop-out and roster.
#include "Products/Zv/Pt/ObParty.h"

#include <algorithm>
#include <unordered_map>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrTip.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Pt/PtRoster.h"
#include "Products/Zv/Pt/PtUtil.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/Controls/UiCtlView.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrMaterial.h"
#include "Engine/graphics/GrModel.h"
#include "Engine/graphics/GrPrim.h"
#include "Engine/graphics/GrTex2d.h"
#include "Engine/graphics/GrTexProc.h"
#include "Engine/graphics/GrTrans.h"
#include "Products/Zv/Ui/UiTip.h"
#include "client/game/ConstColor.h"
#include "client/game/MsCli.h"

namespace {

// Builds the observe pane: a row of team buttons with a pop-out button above the roster of the
// selected team. A click travels from button to switch to pane by notifications; the switch keeps
// the selected team, and the pane replaces its roster and tells its own parent. Pop-out requests
// take the same way up with a screen rectangle and the team, and PT_OBSERVE_POP brings a team back
// down. The buttons share one set of images per class, and each team button has its own material
// in a map keyed by frame, released when its team changes or the frame is destroyed.
constexpr uint32_t kObPartyTextPopOut = 1234;
constexpr uint32_t kObPartyTeamStyle = 0x214000, kObPartyPopOutStyle = 0x400000;
constexpr uint32_t kObPartyFramesFile = 158269, kObPartyGlowFile = 152636;
constexpr uint32_t kObPartyNoPressStyle = 0x4000;

// ---- The button art ----

// The frame cells and the glow, shared by every observe button while the
// class is in use.
enum : uint32_t { kObListFrames, kObListGlow };
using ObButtonLists = UiArtListSet<2>;
ObButtonLists& pObLists() {
    static ObButtonLists l;
    return l;
}
// Each team button's material (the team colour, with the guild emblem when
// the team's cape names one), kept until the next team or the button's end.
std::unordered_map<FrameId, HGrMaterial>& pObMaterials() {
    static std::unordered_map<FrameId, HGrMaterial> m;
    return m;
}
// Closes the frame's material and forgets the entry; a frame without one is left alone, so pop-out
// buttons can pass through here too. The map owns the handles, so entries have to be removed this
// way.
void pObDropMaterial(FrameId frame) {
    auto& all = pObMaterials();
    const auto it = all.find(frame);
    if (it == all.end()) return;
    if (it->second) HandleClose(it->second);
    all.erase(it);
}

// ---- The switch ----

struct ObSwitchInst final : UiCtlInstance {
    // 0 means no team is selected yet.
    uint32_t selected = 0;
    // Team ids in button order; OnLayout pairs them by index with the computed positions.
    Array<uint32_t> teams;

    void Tip(FrameId button, EncodedText text) {
        if (!text || !TextIsValidEncoded(text)) return;
        // The size is in bytes and includes the terminating zero: a text of 5 units passes 12.
        FrSetTip(button, 0, UiTipText, text, (StrLenW(text) + 1) * sizeof(char16_t));
        FrSetTipPlacement(button, 8, 1, FrPoint{0, 0});
    }
    void OnCreate(FrWord) override {
        if (MsCliGetInstanceType() == 1) {
            Array<uint32_t> keys;
            MsCliGetTeamKeys(&keys);
            for (uint32_t key : keys) {
                // The table's keys are its team ids; a key that names an agent
                // stands for that agent's team.
                uint32_t team = MsCliGetAgentTeam(key, 0);
                if (team == 0) team = key;
                if (team == 0) {
                    LogPrintfA(kLogError, "PtObserveSwitch: team key %u without a team skipped",
                               key);
                    continue;
                }
                teams.Append(team);
                // Team buttons get child id team + 1, because id 0 belongs to the pop-out button.
                // Select and OnChildNotify convert between the two.
                const FrameId b =
                    FrCreate(frameId, kObPartyTeamStyle, team + 1, PtObserveButton, 0, nullptr);
                FrSendMsg(b, PT_OBSERVE_SET_TEAM, team, 0);
                Tip(b, PtTeamGetLabel(team));
            }
        } else {
            LogPrintfA(kLogError, "PtObserveSwitch: no match teams outside a match");
        }
        // The team buttons must exist by now, since Select looks up the button to check it.
        if (teams.Count()) Select(teams[0]);
        const FrameId pop = FrCreate(frameId, kObPartyPopOutStyle, 0, PtObserveButton, 0, nullptr);
        Tip(pop, TextEncodeId(kObPartyTextPopOut));
    }
    // Moves the check mark from the old button to the new one. It does not notify the parent
    // itself; OnChildNotify does that.
    void Select(uint32_t team) {
        if (team == selected) return;
        // Without the test for 0, "no selection" would look up child 1.
        if (const FrameId old = selected ? FrGetChild(frameId, selected + 1) : 0) {
            CtlSend65W(old, 0);
            FrSetZOrder(old, 0);
        }
        selected = team;
        if (const FrameId now = FrGetChild(frameId, team + 1)) {
            CtlSend65W(now, 1);
            // A checked button is drawn 4 units larger on every side while team buttons stand 1
            // unit apart, so it has to lie above its neighbours.
            FrSetZOrder(now, 1);
        }
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (!n) return;
        if (n->childId != 0 && (n->code == 6 || n->code == 7)) {
            Select(n->childId - 1);
            // Sent even if the team was already selected, so the pane rebuilds its roster on that
            // click too.
            FrNotifyParent(frameId, 6, n->childId - 1, 0);
        } else if (n->childId == 0 && n->code == 6) {
            FrPoint at{};
            FrSize size{};
            const FrameId pop = FrGetChild(frameId, 0);
            FrGetGeometry(pop, &at, &size, nullptr, nullptr);
            // The button's position is relative to this switch; the receiver gets a rectangle in
            // root coordinates.
            const FrPoint root = FrMapPoint(frameId, at, 0);
            PtPopOut r{root.x, root.y, root.x + size.width, root.y + size.height, selected};
            // The notification carries the address of a local, which is valid only until this call
            // returns.
            FrNotifyParent(frameId, 7, reinterpret_cast<FrWord>(&r), 0);
        }
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        Array<FrPoint> at;
        // Yields one position per team plus a last one for the pop-out button, so
        // at[teams.Count()] exists even without teams.
        PtObserveSwitchPlace(teams.Count(), m->clientWidth, m->clientHeight, &at);
        for (uint32_t i = 0; i < teams.Count(); ++i)
            if (const FrameId b = FrGetChild(frameId, teams[i] + 1))
                FrSetPosition(b, at[i], FrSize{PT_OBSERVE_BUTTON, PT_OBSERVE_BUTTON});
        if (const FrameId pop = FrGetChild(frameId, 0))
            FrSetPosition(pop, at[teams.Count()], FrSize{PT_OBSERVE_BUTTON, PT_OBSERVE_BUTTON});
    }
    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        const FrSize s = PtObserveSwitchMeasure(teams.Count(), m->maxWidth, m->maxHeight);
        m->size[0] = s.width;
        m->size[1] = s.height;
    }
};

// ---- The pane ----

struct ObPaneInst final : UiCtlInstance {
    // Child 0 is the switch and child 1 the view that holds the roster. The view is looked up by
    // id each time because Show replaces it.
    FrameId Switch() const { return FrGetChild(frameId, 0); }
    FrameId Host() const { return FrGetChild(frameId, 1); }
    uint32_t Selected() const {
        // Starts at 0, which the callers take as nothing to show.
        uint32_t team = 0;
        FrSendMsg(Switch(), PT_OBSERVE_GET, reinterpret_cast<FrWord>(&team), 0);
        return team;
    }
    // Replaces the roster view and reports the team to the parent with code 6.
    void Show(uint32_t team) {
        if (team == 0) {
            LogPrintfA(kLogError, "PtObserve: no team to show");
            return;
        }
        // The old view goes first because the new one takes the same child id 1.
        FrDestroy(Host());
        const CtlViewContent content{0x300, PtRosterProc, team};
        FrCreate(frameId, 0x8300, 1, UiCtlView, reinterpret_cast<FrWord>(&content), nullptr);
        FrNotifyParent(frameId, 6, team, 0);
    }
    void OnCreate(FrWord) override {
        FrCreate(frameId, FRAME_STYLE_LAYOUT_PARENT, 0, PtObserveSwitch, 0, nullptr);
        // The switch selects its first team while it is being created, so the selection can be
        // read at once. Outside a match it is 0 and no roster is built.
        if (const uint32_t team = Selected()) Show(team);
    }
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (!n) return;
        // Codes from the switch: 6 carries a team, 7 the address of a PtPopOut, which is passed on
        // within the same call.
        if (n->childId == 0 && n->code == 6) Show(static_cast<uint32_t>(n->word1));
        if (n->childId == 0 && n->code == 7) FrNotifyParent(frameId, 7, n->word1, 0);
        if (n->childId == 1 && n->code == 0x7fffffff) {
            uint32_t changed = 0;
            // The view fills in the word, and the parent hears code 8 only if it comes back
            // nonzero.
            FrSendMsg(Host(), 65, reinterpret_cast<FrWord>(&changed), 0);
            if (changed) FrNotifyParent(frameId, 8, 0, 0);
        }
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (!m) return;
        FrameRect r{0, 0, m->clientWidth, m->clientHeight};
        MarginsPlace(Switch(), MARGINS_LEFT | MARGINS_TOP | MARGINS_CONSUME_HEIGHT, &r, nullptr);
        // The switch has already taken its height from the top of r; this leaves the gap before
        // the roster gets the rest.
        r.top -= PT_OBSERVE_GAP;
        if (Host()) MarginsPlace(Host(), MARGINS_FILL_WIDTH | MARGINS_FILL_HEIGHT, &r, nullptr);
    }
    void OnMeasure(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        const FrSize s = FrMeasure(Switch(), FrSize{m->maxWidth, m->maxHeight});
        const FrSize h = Host() ? FrMeasure(Host(), FrSize{m->maxWidth, m->maxHeight}) : FrSize{};
        m->size[0] = std::max(s.width, h.width);
        // The gap is counted even when there is no roster view.
        m->size[1] = s.height + PT_OBSERVE_GAP + h.height;
    }
};

}  // namespace

// Fills rows from the top down; y grows upward, so the first row starts at height minus one button
// and each further row lies lower.
void PtObserveSwitchPlace(uint32_t teams, float width, float height, Array<FrPoint>* out) {
    out->Clear();
    float x = 0, y = height - PT_OBSERVE_BUTTON;
    // Runs once more than there are teams; the extra pass places the pop-out button.
    for (uint32_t i = 0; i <= teams; ++i) {
        out->Append(FrPoint{x, y});
        x += PT_OBSERVE_BUTTON;
        // One unit before the next team button (or at the end), eight before the pop-out.
        x += i + 1 == teams ? PT_OBSERVE_GAP : 1;
        if (!(x < width - PT_OBSERVE_BUTTON)) {
            x = 0;
            y -= PT_OBSERVE_ROW;
        }
    }
}

FrSize PtObserveSwitchMeasure(uint32_t teams, float width, float height) {
    float x = 0, y = height - PT_OBSERVE_BUTTON, measured = 0;
    for (uint32_t i = 0; i <= teams; ++i) {
        x += (i == teams ? PT_OBSERVE_GAP : 1) + PT_OBSERVE_BUTTON;
        measured = std::max(measured, x + PT_OBSERVE_BUTTON);
        // The pop-out button is last, so no row is opened after it.
        if (i < teams && x > width - PT_OBSERVE_BUTTON) {
            y -= PT_OBSERVE_ROW;
            x = 0;
        }
    }
    // The height argument cancels out: what remains is one button plus one row step for each wrap.
    return FrSize{measured, height - y};
}

uint32_t PtObserveSwitch(FrameMsg* msg, FrWord w, FrWord l) {
    // The same two messages also go to PtObserve, but the answer to PT_OBSERVE_GET differs: here
    // it is the selected team as a uint32_t.
    if (msg->msgId == PT_OBSERVE_GET || msg->msgId == PT_OBSERVE_POP) {
        auto* s = UiCtlInstanceGet<ObSwitchInst>(msg);
        if (msg->msgId == PT_OBSERVE_GET) {
            auto* out = reinterpret_cast<uint32_t*>(w);
            ASSERTMSG(out != nullptr, "PtObserveSwitch: no word for the team");
            *out = s->selected;
        } else if (const auto* r = reinterpret_cast<const PtPopOut*>(w)) {
            s->Select(r->team);
        }
        return 0;
    }
    return UiCtlInstanceProc<ObSwitchInst>(msg, w, l);
}

uint32_t PtObserve(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == PT_OBSERVE_GET || msg->msgId == PT_OBSERVE_POP) {
        auto* p = UiCtlInstanceGet<ObPaneInst>(msg);
        if (msg->msgId == PT_OBSERVE_GET) {
            // Here the word is a float that receives the roster view's height, 0 without a view.
            // Passing the switch's integer word to this frame would misread the answer.
            if (auto* out = reinterpret_cast<float*>(w))
                *out = p->Host() ? FrMeasure(p->Host(), FrSize{0, 0}).height : 0;
        } else {
            // The switch takes over the team from the returning pop-out first; the pane then reads
            // it back and rebuilds the roster from it.
            FrSendMsg(p->Switch(), PT_OBSERVE_POP, w, 0);
            if (const uint32_t team = p->Selected()) p->Show(team);
        }
        return 0;
    }
    return UiCtlInstanceProc<ObPaneInst>(msg, w, l);
}

// Returns a material that the caller must close, or null if the base texture cannot be made. The
// texture handles opened here are closed on every path.
HGrMaterial PtObserveButtonMaterial(uint32_t colour, const uint32_t* cape) {
    // Colour 0 names no team colour: the buttons take colour 7's tint.
    const ConstTint* tint = ConstColorGetTeamTint(colour ? colour : 7);
    HGrTexture emblem = nullptr;
    // The emblem is optional: without a cape, a file or a loaded texture the button shows the
    // plain colour.
    if (cape)
        if (const uint32_t* file = ConstCapeEmblemGetFile(cape[5]); file && *file) {
            char16_t name[16] = {};
            FileMakeName(FileId(*file), name);
            emblem = GrTextureCreateFromFile(name, 80);
            if (emblem) {
                GrTextureRemoveLevel(emblem, 0);
                GrTextureRemoveLevel(emblem, 0);
                GrTextureUnpackAlpha(emblem, 1);
            }
        }
    const uint8_t red[4] = {0, 0, 255, 255};  // B G R A
    HGrTexture base = GrTextureCreateSolidColor(red, 80);
    if (!base) {
        if (emblem) HandleClose(emblem);
        return nullptr;
    }
    // Without a tint the base stays plain red.
    if (tint) {
        // The emblem is lifted well above the base so it stands out: a tint brightness of 0 gives
        // -0.3 for the base and 0.6 for the emblem.
        GrTextureAdjustColor(base, tint->brightness - 0.3f, tint->contrast, tint->hue,
                             tint->saturation, tint->value);
        if (emblem)
            GrTextureAdjustColor(emblem, tint->brightness + 0.6f, tint->contrast, tint->hue,
                                 tint->saturation, tint->value);
    }
    const HHandle textures[2] = {base, emblem};
    const uint32_t ops[2] = {0, 7}, stages[2] = {0, 2066}, transforms[2] = {0, 0};
    // The layer count follows the emblem, so the null second entry is not counted when there is
    // none.
    HGrMaterial m = GrMatCreate(emblem ? 2 : 1, textures, ops, stages, nullptr, transforms, 992, 0);
    HandleClose(base);
    if (emblem) HandleClose(emblem);
    return m;
}

// The order of the tests is the priority: checked beats pressed, and pressed beats hover. A
// checked button under the mouse gives 1; a pressed one with noPress and the mouse over it gives
// 3.
uint32_t PtObserveButtonFrameCell(bool checked, bool pressed, bool over, bool noPress) {
    if (checked) return 1;
    if (!noPress && pressed) return 2;
    return over ? 3 : 0;
}

namespace {

// Draws only the layers named in the mask: bit 0 for the face, bit 1 for the frame around a team
// button, bit 8 for the hover glow.
void pObPaint(FrameId frame, const FramePaintInfo* info) {
    const ObButtonLists& l = pObLists();
    const bool popOut = FrTestStyle(frame, kObPartyPopOutStyle) != 0;
    // The pop-out button never counts as checked, so it does not grow.
    const bool checked = !popOut && CtlQuery66(frame) != 0;
    const bool pressed = CtlQuery67(frame) != 0;
    const bool over = FrIsMouseOver(frame) != 0;
    // A checked team button is drawn 4 units larger on every side.
    const float grow = checked ? 4.0f : 0.0f;
    // The rectangles run from low to high corner, hence minus on the first pair and plus on the
    // second: 0 to 32 becomes -4 to 36.
    const float content[4] = {info->clientRect[0] - grow, info->clientRect[1] - grow,
                              info->clientRect[2] + grow, info->clientRect[3] + grow};
    const float outer[4] = {info->frameRect[0] - grow, info->frameRect[1] - grow,
                            info->frameRect[2] + grow, info->frameRect[3] + grow};
    const uint32_t mask = info->layerMask;
    if (mask & 1u) {
        if (popOut) {
            if (l[kObListFrames])
                FrContentAddImage(frame, content, l[kObListFrames], pressed ? 5 : 4, 0, nullptr);
        } else {
            const auto it = pObMaterials().find(frame);
            // The entry can hold null when the material could not be made; the face is then left
            // out and the frame is still drawn.
            if (it != pObMaterials().end() && it->second) {
                const float uvSize[2] = {1, 1}, uvOrigin[2] = {0, 0};
                HFrModel quad = 0;
                FrContentAddQuad(frame, content, it->second, uvSize, uvOrigin, 0, &quad);
                if (quad) {
                    // The emblem stands upright on the button: texture a quarter turn.
                    GrTransPush(GR_STACK_TEXTURE);
                    GrTransIdentity(GR_STACK_TEXTURE);
                    const float r0[4] = {0, -1, 0, 0}, r1[4] = {1, 0, 0, 0}, r2[4] = {0, 0, 1, 0};
                    GrTransMultiply(GR_STACK_TEXTURE, r0, r1, r2);
                    // The quad takes its texture transform while the rotation is on the stack; the
                    // pop after it keeps the rotation from reaching later drawing.
                    GrModelSetTexTransform(quad, 0);
                    GrTransPop(GR_STACK_TEXTURE, 1);
                    HandleClose(quad);
                }
            }
        }
    }
    if (!popOut && (mask & 2u) && l[kObListFrames]) {
        const uint32_t cell = PtObserveButtonFrameCell(
            checked, pressed, over, FrTestStyle(frame, kObPartyNoPressStyle) != 0);
        FrContentAddImage(frame, outer, l[kObListFrames], cell, 1, nullptr);
    }
    if ((mask & (1u << 8)) && over && l[kObListGlow])
        FrContentAddImage(frame, content, l[kObListGlow], 0, 8, nullptr);
}

}  // namespace

uint32_t PtObserveButton(FrameMsg* msg, FrWord w, FrWord l) {
    switch (msg->msgId) {
        case FR_MSG_PAINT_RECT:
            return 0;
        case FR_MSG_CLASS_QUERY:
            // Makes this a subclass of the standard button; messages that leave the switch below
            // go on through FrDefProc.
            if (const auto* q = reinterpret_cast<const FrameClassInfo*>(w)) *q->baseProc = UiCtlBtn;
            return 0;
        case FR_MSG_CLASS_START:
            // Loaded once for the class and released at class stop, so the single buttons never
            // free these images.
            pObLists().Take({{2, 7, 18, {32, 32}, {128, 64}, kObPartyFramesFile, 6},
                             {21, 14, 0x100000, {32, 32}, {32, 32}, kObPartyGlowFile, 1}},
                            "PtObserveButton: images loaded twice");
            return 0;
        case FR_MSG_CLASS_STOP:
            pObLists().Release();
            return 0;
        case FR_MSG_DESTROY:
            pObDropMaterial(msg->frameId);
            // Breaks instead of returning, so the base classes still see the destroy message.
            break;
        case PT_OBSERVE_SET_TEAM: {
            const uint32_t team = static_cast<uint32_t>(w);
            FrSetUserData(msg->frameId, team);
            HGrMaterial m = nullptr;
            // Without a graphics device the material stays null, and pObPaint skips the face.
            if (GrDevExists())
                m = PtObserveButtonMaterial(MsCliTeamGetColor(team), MsCliTeamGetGuildCape(team));
            // The old material has to be closed before the assignment, which would overwrite its
            // handle and leak it.
            pObDropMaterial(msg->frameId);
            pObMaterials()[msg->frameId] = m;
            FrInvalidate(msg->frameId);
            return 0;
        }
        case FR_MSG_PAINT:
            if (const auto* info = reinterpret_cast<const FramePaintInfo*>(w))
                pObPaint(msg->frameId, info);
            // Ends here, so the base button does not paint over the result.
            return 0;
        case FR_MSG_GET_MARGINS: {
            // Team buttons keep 2 units inside their frame, pressed or checked
            // ones sit a unit lower.
            if (FrTestStyle(msg->frameId, kObPartyPopOutStyle)) return 0;
            auto* m = reinterpret_cast<FrameRect*>(l);
            if (!m) return 0;
            // The rectangle order is left, bottom, right, top. Bottom and top add up to 4 in both
            // states, so in a button 32 high the content keeps its 28 units and only moves.
            const bool down = CtlQuery67(msg->frameId) != 0 || CtlQuery66(msg->frameId) != 0;
            *m = FrameRect{2, down ? 1.0f : 2.0f, 2, down ? 3.0f : 2.0f};
            return 0;
        }
        case FR_MSG_MOUSE_OVER:
            // The frame cell and the glow both depend on hover, so they need a repaint when it
            // changes.
            FrInvalidate(msg->frameId);
            break;
        case FR_MSG_MEASURE:
            // Both kinds of button ask for 32 by 32, whatever space is offered.
            if (const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w))
                if (m->size) m->size[0] = m->size[1] = 32;
            return 0;
    }
    return FrDefProc(msg, w, l);
}
