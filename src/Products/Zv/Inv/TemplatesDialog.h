#pragma once
// What the template dialogs share: their buttons, the row of buttons along
// the top, the chat line that reports an outcome, and the folder button's
// text for the selection of their folder list.

#include <cstdint>
#include <initializer_list>

#include "Engine/frame/EncodedText.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"

constexpr uint32_t TEMPLATES_DLG_BUTTON_STYLE = 0x8100;
constexpr uint32_t TEMPLATES_CHAT_CHANNEL = 10;
constexpr uint32_t TEMPLATES_TEXT_FOLDER = 59775, TEMPLATES_TEXT_PARENT = 27;
constexpr uint32_t TEMPLATES_TEXT_REFRESH = 59046;

// A button child with a text.
FrameId TemplatesDlgButton(FrameId parent, uint32_t childId, uint32_t text,
                           uint32_t style = TEMPLATES_DLG_BUTTON_STYLE);
// Places the shown buttons of the row at the top of *r (right ones from the
// right edge in order, left ones from the left edge), each at least 100
// wide, and takes the row's height off *r.
void TemplatesDlgButtonRow(FrameId parent, FrameRect* r, std::initializer_list<uint32_t> right,
                           std::initializer_list<uint32_t> left);
// A line on the templates' chat channel.
void TemplatesDlgChat(EncodedText text);
// The folder button shows for a selected folder: its text, or hidden.
void TemplatesDlgFolderButton(FrameId button, uint32_t folderSelected, uint32_t folderId);
