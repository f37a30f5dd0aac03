#pragma once
// The large two-line caption in the middle of the game view: a title and a
// second line that wait, fade in one after the other, stay and fade out.
// Only the newest label is visible: showing one fades out all earlier ones.
//
//   GmLabelShowText(view, 0, &record);   // a label the game asks for

#include <cstdint>

#include "Engine/frame/FrFrame.h"

// The create record of a label frame.
struct GmLabelDesc {
    const char16_t* title;     // encoded
    const char16_t* subtitle;  // encoded
    uint32_t subtitleFont;
    uint32_t colour;  // {B, G, R, A}; 0 = the text's default
    float delay;      // seconds before the title shows
    float hold;       // seconds shown
    float fade;       // seconds of each fade
};

// The game's label request (UI event 0x10000029).
struct GmLabelText {
    const char16_t* title;
    const char16_t* subtitle;
    uint32_t subtitleFlag;
    float hold;
    uint32_t colour;
};

uint32_t GmLabelProc(FrameMsg* msg, FrWord w, FrWord l);
// Hides the earlier labels, then shows the record's as child childId of the view.
FrameId GmLabelShowText(FrameId view, uint32_t childId, const GmLabelText* text);
// The current map's name with a line on what kind of place it is, as child 0
// of the view (0 when the map shows none: map 646, or a label kind other than
// 2, 14 and 18 outside an outpost).
FrameId GmLabelShowMap(FrameId view);
// Fades every label out over a second and forgets them.
void GmLabelHideAll();
// The labels created since the last GmLabelHideAll, ascending.
uint32_t GmLabelCount();
// Hold and fade of a label frame in whole seconds, as it keeps them.
void GmLabelGetTimes(FrameId label, uint32_t* hold, uint32_t* fade);
