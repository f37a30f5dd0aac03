#pragma once
// The Text Services Framework client: the program runs as a TSF application
// in UI-less mode and offers the text services a document (a text store that
// mirrors the focused edit control). What it learns is posted into the input
// queue as messages 0x8004 to 0x800A, which the input-method translation
// turns into input records. Windows only; the host build has none (CtfInit
// fails there and IMM32's path is the only one).

#include <cstdint>

bool CtfInit();
void CtfActivate(uintptr_t window);
void CtfShutdown();
void CtfEnable();
void CtfDisable();
void CtfOnSetFocus();
void CtfSetOwnUi(bool textServicesDraw);
bool CtfOwnUi();
// Whether the display is in full-screen mode. The text services' own windows
// cannot be seen over a full-screen display, so there the program takes
// their candidate and reading contents even when they were asked to draw.
void CtfSetFullScreen(bool fullScreen);
// Whether the text services show their own windows now (CtfOwnUi, and not
// full screen).
bool CtfServicesDraw();
// Message pump through the TSF message pump (message: a MSG).
bool CtfPeekMessage(void* message);
int32_t CtfGetMessage(void* message);
// Whether the keystroke manager ate a WM_KEYDOWN or WM_KEYUP.
bool CtfKeyConsumed(uint32_t message, uintptr_t wParam, uintptr_t lParam);
void CtfSetDocumentText(const char16_t* text, uint32_t count);
void CtfSetSelection(uint32_t activeEnd, uint32_t a, uint32_t b);
void CtfSetTextRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
void CtfTerminateComposition();
void CtfSelectCandidate(uint32_t index);
void CtfAbortCandidates();
// The text store object (an ITextStoreACP with one reference for the caller),
// null before activation.
void* CtfGetTextStore();
