// The message of the day as the client downloads it: the input is the
// document (a profile text, one byte a character behind its byte-order mark,
// up to the first NUL) and, behind that NUL, the clicks. One of the first
// three entries the document gives for the language, region and time in the
// first bytes (the first byte picks which) is shown expanded and laid out;
// its body's links are then clicked with the ids that follow (any word: no
// link, a link, the largest word). Every entry is parsed; one a run is laid
// out, as that is where the time goes.
// Nothing may crash or read outside a buffer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Base/rtl/Handle.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Profile.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/TextCache.h"
#include "Engine/frame/FrTree.h"
#include "FuzzFrames.h"
#include "Products/Zv/Pregame/UiMotd.h"

namespace {

FuzzFrames g_frames;

void pQuiet(uint32_t, const char16_t*) {}

// A failed assertion stops as a crash, so that the fuzzer keeps the input.
void pAssertTraps(const char* message, const char* file, int32_t line) {
    std::fprintf(stderr, "Assertion: %s\n%s(%d)\n", message, file, int(line));
    __builtin_trap();
}

// The text files: file 1 (ids 8 to 15) starts with the plain string format
// "%str1%" that an entry's downloaded texts are shown through.
void pRequest(uint32_t) {}
uint32_t pNameToId(const char16_t* name) { return name[0] == u'#' ? 1000u + (name[1] - u'0') : 0u; }
uint32_t pRead(const char16_t* name, Array<uint8_t>& data) {
    if (name[0] != u'#') return 0;
    const char16_t* s = name[1] == u'1' ? u"%str1%" : u"-";
    uint32_t n = 0;
    while (s[n]) ++n;
    for (uint32_t k = 0; k < 8; ++k) {
        const uint32_t size = 6 + 2 * n;
        const uint8_t head[6] = {uint8_t(size), uint8_t(size >> 8), 0, 0, 16, 0};
        data.Append(head, 6);
        for (uint32_t i = 0; i < n; ++i) {
            data.Append(uint8_t(s[i]));
            data.Append(uint8_t(s[i] >> 8));
        }
    }
    return 1;
}

void pTexts() {
    TextSetFileSource(pRequest, 8);
    static const TextFileAccess access = {pNameToId, pRead};
    TextSetFileAccess(&access);
    static const char16_t* const names[2] = {u"#0", u"#1"};
    TextSetLanguageFiles(0, 2, names);
}

uint32_t pWord(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// One input: {language, region, u32 seconds, document text, 0, u32 link ids}.
void pRun(const uint8_t* data, size_t size) {
    const uint32_t language = data[0] % 18, pick = data[0] / 18 % 3, seconds = pWord(data + 2);
    const int32_t region = int8_t(data[1]);
    std::vector<char16_t> text = {0xFEFF};
    size_t at = 6;
    for (; at < size && data[at]; ++at) text.push_back(data[at]);
    text.push_back(0);
    std::vector<uint32_t> ids;
    for (at += 1; at + 4 <= size && ids.size() < 16; at += 4) ids.push_back(pWord(data + at));

    HProfile document = ProfileCreate();
    ProfileParseText(document, text.data(), uint32_t(text.size() - 1));
    std::vector<ActMotdEntryRecord> entries = ActMotdCollect(document, language, region, seconds);
    HandleClose(document);
    // The built-in entries (season and bonus texts) are the same for every
    // input: only the downloaded ones are shown.
    uint32_t downloaded = 0;
    for (size_t i = 0; i < entries.size() && downloaded <= pick; ++i) {
        if (entries[i].bodyId != UI_MOTD_USE_STRING) continue;
        if (downloaded++ != pick) continue;
        entries[i].expanded = 1;
        const FrameId entry =
            FrCreate(0, 0, 1, ActMotdEntry, reinterpret_cast<FrWord>(&entries[i]), nullptr);
        FrSetPosition(entry, FrPoint{0, 0}, FrSize{330, 400});
        FrRectUpdateAll();
        TextPump(40);
        FrRectUpdateAll();
        const FrameId body = FrGetChild(entry, 2);
        for (uint32_t id : ids) {
            if (body) FrNotifyParent(body, CTLTEXTML_NOTIFY_LINK, id, 0);
            // The text control's own answer for the id, as any caller asks it.
            char16_t target[8] = {};
            const CtlTextMlLinkTextMsg q{id, 8};
            if (body)
                FrSendMsg(body, CTLTEXTML_GETLINKTEXT, reinterpret_cast<FrWord>(&q),
                          reinterpret_cast<FrWord>(target));
            if (target[7] != 0) __builtin_trap();
        }
        FrDestroy(entry);
    }
    // The end of a frame: the encoded texts' buffers and the destroyed
    // frames' ids go back, as the program's frame loop gives them back.
    TextReleaseTempBuffers();
    FrRecycleIds();
}

}  // namespace

// Leaks are looked for after each input; at the exit the statics go in
// their own order, before the frames' state they point into, which would
// read as leaks.
extern "C" const char* __lsan_default_options() { return "leak_check_at_exit=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6 || size > 8192) return 0;
    // The window system and the text files start once for the process:
    // every input lays out entries of its own.
    static const bool started = [] {
        LogAddSink(pQuiet);
        EdSetAssertHandler(pAssertTraps);
        g_frames = FuzzFramesStart();
        pTexts();
        // The frames stay up to the end: at the exit only the process's own
        // context is made current again, which its teardown checks.
        std::atexit([] { PropSetCurrent(g_frames.old); });
        return true;
    }();
    (void)started;
    pRun(data, size);
    return 0;
}
