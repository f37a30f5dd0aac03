// The guild registrar pane and its name entry panel.
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Gm/GmGold.h"
#include "Products/Zv/Ui/Controls/UiCtlInstance.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "Products/Zv/Ui/UiError.h"
#include "Products/Zv/Ui/UiNameCreator.h"
#include "Products/Zv/Vn/VnFrame.h"
#include "Products/Zv/Vn/VnGuild.h"
#include "Products/Zv/Vn/VnGuildPane.h"
#include "Products/Zv/Vn/VnRules.h"
#include "client/game/ChCliApi.h"
#include "client/game/CharCliTrade.h"
#include "client/game/GuCli.h"
#include "client/game/ItCli.h"

namespace {

// Shows one of two forms: the guild's name for a member, or name and tag entry with a price for a
// player without a guild. The entry panel forwards changes of its two fields, and the pane then
// asks it for validity and sets the register button. Register reads both texts and sends the
// request; the vendor answer closes the window or shows an error. Leaving the guild while the
// member form is open replaces it with the registration form.
constexpr uint32_t kVnRegTextGuild = 1032, kVnRegTextRegister = 35, kVnRegTextLeave = 967;
constexpr uint32_t kVnRegTextName = 1025, kVnRegTextTag = 1026, kVnRegLabelFont = 7;
// The name taken code marks the one failure whose text needs the typed guild name as a parameter.
constexpr uint32_t kVnRegLabelColour = 0xFFFFEAB8, kVnRegNameTakenCode = 14;
// Both codes are 6, so the child id has to tell a click from an edit.
constexpr uint32_t kVnRegNotifyClicked = 6, kVnRegNotifyChanged = 6;
constexpr float kVnRegButtonWidth = 100;
// The registration form's events. The member form subscribes to GU_EVENT_LEFT alone, which is also
// in this list.
constexpr uint32_t kVnRegEvents[] = {GU_EVENT_JOINED, GU_EVENT_LEFT, CH_EVENT_VENDOR_FAILED,
                                     CH_EVENT_VENDOR_DONE, ITEM_EVENT_GOLD_CARRIED};

FrameId pVnRegText(FrameId parent, uint32_t style, uint32_t child, EncodedText text) {
    return FrCreate(parent, style, child, CtlTextProc, reinterpret_cast<FrWord>(text), nullptr);
}

FrameId pVnRegButton(FrameId parent, uint32_t child, uint32_t text) {
    const FrameId b = FrCreate(parent, 0x8100, child, UiCtlBtn, 0, nullptr);
    CtlBtnSetText(b, TextEncodeId(text));
    return b;
}

// Holds no data of its own: texts and validity live in the two name fields and are queried when
// needed.
class CVnGuildRegisterEntry final : public UiCtlInstance {
public:
    void OnCreate(FrWord) override {
        for (uint32_t child : {VN_REG_ENTRY_NAME_LABEL, VN_REG_ENTRY_TAG_LABEL}) {
            const FrameId t = pVnRegText(
                frameId, 0, child,
                TextEncodeId(child == VN_REG_ENTRY_NAME_LABEL ? kVnRegTextName : kVnRegTextTag));
            FrSetFont(t, kVnRegLabelFont);
            FrSendMsg(t, CTLTEXT_SETCOLOR, reinterpret_cast<FrWord>(&kVnRegLabelColour), 0);
        }
        const FrameId name =
            FrCreate(frameId, 0, VN_REG_ENTRY_NAME, UiNameCreator, UI_NAME_GUILD, nullptr);
        FrCreate(frameId, 0, VN_REG_ENTRY_TAG, UiNameCreator, UI_NAME_TAG, nullptr);
        // Focus goes to the edit box inside the name field, since the field itself is a composite
        // frame.
        FrSetFocus(FrGetChild(name, UI_NAMECR_CHILD_EDIT));
    }

    // Both fields must be valid. The flag starts at 0 for each, so a field that gives no answer
    // counts as invalid.
    bool Valid() const {
        for (uint32_t child : {VN_REG_ENTRY_NAME, VN_REG_ENTRY_TAG}) {
            uint32_t valid = 0;
            FrSendMsg(FrGetChild(frameId, child), UI_NAMECR_MSG_GET_VALID, 0,
                      reinterpret_cast<FrWord>(&valid));
            if (!valid) return false;
        }
        return true;
    }

