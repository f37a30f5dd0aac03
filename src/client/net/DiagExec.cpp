/*
 * Turns a diagnostic command into two zero-terminated UTF-16 strings: the tool's plain path and a
 * command line that begins with the same path in quotes. The first word is checked before anything
 * is appended, so a refused command leaves both arrays empty.
 */
#include "client/net/DiagExec.h"

#include "Base/rtl/Str.h"

namespace {

bool pIsToolChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
}

void pAppend(Array<char16_t>& out, const char16_t* text) {
    for (; *text; ++text) out.Append(*text);
}

}  // namespace

bool DiagExecBuildCommandLine(const char16_t* systemDir, const char* command,
                              Array<char16_t>& commandLine, Array<char16_t>& appPath) {
    commandLine.SetCount(0);
    appPath.SetCount(0);
    uint32_t n = 0;
    while (command[n] && pIsToolChar(command[n])) ++n;
    // The word must end at a space or at the end of the text: "ping -n 1 h" passes, while "a.b"
    // stops at the dot and is refused.
    if (n == 0 || (command[n] != 0 && command[n] != ' ') || systemDir[0] == 0) return false;
    pAppend(appPath, systemDir);
    if (appPath.Last() != u'\\' && appPath.Last() != u'/') appPath.Append(u'\\');
    for (uint32_t i = 0; i < n; ++i) appPath.Append(static_cast<char16_t>(command[i]));
    pAppend(appPath, u".exe");
    commandLine.Append(u'"');
    for (char16_t c : appPath) commandLine.Append(c);
    commandLine.Append(u'"');
    // The rest of the command: 8-bit text widened as UTF-8.
    const char* rest = command + n;
    // UTF-8 never needs more UTF-16 units than it has bytes, so the byte count plus one for the
    // zero is enough room.
    const uint32_t restChars = StrLenA(rest) + 1;
    const uint32_t at = commandLine.Count();
    commandLine.Reserve(at + restChars, at + restChars);
    const uint32_t made = StrUtf8ToUtf16(commandLine.Data() + at, rest, restChars);
    commandLine.SetCount(at + made);
    commandLine.Append(0);
    appPath.Append(0);
    return true;
}
