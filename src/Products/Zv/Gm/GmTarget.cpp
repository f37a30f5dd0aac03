// The target panel and its close button.
#include "Products/Zv/Gm/GmTarget.h"
#include "Products/Zv/Gm/GmAgentStatus.h"

#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrImageList.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/frame/Margins.h"
#include "Products/Zv/Av/AvApi.h"
#include "Products/Zv/Av/AvSelect.h"
#include "Products/Zv/Av/AvStatus.h"
#include "Products/Zv/Ui/Controls/UiArt.h"
#include "Products/Zv/Ui/Controls/UiCtlSkin.h"
#include "client/game/CharCliAgent.h"
#include "client/game/ConstChar.h"
#include "client/game/MsCli.h"
#include "Engine/Agent/Agent.h"
#include "Engine/frame/FrFrame.h"

namespace {

constexpr uint32_t kCloseImageFile = 293019;
constexpr uint32_t kTypeCharacter = 219;

// The close button's three states, 16 x 16 cells on a 16 x 64 texture.
constexpr UiArtListFile kCloseImageFiles[1] = {{0, 7, 18, {16, 16}, {16, 64}, kCloseImageFile, 3}};
// Shared by all close buttons: the class start takes it and the class stop releases it, not the
// single button.
UiArtListSet<1>& pCloseImageSet() {
    static UiArtListSet<1> l;
    return l;
}
HFrameImageList pCloseImages() { return pCloseImageSet()[0]; }

// Brings the three children in line with the given target and selection. They show only when both
// are non-zero, so a target without a selection keeps the panel's children hidden. A child that
// does not exist is skipped.
void pUpdate(FrameId f, uint32_t target, uint32_t selection) {
    const bool shown = target != 0 && selection != 0;
    const FrameId status = FrGetChild(f, GM_TARGET_STATUS);
    const FrameId backdrop = FrGetChild(f, GM_TARGET_BACKDROP);
    const FrameId close = FrGetChild(f, GM_TARGET_CLOSE);
    // Sent even when the panel is about to hide, so the status line also learns of a target of 0.
    if (status) FrSendMsg(status, 64, target, 0);
    if (shown && status) {
        // Has to be asked before the FrShow loop below, since that would make a newly appearing
        // status look as if it had been visible already. A status already on screen fades from
        // 0.65 when updated; a new one starts at full alpha.
        if (!FrIsShown(status))
            FrFadeAlpha(status, 0, 1.0f, 1.0f, 0.0f);
        else
            FrFadeAlpha(status, 0, 0.65f, 1.0f, 0.25f);
    }
    if (shown && backdrop) {
        // Worked out anew at each update and passed by address, so the backdrop must read it
        // during the message.
        uint32_t colour = GmAgentSelectionColour(target);
        FrSendMsg(backdrop, 0x7FFFFFFF, reinterpret_cast<FrWord>(&colour), 0);
    }
    for (FrameId c : {status, backdrop, close})
        if (c) FrShow(c, shown ? 1u : 0u);
}

}  // namespace

uint32_t GmAgentSelectionColour(uint32_t agentId) {
    // The order matters: the agent is checked for validity before its type is asked. A result of 0
    // has zero alpha, and so is transparent.
    if (MsCliGetInstanceType() == 0 || !agentId || !AvIsAgentValid(agentId) ||
        AvGetType(agentId) != kTypeCharacter)
        return 0;
    const uint32_t allegiance = CharCliAgentGetAllegiance(agentId);
    // On maps with this flag only characters of allegiance 3 keep a colour; on other maps this
    // test excludes no one.
    if ((MsCliGetMapFlags() & 0x20000) && allegiance != 3) return 0;
    // A second exclusion on a separately fetched allegiance; a character has to pass both tests.
    if (ConstAllegianceCodeExcluded(AgAgentGetAllegiance(agentId))) return 0;
    // The character's display colour at half opacity.
    uint32_t colour = 0xFFFFFFFFu;
    // Only the colour part of the result is kept and the alpha is replaced: 0xFF3366CC becomes
    // 0x803366CC.
    AvGetAgentColor(&colour, agentId, 0);
    return (colour & 0x00FFFFFFu) | 0x80000000u;
}