    // size counts characters including the terminator and must not be 0, as size - 1 would wrap.
    // The first unit is cleared so that an unanswered message yields an empty text, and the last
    // is cleared so that the result always ends: a tag buffer of 5 holds at most 4 characters.
    void Read(uint32_t child, uint32_t size, char16_t* buffer) const {
        ASSERTMSG(buffer && size, "VnGuildRegisterEntry: no buffer for the text");
        buffer[0] = 0;
        FrSendMsg(FrGetChild(frameId, child), UI_NAMECR_MSG_GET_NAME, size,
                  reinterpret_cast<FrWord>(buffer));
        buffer[size - 1] = 0;
    }

    // Merges edits of either field into one notification without details; the pane asks for the
    // validity itself.
    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if ((n->childId == VN_REG_ENTRY_NAME || n->childId == VN_REG_ENTRY_TAG) &&
            n->code == kVnRegNotifyChanged)
            FrNotifyParent(frameId, kVnRegNotifyChanged, 0, 0);
    }

    // Label, half a line, name; a line; label, half a line, tag; from the top.
    float Stack(float width, float top, bool place) const {
        const float line = FrGetFontHeight(frameId);
        const uint32_t order[] = {VN_REG_ENTRY_NAME_LABEL, VN_REG_ENTRY_NAME,
                                  VN_REG_ENTRY_TAG_LABEL, VN_REG_ENTRY_TAG};
        // Each gap follows its child, and the 0 keeps empty space from being added below the tag.
        // With a line of 12, labels of 10 and fields of 20 the height is 10+6+20+12+10+6+20 = 84.
        const float gaps[] = {line / 2, line, line / 2, 0};
        float y = top;
        for (uint32_t i = 0; i < 4; ++i) {
            const FrameId c = FrGetChild(frameId, order[i]);
            const float h = FrMeasure(c, FrSize{width, 0}).height;
            if (place) FrSetPosition(c, FrPoint{0, y - h}, FrSize{width, h});
            y -= h + gaps[i];
        }
        return top - y;
    }
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        if (m) Stack(m->clientWidth, m->clientHeight, true);
    }
    void OnMeasure(FrWord w) override {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        if (!m || !m->size) return;
        m->size[0] = m->maxWidth;
        // Runs the layout's walk from 0 without moving anything, which keeps the measured height
        // equal to the one used for placing.
        m->size[1] = Stack(m->maxWidth, 0, false);
    }
};

// The pane. form says which set of children exists; code that can run in either form checks a
// child for existence before using it.
class CVnGuildRegister final : public UiCtlInstance {
public:
    // Taken from the offer, and used alike for the gold display, the button test and the request.
    uint32_t price = 0;
    bool pending = false;
    // 0 while no form is built, 1 for the member form, 2 for registration.
    uint32_t form = 0;

    void OnCreate(FrWord arg) override {
        const auto* record = *reinterpret_cast<const VnOpenRecord* const*>(arg);
        ASSERTMSG(record && record->kind == VN_KIND_GUILD_REGISTER,
                  "VnGuildRegister: not a registrar offer");
        // Stored before either form is built, because the registration form shows and tests it at
        // once.
        price = record->word;
        if (GuCliGetOwnGuildId())
            BuildMember();
        else
            BuildRegistration();
    }

    // Has no register button, entry or gold. The subscription is what lets Left swap the form when
    // the player leaves the guild.
    void BuildMember() {
        form = 1;
        const char16_t* name = GuCliGetGuildName(GuCliGetOwnGuildId());
        pVnRegText(
            frameId, 0x100, VN_REG_TXT_GUILD,
            TextEncodeFmt(kVnRegTextGuild, TEXT_PARAM_STR1, name ? name : u"", TEXT_PARAM_END));
        pVnRegButton(frameId, VN_REG_BTN_LEAVE, kVnRegTextLeave);
        FrSubscribe(frameId, GU_EVENT_LEFT);
    }

    // Expects an empty pane: the child ids, such as the leave button's, are shared with the member
    // form, so that form must be torn down first.
    void BuildRegistration() {
        ASSERTMSG(form == 0, "VnGuildRegister: the registration form over another");
        form = 2;
        for (uint32_t e : kVnRegEvents) FrSubscribe(frameId, e);
        pVnRegButton(frameId, VN_REG_BTN_REGISTER, kVnRegTextRegister);
        pVnRegButton(frameId, VN_REG_BTN_LEAVE, kVnRegTextLeave);
        FrCreate(frameId, 0x8100, VN_REG_ENTRY, VnGuildRegisterEntry, 0, nullptr);
        const FrameId gold = FrCreate(frameId, 0x8100, VN_REG_GOLD, GmGold, 0, nullptr);
        FrSendMsg(gold, GM_GOLD_MSG_SET, price, 0);
        // Needs the entry panel to exist, because the button's state depends on the panel's
        // validity.
        Update();
    }

