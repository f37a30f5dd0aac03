/*
 * Adds a link number to the text button class: the instance word holds the number, and the caption
 * and the page opened by a click are both looked up from it in one table. The number is asserted
 * to be in range in the class query, on a click and on a change. The caption is sent as a message
 * to the button, so at creation it waits for the created message.
 */
#include "Products/Zv/Ui/UiCtlUrl.h"

#include "Base/rtl/EdAssert.h"
#include "Engine/Controls/CtlTextBtn.h"
#include "Engine/frame/TextApi.h"
#include "Products/Zv/Ui/UiStart.h"

namespace {

// Indexed by link number, so the order of the rows is part of the interface: link 11 is {4, 12},
// page 4 under text 12.
constexpr UiCtlUrlRow kRows[UI_CTL_URL_COUNT] = {
    {26, 40153}, {27, 13},    {28, 14},    {29, 16},    {30, 15},    {31, 40153}, {32, 13},
    {33, 89069}, {34, 16},    {35, 15},    {36, 15},    {4, 12},     {8, 31412},  {17, 59044},
    {40, 87515}, {41, 87516}, {42, 87517}, {43, 87518}, {44, 87519}, {45, 87520}, {46, 87521},
    {47, 87522}, {48, 87523}, {49, 87524}, {50, 87524}, {51, 87523},
};

void pSetCaption(FrameId frame, uint32_t link) {
    CtlTextBtnMsg73(frame, TextEncodeId(kRows[link].textId));
}

}  // namespace

const UiCtlUrlRow& UiCtlUrlGetRow(uint32_t link) {
    ASSERTMSG(link < UI_CTL_URL_COUNT, "UiCtlUrl: link number");
    return kRows[link];
}

uint32_t UiCtlUrl(FrameMsg* msg, FrWord w, FrWord l) {
    const FrameId frame = msg->frameId;
    switch (msg->msgId) {
        case FR_MSG_CLASS_QUERY: {
            auto* q = reinterpret_cast<FrameClassInfo*>(w);
            ASSERTMSG(static_cast<uint32_t>(q->createParam) < UI_CTL_URL_COUNT,
                      "UiCtlUrl: link number");
            *q->baseProc = CtlTextBtnProc;
            // The caption is set once the link text control exists (below):
            // an encoded text handed over here would live in a shared buffer.
            *q->baseCreateParam = 0;
            return 0;
        }
        case FR_MSG_CREATE:
            *msg->instance = w ? static_cast<uintptr_t>(*reinterpret_cast<const FrWord*>(w)) : 0;
            return 0;
        case FR_MSG_CREATED:
            pSetCaption(frame, static_cast<uint32_t>(*msg->instance));
            break;
        case FR_MSG_NOTIFY: {
            const auto* n = reinterpret_cast<const FrameNotify*>(w);
            // The click comes from the button base of this same frame, so a notification from
            // another frame opens nothing. Either way the message goes on to the default handling.
            if (n && n->frame == frame && n->code == CTLTEXTBTN_NOTIFY_CLICKED) {
                const uint32_t link = static_cast<uint32_t>(*msg->instance);
                ASSERTMSG(link < UI_CTL_URL_COUNT, "UiCtlUrl: stored link number");
                UiUrlOpen(kRows[link].page);
            }
            break;
        }
        case UI_CTL_URL_SET: {
            const uint32_t link = static_cast<uint32_t>(w);
            ASSERTMSG(link < UI_CTL_URL_COUNT, "UiCtlUrl: link number");
            *msg->instance = link;
            pSetCaption(frame, link);
            return 0;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}
