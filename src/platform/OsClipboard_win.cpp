#include "platform/OsClipboard.h"

#include <windows.h>

#include <cstring>

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Str.h"

void OsClipboardGetText(uint32_t n, Array<char16_t>* out) {
    ASSERT(out && out->Count() == 0);
    ASSERT(n != 0);
    if (OpenClipboard(nullptr)) {
        HANDLE data = GetClipboardData(CF_UNICODETEXT);
        if (data) {
            const char16_t* text = static_cast<const char16_t*>(GlobalLock(data));
            if (text) {
                SIZE_T units = GlobalSize(data) / sizeof(char16_t);
                for (uint32_t i = 0; i + 1 < n && i < units && text[i]; ++i) out->Append(text[i]);
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
    }
    out->Append(u'\0');
}

bool OsClipboardSetText(const char16_t* text) {
    ASSERT(text);
    if (!OpenClipboard(nullptr)) return false;
    EmptyClipboard();
    SIZE_T bytes = (StrLenW(text) + 1) * sizeof(char16_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes);
    if (block) {
        void* p = GlobalLock(block);
        if (p) {
            memcpy(p, text, bytes);
            GlobalUnlock(block);
            if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
        } else {
            GlobalFree(block);
        }
    }
    return CloseClipboard() != 0;
}