    // Starts from 0, so a missing reply leaves the button disabled.
    bool EntryValid() const {
        uint32_t valid = 0;
        FrSendMsg(FrGetChild(frameId, VN_REG_ENTRY), VN_REG_ENTRY_GET_VALID, 0,
                  reinterpret_cast<FrWord>(&valid));
        return valid != 0;
    }

    // Runs after edits, gold changes and failed requests. In the member form there is no button
    // and it does nothing.
    void Update() {
        if (const FrameId b = FrGetChild(frameId, VN_REG_BTN_REGISTER))
            FrEnable(b, VnGuildRegisterEnabled(GuCliGetOwnGuildId() != 0, price,
                                               ItCliGetGoldCharacter(), EntryValid())
                            ? 1
                            : 0);
    }

    // msg selects the name or the tag; the panel ends the text within size characters.
    void Read(uint32_t msg, uint32_t size, char16_t* buffer) const {
        FrSendMsg(FrGetChild(frameId, VN_REG_ENTRY), msg, size, reinterpret_cast<FrWord>(buffer));
    }

    void Register() {
        const FrameId button = FrGetChild(frameId, VN_REG_BTN_REGISTER);
        // A disabled button ends the call, so the conditions tested in Update also hold back a
        // click notification.
        if (!button || (FrGetState(button) & FRAME_STATE_DISABLED)) return;
        // Disabled at once; further clicks stop at the test above until Update enables the button
        // again.
        FrEnable(button, 0);
        char16_t name[VN_REG_NAME_CHARS], tag[VN_REG_TAG_CHARS];
        Read(VN_REG_ENTRY_GET_NAME, VN_REG_NAME_CHARS, name);
        Read(VN_REG_ENTRY_GET_TAG, VN_REG_TAG_CHARS, tag);
        CharCliGuildCreate(price, name, tag);
        pending = true;
    }

    // Ignores results of other kinds and any that arrive without a pending request. Success closes
    // the window and returns early; a failure puts the button back to what the current entry and
    // gold allow, then shows the reason.
    void Answer(uint32_t event, const uintptr_t* r) {
        if (!r || !pending || r[0] != VN_KIND_GUILD_REGISTER) return;
        pending = false;
        if (event == CH_EVENT_VENDOR_DONE) {
            FrNotifyParent(frameId, VN_NOTIFY_CLOSE, 0, 0);
            return;
        }
        Update();
        const uint32_t code = static_cast<uint32_t>(r[1]);
        const uint32_t text = VnItemResultText(VN_KIND_GUILD_REGISTER, code);
        EncodedText t = TextEncodeId(text);
        char16_t name[VN_REG_NAME_CHARS];
        if (code == kVnRegNameTakenCode) {
            // The buffers used by Register are gone by now, so the name is read from the entry
            // again.
            Read(VN_REG_ENTRY_GET_NAME, VN_REG_NAME_CHARS, name);
            t = TextEncodeFmt(text, TEXT_PARAM_STR1, name, TEXT_PARAM_END);
        }
        // Repeated failures reuse the same child id, so the earlier box has to go first.
        if (const FrameId old = FrGetChild(frameId, VN_REG_MSG_BOX)) FrDestroy(old);
        UiErrorMsgBoxCreate(frameId, VN_REG_MSG_BOX, t, 0, 0);
    }

    // From the member form the path is 1, 0, 2: children removed, form cleared, registration
    // built. If the registration form is already there it is kept with its typed text and only the
    // size is updated.
    void Left() {
        if (form == 1) {
            FrDestroyChildren(frameId);
            // BuildRegistration subscribes to this event again as part of its list; dropping it
            // here avoids a second subscription.
            FrUnsubscribe(frameId, GU_EVENT_LEFT);
            // Must be 0 before BuildRegistration, which asserts it.
            form = 0;
        }
        if (form != 2) BuildRegistration();
        FrUpdateSize(frameId);
    }

