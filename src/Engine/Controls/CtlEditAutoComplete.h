#pragma once
// Auto-complete edit: an edit control (CtlEdit.h) with a set of suggestion
// words. While the focused user types, a list under the edit (child 0) shows
// the words that begin with the text; the text is completed with the first
// of them and the completed part selected, so that typing on replaces it.
// Up and Down step through the suggestions and a clicked one becomes the text.
// Every message it does not consume reaches the edit.
//
//   FrameId to = FrCreate(window, 0, 4, CtlEditAutoCompleteProc, 0, nullptr);
//   CtlEditAcWords w{words, 0, length};   // EncodedTexts back to back
//   FrSendMsg(to, CTLEDITAC_SETWORDS, reinterpret_cast<FrWord>(&w), 0);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

// The list opens with the focus and stays open while the text is empty.
constexpr uint32_t CTLEDITAC_STYLE_ALWAYSLIST = 0x1000000;

enum : uint32_t {
    CTLEDITAC_SETWORDS = 76,       // wparam: const CtlEditAcWords*
    CTLEDITAC_GETLISTPARAMS = 77,  // lparam: CtlEditAcListParams* (asked of the own handler stack)
};

// The child id of the suggestion list inside the edit.
constexpr uint32_t CTLEDITAC_CHILD_LIST = 0;

// wparam of CTLEDITAC_SETWORDS: EncodedTexts back to back, each with its 0;
// length counts every character of them.
struct CtlEditAcWords {
    const char16_t* words;
    uint32_t unused;
    uint32_t length;
};

// lparam of CTLEDITAC_GETLISTPARAMS, pre-filled with the defaults.
struct CtlEditAcListParams {
    FrameProc itemProc;    // CtlTextSelectableProc
    FrameProc listProc;    // CtlViewProc, its content a selecting frame list
    float leftInset;       // 0
    float rightExtension;  // 0
    float gapAbove;        // 0: when the list stands on top of the edit
    float offsetBelow;     // 0: when the list hangs below the edit
    float maxListHeight;   // 100
};

uint32_t CtlEditAutoCompleteProc(FrameMsg* msg, FrWord wparam, FrWord lparam);
