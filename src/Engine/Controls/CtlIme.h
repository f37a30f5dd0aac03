#pragma once
// Input-method windows of an edit control: the reading window shows the
// reading strings (the keys typed so far) and the candidate window the
// conversions to choose from, a page at a time, with page buttons or a scroll
// bar. Both only show what the platform reports and turn clicks back into
// input-method commands (through the table the program installs).
//
//   FrameId cand = FrCreate(edit, 0, 1, CtlImeCandProc, 0, nullptr);
//   FrSendMsg(cand, CTLIMECAND_SET, reinterpret_cast<FrWord>(&record), 0);

#include <cstdint>

#include "Engine/frame/FrMsg.h"

// Class messages of the reading window.
enum : uint32_t {
    CTLIMEREAD_SET = 64,       // wparam: const CtlImeReadingRecord*
    CTLIMEREAD_DRAWTEXT = 65,  // wparam: CtlDrawTextMsg*
};

// Class messages of the candidate window.
enum : uint32_t {
    CTLIMECAND_SET = 64,        // wparam: const CtlImeCandRecord*
    CTLIMECAND_GETPARAMS = 65,  // wparam: CtlImeCandParams*, pre-filled with the defaults
};

// Input-method commands the windows send.
enum : uint32_t {
    CTLIME_CMD_CLOSECANDIDATES = 2,
    CTLIME_CMD_CHOOSECANDIDATE = 3,  // a: candidate index
    CTLIME_CMD_SETPAGESTART = 4,     // a: index of the page's first candidate
};

// The record of the reading-string message: count strings back to back, each
// ending with its 0. layout 0 stacks them, otherwise they run left to right.
struct CtlImeReadingRecord {
    uint32_t layout;
    uint32_t count;
    uint32_t selected;
    uint32_t unused;
    const char16_t* strings;
};

// The record of the candidate messages: pageCount strings back to back.
// layout 0 pages with buttons, otherwise a vertical list with a scroll bar;
// selected ~0 means none.
struct CtlImeCandRecord {
    uint32_t layout;
    uint32_t total;
    uint32_t firstNumber;
    uint32_t selected;
    uint32_t pageStart;
    uint32_t pageSize;
    uint32_t pageCount;
    uint32_t unused;
    const char16_t* strings;
};

// Procedures and metrics of the candidate window's children.
struct CtlImeCandParams {
    FrameProc nextPageProc;  // child 0
    FrameProc prevPageProc;  // child 1
    FrameProc rowProc;       // children 2-11
    FrameProc scrollProc;    // child 13
    FrameProc labelProc;     // child 14
    float prevPageGap;
    float scrollGap;
    float labelGap;
    float pagedNumberWidth;
    float minWidth;  // vertical layout
    float vertNumberWidth;
};

// Child ids of the candidate window.
enum : uint32_t {
    CTLIMECAND_CHILD_NEXTPAGE = 0,
    CTLIMECAND_CHILD_PREVPAGE = 1,
    CTLIMECAND_CHILD_FIRSTROW = 2,
    CTLIMECAND_ROWS = 10,
    CTLIMECAND_CHILD_SCROLL = 13,
    CTLIMECAND_CHILD_LABEL = 14,
};

// The windows reach the input method through the controls' services
// (CtlEditServices: imeDeviceCommand, imePageDown, imePageUp).

uint32_t CtlImeReadingProc(FrameMsg* msg, FrWord wparam, FrWord lparam);
uint32_t CtlImeCandProc(FrameMsg* msg, FrWord wparam, FrWord lparam);
