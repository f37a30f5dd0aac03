#include "platform/InInstall.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Path.h"
#include "Base/rtl/Product.h"
#include "Base/rtl/Str.h"

namespace {

// Copies text into out at *pos doubling each '%', which a batch file would
// otherwise read as a variable.
void pAppendEscaped(char* out, uint32_t n, uint32_t* pos, const char* text) {
    for (; *text && *pos + 2 < n; ++text) {
        if (*text == '%') out[(*pos)++] = '%';
        out[(*pos)++] = *text;
    }
    out[*pos] = 0;
}

void pAppend(char* out, uint32_t n, uint32_t* pos, const char* text) {
    for (; *text && *pos + 1 < n; ++text) out[(*pos)++] = *text;
    out[*pos] = 0;
}

}  // namespace

void InUninstallScriptText(char* out, uint32_t n, const char* exePath, const char* folder,
                           const char* scriptPath) {
    ASSERT(out && n && exePath && folder && scriptPath);
    // Retries once a second for at most an hour, then gives up.
    const struct {
        bool path;
        const char* text;
    } parts[] = {
        {false, "@echo off\r\nset n=0\r\n:l\r\ndel \""},
        {true, exePath},
        {false, "\"\r\nif not exist \""},
        {true, exePath},
        {false,
         "\" goto d\r\nset /a n+=1\r\nif %n% geq 3600 goto d\r\n"
         "\"%SystemRoot%\\System32\\ping.exe\" -n 2 127.0.0.1 >nul\r\ngoto l\r\n:d\r\nrmdir \""},
        {true, folder},
        {false, "\"\r\ndel \""},
        {true, scriptPath},
        {false, "\"\r\n"},
    };
    uint32_t pos = 0;
    out[0] = 0;
    for (const auto& p : parts) {
        if (p.path)
            pAppendEscaped(out, n, &pos, p.text);
        else
            pAppend(out, n, &pos, p.text);
    }
}

bool InUninstallPathIsOurs(const char16_t* exePath) {
    ASSERT(exePath);
    if (exePath[0] == 0 || PathIsRelative(exePath)) return false;
    char16_t want[64];
    StrPrintfW(want, 64, u"%s.exe", ProductGetShortName());
    if (StrCmpIW(PathFindFileName(exePath), want) != 0) return false;
    // The folder must be below a drive or share root, not the root itself.
    char16_t dir[PATH_MAX_CHARS];
    PathGetDir(dir, exePath, PATH_MAX_CHARS);
    uint32_t parts = 0;
    for (const char16_t* p = dir; *p; ++p)
        if ((*p == u'\\' || *p == u'/') && p[1] != 0 && p[1] != u'\\' && p[1] != u'/') ++parts;
    const bool unc = (dir[0] == u'\\' && dir[1] == u'\\');
    return parts >= (unc ? 3u : 1u);
}
