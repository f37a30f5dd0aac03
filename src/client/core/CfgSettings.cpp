/*
 * Parses the settings text into a process-wide map of string keys to values and answers lookups
 * from it. A file load locks the file's bytes and hands them to the text parser, which fills a
 * private map and swaps it in only after the last line passes. Lookups return null for every key
 * until a load has succeeded, and again after shutdown.
 */
#include "client/core/CfgSettings.h"

#include <map>
#include <string>

#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"

namespace {

struct CfgState {
    std::map<std::string, std::string> values;
};

CfgState& pSt() {
    static CfgState* state = new CfgState;  // lives past static destruction
    return *state;
}

std::string pTrim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool pKeyValid(const std::string& key) {
    if (key.empty()) return false;
    for (char c : key) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

bool CfgSettingsLoadText(const char* text, uint32_t size, uint32_t* badLine) {
    CfgState& st = pSt();
    // Cleared before parsing, so a rejected text leaves no settings, not the previous ones.
    st.values.clear();
    std::map<std::string, std::string> values;
    std::string all(text, size);
    uint32_t lineNo = 0;
    size_t at = 0;
    bool versionSeen = false;
    while (at <= all.size()) {
        size_t end = all.find('\n', at);
        if (end == std::string::npos) end = all.size();
        std::string line = pTrim(all.substr(at, end - at));
        at = end + 1;
        ++lineNo;
        if (!versionSeen) {
            // The mark is three bytes, EF BB BF; left in place it would make the version
            // comparison fail.
            if (lineNo == 1 && line.size() >= 3 && static_cast<uint8_t>(line[0]) == 0xEF)
                line = line.substr(3);  // byte-order mark
            if (line != "zv-settings " + std::to_string(CFG_SETTINGS_VERSION)) {
                if (badLine) *badLine = lineNo;
                return false;
            }
            versionSeen = true;
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        size_t eq = line.find('=');
        // A line without '=' gets an empty key, which pKeyValid rejects, so eq is a real position
        // when the value is cut. Only the first '=' splits: "a=b=c" stores "b=c" under "a".
        std::string key = eq == std::string::npos ? std::string() : pTrim(line.substr(0, eq));
        if (!pKeyValid(key)) {
            if (badLine) *badLine = lineNo;
            return false;
        }
        values[key] = pTrim(line.substr(eq + 1));
    }
    if (!versionSeen) {
        if (badLine) *badLine = 1;
        return false;
    }
    st.values.swap(values);
    return true;
}

bool CfgSettingsLoadFile(const char16_t* path) {
    uint32_t error = 0;
    HFile file = FileOpen(path, FILE_FLAG_READ, &error);
    if (file == nullptr) return false;
    uint32_t size = 0;
    const void* data = FileLockData(file, &size);
    uint32_t bad = 0;
    bool ok = data != nullptr && CfgSettingsLoadText(static_cast<const char*>(data), size, &bad);
    if (data != nullptr) FileUnlockData(file, data);
    HandleClose(file);
    if (!ok)
        LogPrintfA(0, "Cfg: the settings file is not valid (line %u); built-in values stay", bad);
    return ok;
}

// The pointer belongs to the stored string and is good only until the next load or shutdown clears
// the map.
const char* CfgSettingsGet(const char* key) {
    CfgState& st = pSt();
    auto it = st.values.find(key);
    return it == st.values.end() ? nullptr : it->second.c_str();
}

void CfgSettingsShutdown() { pSt().values.clear(); }
