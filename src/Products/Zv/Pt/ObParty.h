#pragma once
// The observe pane of the party window in observer mode: a row of team
// buttons and a pop-out button (PtObserveSwitch) over the roster of the team
// chosen (PtObserve). The pane tells the party window of the team it shows
// (notification 6 with the team id) and of a pop-out request (7 with the
// address of a PtPopOut record).

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"

constexpr uint32_t PT_FRAME_CHILD_OBSERVE = 2;
constexpr float PT_OBSERVE_BUTTON = 24, PT_OBSERVE_ROW = 25, PT_OBSERVE_GAP = 8;

struct PtPopOut {
    float left, bottom, right, top;  // the pop-out button in root coordinates
    uint32_t team;
};

// Messages: the pane's 64 (out f32 roster height) and 65 (PtPopOut*); the
// switch's 64 (out u32 selected team) and 65 (PtPopOut*); a button's 75 (team).
enum : uint32_t {
    PT_OBSERVE_GET = 64,
    PT_OBSERVE_POP = 65,
    PT_OBSERVE_SET_TEAM = 75,
};

// Positions of `teams` team buttons and the pop-out button last in a switch
// of that size (frame coordinates grow upward; lower-left corners).
void PtObserveSwitchPlace(uint32_t teams, float width, float height, Array<FrPoint>* out);
// The switch's measured size for an offered size.
FrSize PtObserveSwitchMeasure(uint32_t teams, float width, float height);

// A team button's material: a red base tinted with the team colour's tint
// (colour 7's for colour 0), darker by 0.3, and over it the emblem of the cape
// record (word 5) when it names a file, brighter by 0.6. Null without a device.
HHandle PtObserveButtonMaterial(uint32_t colour, const uint32_t* cape);
// The frame cell of a team button: 1 checked, 2 pressed (unless the button
// takes no press look), 3 under the mouse, else 0.
uint32_t PtObserveButtonFrameCell(bool checked, bool pressed, bool over, bool noPress);

uint32_t PtObserve(FrameMsg* msg, FrWord w, FrWord l);
uint32_t PtObserveSwitch(FrameMsg* msg, FrWord w, FrWord l);
uint32_t PtObserveButton(FrameMsg* msg, FrWord w, FrWord l);
