#pragma once
// The shell's scroll view and tabbed pages under the names the game's windows
// create them by. UiCtlView is a CtlView with the shell's scroll bars: its
// create parameter (CtlViewContent) names the content frame, and it takes the
// CtlView class messages and raises its notifications. UiCtlTabPage is a
// CtlPage with the shell's page and tab faces: class messages 64 (add a page),
// 67 (current page), 68 (page frame of a child id) and 71 (select a page);
// its tab style answer (72) is {page face, tab face, 8, 0, -2, 26, 0} while
// the tabs show. A subclass pushed over it may answer 72 after it to change
// the faces.
//
//   CtlViewContent content{0, CtlFrameListProc, 0};
//   FrameId view = FrCreate(window, 0x8000, 0, UiCtlView, reinterpret_cast<FrWord>(&content),
//                           nullptr);
//   FrameId pages = FrCreate(window, 0, 1, UiCtlTabPage, 0, nullptr);

#include "Products/Zv/Ui/Controls/UiCtlSkin.h"

inline constexpr FrameProc UiCtlView = UiCtlViewSkin;
inline constexpr FrameProc UiCtlTabPage = UiCtlPageSkin;
