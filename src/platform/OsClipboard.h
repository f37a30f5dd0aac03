#pragma once
// The clipboard as 16-bit text (CF_UNICODETEXT). Windows builds only.

#include <cstdint>

#include "Base/rtl/Array.h"

// Appends the clipboard's text, at most n - 1 characters, and a terminator to
// the empty array out; only the terminator when there is no text.
void OsClipboardGetText(uint32_t n, Array<char16_t>* out);
// Replaces the clipboard's content with text; false when it cannot be opened.
bool OsClipboardSetText(const char16_t* text);
