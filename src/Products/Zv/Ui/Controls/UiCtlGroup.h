#pragma once
// Small combined controls of the game's lists: the header line of a
// collapsible group (an expand button "CheckOpen" and the group's name
// "TxtName") and one line of a statistics list (a label at the left, the
// value in a small framed box at the right).
//
//   FrameId g = FrCreate(list, 0, 3, UiCtlGroupHeader, reinterpret_cast<FrWord>(name), nullptr);
//   // notification 6: word 1 = 1 opened, 0 closed; 7: the name's own word
//   FrameId s = FrCreate(list, 0, 4, UiCtlStat, 0, nullptr);
//   FrSendMsg(s, UI_STAT_SET_NUMBER, static_cast<FrWord>(-3), 0);

#include <cstdint>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"

// Class messages of UiCtlGroupHeader.
enum : uint32_t {
    UI_GROUP_GET_OPEN = 64,  // word 2: address of a u32
    UI_GROUP_GET_NAME = 65,  // word 2: address of an Array<char16_t>
    UI_GROUP_SET_OPEN = 66,  // word 1: open flag; no notification
    UI_GROUP_SET_NAME = 67,  // word 1: EncodedText
};
// Styles: 0x400 shows only the disabled name, 0x800 the name takes no mouse input.
constexpr uint32_t UI_GROUP_STYLE_NAME_ONLY = 0x400;
constexpr uint32_t UI_GROUP_STYLE_NAME_INERT = 0x800;

// Class messages of UiCtlStat.
enum : uint32_t {
    UI_STAT_SET_LABEL = 64,   // word 1: EncodedText
    UI_STAT_SET_VALUE = 65,   // word 1: EncodedText
    UI_STAT_SET_NUMBER = 66,  // word 1: i32 (text 4 for 0 and above, text 5 below)
};

// UiCtlTextShy: a text label that fades almost out of sight while the
// mouse is over a chosen sibling frame (message 72, word 1: its child id).
constexpr uint32_t UI_SHY_WATCH = 72;

// UiCtlLabelledEdit: an edit box with a label at its left. Create record:
// {edit box style, label text}; 64-75 go to the edit box, 77 to the label as its 71.
struct UiCtlLabelledEditCreate {
    uint32_t editStyle;
    EncodedText label;
};
constexpr uint32_t UI_LABELLED_GET_LABEL_SIZE = 76;  // word 2: address of two f32

uint32_t UiCtlGroupHeader(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlTextShy(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlLabelledEdit(FrameMsg* msg, FrWord w, FrWord l);
// The label's measured size {width, height} (message 76).
void UiCtlLabelledEditGetLabelSize(FrameId frame, float size[2]);
uint32_t UiCtlStat(FrameMsg* msg, FrWord w, FrWord l);
uint32_t UiCtlStatValue(FrameMsg* msg, FrWord w, FrWord l);
