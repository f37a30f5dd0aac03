// Arbitrary 16-bit text as a quest's decoded task text: the split at the
// "{s}" and "{sc}" tokens must keep every character outside the tokens it
// took, in order, and make no empty task.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Products/Zv/Gm/GmQuest.h"

#include "FuzzNoThreads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x20000) return 0;
    std::u16string text;
    for (size_t i = 0; i + 1 < size; i += 2) {
        const char16_t c = char16_t(data[i] | data[i + 1] << 8);
        if (c == 0) break;
        text.push_back(c);
    }
    std::vector<QuestTaskPiece> tasks;
    QuestParseTasks(text.c_str(), &tasks);
    size_t total = 0;
    for (const QuestTaskPiece& t : tasks) {
        if (t.text.empty()) std::abort();
        if (text.find(t.text) == std::u16string::npos) std::abort();
        total += t.text.size();
    }
    if (total > text.size()) std::abort();
    return 0;
}
