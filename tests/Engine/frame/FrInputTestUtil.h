#pragma once
// Input routing tests: boxes placed on an 800 x 600 screen whose procedure
// records the mouse, key and focus messages they receive, and platform mouse
// events given in frame units.

#include <cstdint>
#include <string>

#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrMouse.h"
#include "FrTestUtil.h"

// "<frame>:<msg>" plus what the record says:
//   28/36/38/39  "b<button>o<over>h<buttons>@x,y"      37 "d<x>,<y>"
//   29/33/25     "=<wparam>"                            30/31 "r<result>"
//   32/34        "k<kind>"                              24/26 "a<action>r<repeat>m<mods>"
//   3            "c<character>r<repeat>"                41 (code 5) "n5"
inline uint32_t InputProc(FrameMsg* msg, FrWord w, FrWord l) {
    std::string id = std::to_string(msg->frameId) + ":" + std::to_string(msg->msgId);
    auto num = [](float f) {
        std::string s = std::to_string(f);
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
        return s;
    };
    switch (msg->msgId) {
        case FR_MSG_MOUSE_DOWN:
        case FR_MSG_MOUSE_MOVE:
        case FR_MSG_MOUSE_UP:
        case FR_MSG_MOUSE_WHEEL: {
            auto* m = reinterpret_cast<FrameMouseMsg*>(w);
            FrTrace().push_back(id + ":b" + std::to_string(static_cast<int32_t>(m->button)) + "o" +
                                std::to_string(m->over) + "h" + std::to_string(m->buttons) + "@" +
                                num(m->x) + "," + num(m->y));
            break;
        }
        case FR_MSG_MOUSE_DELTA: {
            auto* m = reinterpret_cast<FrameMouseMsg*>(w);
            FrTrace().push_back(id + ":d" + num(m->x) + "," + num(m->y));
            break;
        }
        case FR_MSG_MOUSE_OVER:
        case FR_MSG_DRAG_OVER:
        case FR_MSG_FOCUS:
            FrTrace().push_back(id + ":=" + std::to_string(w));
            break;
        case FR_MSG_DRAG_END:
        case FR_MSG_DRAG_MOVE: {
            auto* d = reinterpret_cast<FrameDragMsg*>(w);
            FrTrace().push_back(id + ":r" + std::to_string(d->result));
            break;
        }
        case FR_MSG_DROP:
        case FR_MSG_DRAG_QUERY: {
            auto* d = reinterpret_cast<FrameDragMsg*>(w);
            // A target accepts when its user word says so.
            if (msg->msgId == FR_MSG_DRAG_QUERY && FrGetUserData(msg->frameId) == 1)
                *reinterpret_cast<uint32_t*>(d->result) = 1;
            FrTrace().push_back(id + ":k" + std::to_string(d->kind));
            break;
        }
        case FR_MSG_ACTION_DOWN:
        case FR_MSG_ACTION_UP: {
            auto* a = reinterpret_cast<FrameActionMsg*>(w);
            FrTrace().push_back(id + ":a" + std::to_string(a->action) + "r" +
                                std::to_string(a->repeat) + "m" + std::to_string(a->modifiers));
            break;
        }
        case FR_MSG_CHAR: {
            auto* c = reinterpret_cast<FrameCharMsg*>(w);
            FrTrace().push_back(id + ":c" + std::to_string(c->character) + "r" +
                                std::to_string(c->repeat));
            break;
        }
        case FR_MSG_NOTIFY: {
            auto* n = reinterpret_cast<FrameNotify*>(w);
            if (n->code == FR_NOTIFY_MOUSE_DOWN) FrTrace().push_back(id + ":n5");
            break;
        }
        default:
            break;
    }
    return FrDefProc(msg, w, l);
}

class InputTest : public FrameTest {
protected:
    // A recording box at (x, y) of size w x h under parent (0 = root).
    FrameId Box(float x, float y, float w, float h, uint32_t style = 0, FrameId parent = 0) {
        FrameId f = FrCreate(parent, style, 0, InputProc, 0, nullptr);
        FrSetPosition(f, FrPoint{x, y}, FrSize{w, h});
        FrRectUpdateAll();
        FrTrace().clear();
        return f;
    }
    // A mouse event at (x, y) in frame units.
    static FrMouseEvent Ev(uint32_t button, float x, float y, uint32_t held, uint32_t flags = 0) {
        return FrMouseEvent{button, flags, x / 800.0f, y / 600.0f, held, 0};
    }
    static void Move(float x, float y, uint32_t held = 0) {
        FrMouseEvent e = Ev(0, x, y, held);
        FrMouseOnMove(&e);
    }
    // Button events carry the held mask after the event.
    static void Down(uint32_t button, float x, float y, uint32_t held) {
        FrMouseEvent e = Ev(button, x, y, held);
        FrMouseOnDown(&e);
    }
    static void Up(uint32_t button, float x, float y, uint32_t held) {
        FrMouseEvent e = Ev(button, x, y, held);
        FrMouseOnUp(&e);
    }
};