uint32_t GmAgentSelection(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CREATE: {
            FrSetMouseFlags(f, 0, ~0u);
            FrCreate(f, 33024, GM_TARGET_STATUS, GmAgentStatus, 0, nullptr);
            const FrameId backdrop =
                FrCreate(f, FRAME_STYLE_FILL_PARENT, GM_TARGET_BACKDROP, UiCtlTip, 0, nullptr);
            // The backdrop fills the panel, so it goes to the back and the close button to the
            // front, leaving the status line between them.
            FrSetZOrder(backdrop, -1);
            const FrameId close = FrCreate(f, FRAME_STYLE_RELAYOUT_PARENT, GM_TARGET_CLOSE,
                                           GmAgentSelectionClose, 0, nullptr);
            FrSetZOrder(close, 1);
            // Needs the children above, which pUpdate finds by id. It also gives the panel its
            // first state, as the subscription only brings later changes.
            pUpdate(f, AvGetTarget(), AvGetSelection());
            FrSubscribe(f, AV_EVENT_SELECTION);
            return 0;
        }
        case FR_MSG_GET_MARGINS:
            if (!l) return 0;
            *reinterpret_cast<FrameRect*>(l) = FrameRect{0, 1, 0, 2};
            return 0;
        case FR_MSG_CHILD_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // Only the selection is cleared here; the children are brought up to date where
            // AV_EVENT_SELECTION is handled.
            if (n && n->childId == GM_TARGET_CLOSE && n->code == FR_NOTIFY_ACTIVATED)
                AvSetSelection(0);
            return 0;
        }
        case FR_MSG_LAYOUT: {
            const auto* m = reinterpret_cast<const FrameLayoutMsg*>(w);
            if (!m) return 0;
            // Insets the client area by 7 at the sides and 9 above and below: 200 x 40 leaves {7,
            // 9, 193, 31}. Both MarginsPlace calls work on this same rectangle, so the close
            // button has its turn before the status line.
            FrameRect r{7, 9, m->clientWidth - 7, m->clientHeight - 9};
            if (const FrameId c = FrGetChild(f, GM_TARGET_CLOSE)) MarginsPlace(c, 138, &r, nullptr);
            if (const FrameId c = FrGetChild(f, GM_TARGET_STATUS)) MarginsPlace(c, 96, &r, nullptr);
            // The backdrop ignores the insets and covers the whole client area.
            if (const FrameId c = FrGetChild(f, GM_TARGET_BACKDROP))
                FrSetPosition(c, FrPoint{0, 0}, FrSize{m->clientWidth, m->clientHeight});
            return 0;
        }
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (m && m->size) {
                m->size[0] = m->maxWidth;
                // Takes the full width and a fifth of it as height, limited by the height on
                // offer: 200 x 100 gives 200 x 40, and 200 x 30 stays 200 x 30.
                m->size[1] = m->maxHeight < 0.2f * m->maxWidth ? m->maxHeight : 0.2f * m->maxWidth;
            }
            return 0;
        }
        case AV_EVENT_SELECTION: {
            // The event carries the target and the selection as they now are.
            const auto* e = reinterpret_cast<const AvSelectEvent*>(w);
            if (e)
                pUpdate(f, e->target, e->selection);
            else
                pUpdate(f, AvGetTarget(), AvGetSelection());
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}

uint32_t GmAgentSelectionClose(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId f = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY:
            if (const auto* q = reinterpret_cast<const FrameClassInfo*>(w))
                if (q->baseProc) *q->baseProc = CtlBtnProc;
            return 0;
        case FR_MSG_CLASS_START:
            // An empty image slot is logged and not fatal: the paint code checks the list and then
            // draws no picture.
            if (pCloseImageSet().Take(kCloseImageFiles) && !pCloseImages())
                LogPrintfA(kLogError, "GmTarget: close button images (file %u) missing",
                           kCloseImageFile);
            return 0;
        case FR_MSG_CLASS_STOP:
            pCloseImageSet().Release();
            return 0;
        case FR_MSG_PAINT: {
            const auto* p = reinterpret_cast<const FramePaintInfo*>(w);
            if (p && (p->layerMask & 1u) && pCloseImages()) {
                // The CtlQuery67 state wins over hovering, so cell 2 shows whether or not the
                // mouse is over the button.
                const uint32_t cell = CtlQuery67(f) ? 2 : (FrIsMouseOver(f) ? 1 : 0);
                FrContentAddImage(f, p->frameRect, pCloseImages(), cell, 0, nullptr);
            }
            return 0;
        }
        case FR_MSG_GET_MARGINS:
            if (l) *reinterpret_cast<FrameRect*>(l) = FrameRect{0, 0, 0, 0};
            return 0;
        case FR_MSG_MEASURE: {
            const auto* m = reinterpret_cast<const FrameMeasureMsg*>(w);
            if (m && m->size) {
                // One cell of the image, whatever space is offered.
                m->size[0] = 16;
                m->size[1] = 16;
            }
            return 0;
        }
        default:
            return FrDefProc(msg, w, l);
    }
}
