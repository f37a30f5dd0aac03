#pragma once
// What the root frame was asked to open: a frame subscribed to the UI's
// address broadcast keeps every address it hears.

#include <string>
#include <vector>

#include "Engine/frame/FrMsg.h"
#include "Products/Zv/Ui/UiStart.h"

inline std::vector<std::string>& Opened() {
    static std::vector<std::string> urls;
    return urls;
}

inline uint32_t UrlListener(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == UI_EVENT_URL_OPEN) Opened().push_back(reinterpret_cast<const char*>(w));
    return FrDefProc(msg, w, l);
}
