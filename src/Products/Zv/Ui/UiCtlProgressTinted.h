#pragma once
// The tinted progress bar: one of 18 colours chosen by a kind (0-9) and a
// variant (0-8; variants 0-7 of kind 5 are the team colours), a secondary
// level, a flash when the colour changes, a text with pips beside it, a
// frame and a highlight border.
//
//   FrameId bar = FrCreate(pane, 0, 4, UiCtlProgressTinted, 0, nullptr);
//   FrSendMsg(bar, UI_TINTED_SET_KIND, 5, 0);
//   FrSendMsg(bar, UI_TINTED_SET_VARIANT, 2, 0);   // team colour 2

#include <cstdint>

#include "Engine/frame/FrMsg.h"

enum : uint32_t {
    UI_TINTED_HIGHLIGHT_A = 74,  // word 1: flag
    UI_TINTED_SET_SECOND = 75,   // word 1: the secondary level
    UI_TINTED_SET_PIPS = 76,     // word 1: signed pip count
    UI_TINTED_HIGHLIGHT_B = 77,  // word 1: flag
    UI_TINTED_SET_KIND = 78,     // 0-9
    UI_TINTED_SET_VARIANT = 79,  // 0-8
    UI_TINTED_GET_KIND = 80,     // returns the kind
    UI_TINTED_GET_SECOND = 81,   // returns the secondary level
};

constexpr uint32_t UI_TINTED_COLORS = 18;
constexpr uint32_t UI_TINTED_NONE = 18;
// Styles: 0x2000 the text always, unclipped; 0x4000 the wide frame; 0x8000 faded, no flash.
constexpr uint32_t UI_TINTED_STYLE_TEXT_ALWAYS = 0x2000;
constexpr uint32_t UI_TINTED_STYLE_WIDE_FRAME = 0x4000;
constexpr uint32_t UI_TINTED_STYLE_FADED = 0x8000;

// The colour of a kind and variant (UI_TINTED_NONE for the plain bar).
uint32_t UiCtlProgressTintedColor(uint32_t kind, uint32_t variant);

uint32_t UiCtlProgressTinted(FrameMsg* msg, FrWord w, FrWord l);