    void OnChildNotify(FrWord w) override {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->childId == VN_REG_ENTRY && n->code == kVnRegNotifyChanged) Update();
        // An edit in the entry panel passes this test too, as its code is also 6, but its child id
        // matches neither button below.
        if (n->code != kVnRegNotifyClicked) return;
        if (n->childId == VN_REG_BTN_REGISTER) Register();
        if (n->childId == VN_REG_BTN_LEAVE) FrNotifyParent(frameId, VN_NOTIFY_CLOSE, 0, 0);
    }

    // The guild's name at the top; leave and register at the bottom right;
    // the gold above them at the right; the entry panel fills the rest.
    void OnLayout(FrWord w) override {
        const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
        // Without an area there is nothing to divide, so the children keep their places.
        if (!m || m->clientWidth == 0 || m->clientHeight == 0) return;
        // top and bottom close in on each other as the rows are placed; what lies between them at
        // the end belongs to the entry panel, which therefore comes last.
        float top = m->clientHeight, bottom = 0, right = m->clientWidth;
        if (const FrameId t = FrGetChild(frameId, VN_REG_TXT_GUILD)) {
            const float h = FrMeasure(t, FrSize{m->clientWidth, 0}).height;
            FrSetPosition(t, FrPoint{0, top - h}, FrSize{m->clientWidth, h});
            top -= h;
        }
        float tallest = 0;
        // Leave is placed first and keeps the right corner in both forms. In a width of 400, two
        // buttons measured at 80 are widened to 100 and start at 300 and 200.
        for (uint32_t child : {VN_REG_BTN_LEAVE, VN_REG_BTN_REGISTER}) {
            const FrameId b = FrGetChild(frameId, child);
            if (!b) continue;
            FrSize s = FrMeasure(b, FrSize{m->clientWidth, 0});
            if (s.width < kVnRegButtonWidth) s.width = kVnRegButtonWidth;
            right -= s.width;
            FrSetPosition(b, FrPoint{right, bottom}, s);
            if (s.height > tallest) tallest = s.height;
        }
        bottom += tallest;
        if (const FrameId g = FrGetChild(frameId, VN_REG_GOLD)) {
            const FrSize s = FrMeasure(g, FrSize{m->clientWidth, 0});
            FrSetPosition(g, FrPoint{m->clientWidth - s.width, bottom}, s);
            bottom += s.height;
        }
        // In a height of 300, with buttons of 24 and gold of 20, the panel starts at 44 and gets
        // 256. If the rows already meet or overlap, its height becomes 0 and not negative.
        if (const FrameId e = FrGetChild(frameId, VN_REG_ENTRY))
            FrSetPosition(e, FrPoint{0, bottom},
                          FrSize{m->clientWidth, top > bottom ? top - bottom : 0});
    }
};

}  // namespace

uint32_t VnGuildRegisterEntry(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->instance && *msg->instance) {
        auto* self = UiCtlInstanceGet<CVnGuildRegisterEntry>(msg);
        switch (msg->msgId) {
            case VN_REG_ENTRY_GET_NAME:
            case VN_REG_ENTRY_GET_TAG:
                // One path serves both texts: word 1 is the buffer's size in characters and word 2
                // the buffer.
                self->Read(
                    msg->msgId == VN_REG_ENTRY_GET_NAME ? VN_REG_ENTRY_NAME : VN_REG_ENTRY_TAG,
                    static_cast<uint32_t>(w), reinterpret_cast<char16_t*>(l));
                return 0;
            case VN_REG_ENTRY_GET_VALID:
                // Validity is worked out on each request, so the answer reflects the fields as
                // they are now.
                if (l) *reinterpret_cast<uint32_t*>(l) = self->Valid() ? 1 : 0;
                return 0;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnGuildRegisterEntry>(msg, w, l);
}

// Handles events only after the instance exists and passes the rest to the shared procedure.
uint32_t VnGuildRegister(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->instance && *msg->instance) {
        auto* self = UiCtlInstanceGet<CVnGuildRegister>(msg);
        switch (msg->msgId) {
            case CH_EVENT_VENDOR_FAILED:
            case CH_EVENT_VENDOR_DONE:
                self->Answer(msg->msgId, reinterpret_cast<const uintptr_t*>(w));
                return 0;
            case GU_EVENT_JOINED:
                // Joining a guild by any route closes the window, with or without a pending
                // request.
                FrNotifyParent(msg->frameId, VN_NOTIFY_CLOSE, 0, 0);
                return 0;
            case GU_EVENT_LEFT:
                self->Left();
                return 0;
            case ITEM_EVENT_GOLD_CARRIED:
                // The price may have come within reach or moved out of it, so the button is tested
                // again.
                self->Update();
                return 0;
            case VN_REG_GET_FORM:
                return self->form;
            default:
                break;
        }
    }
    return UiCtlInstanceProc<CVnGuildRegister>(msg, w, l);
}
