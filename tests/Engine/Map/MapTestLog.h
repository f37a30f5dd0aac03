#pragma once
// The lines the log sink of the map and terrain tests caught.

#include <cstdint>
#include <string>
#include <vector>

inline std::vector<std::u16string>& MapLogLines() {
    static std::vector<std::u16string> lines;
    return lines;
}

inline void MapLogSink(uint32_t, const char16_t* text) { MapLogLines().push_back(text); }

inline std::u16string MapU16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// The number of logged lines that contain the text.
inline int MapLogCount(const std::string& text) {
    const std::u16string t = MapU16(text);
    int n = 0;
    for (const std::u16string& l : MapLogLines())
        if (l.find(t) != std::u16string::npos) ++n;
    return n;
}
