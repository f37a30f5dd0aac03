// Reads outside bytes as a text file both ways the client does: the disk
// file layer's conversion (ExeFileDataToText) and the files-by-id layer's
// (FileReadText). Marked 16-bit text keeps its length, swapped text is
// turned, and 8-bit text is widened behind a mark.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "FuzzFiles.h"
#include "client/net/ExeFile.h"
#include "client/net/FileProvider.h"
#include "platform/OsPath.h"

// Routes opens to the installed table, which here is the in-memory disk, so fuzzfiles::Install
// must have run first.
ExeIoFile* ExeFileOpen(const char16_t* path, ExeFileProc proc, uint32_t* status, uint32_t flags,
                       uintptr_t userData, uint64_t* size, uint64_t* lastWrite) {
    return ExeApiGet().fileOpen(path, proc, status, flags, userData, size, lastWrite);
}
bool PathDeleteFile(const char16_t* path) { return fuzzfiles::Files().erase(path) != 0; }
// Paths here are already full.
bool PathGetFullPath(char16_t* out, const char16_t* path, uint32_t size) {
    uint32_t n = 0;
    while (path[n]) ++n;
    // The length must stay below size, because the loop also copies the terminator at index n.
    if (path[0] != u'/' || n >= size) return false;
    for (uint32_t i = 0; i <= n; ++i) out[i] = path[i];
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (64u << 10)) return 0;
    fuzzfiles::Install();
    static bool s_provider = (FileProviderInstall(), true);
    (void)s_provider;
    // The map outlives each input. Clearing it frees the File entries that queued requests point
    // to, which is why a run ends with a Pump.
    fuzzfiles::Files().clear();
    fuzzfiles::Files()[u"/text.txt"].bytes.assign(data, data + size);
    const uint32_t n = static_cast<uint32_t>(size);
    bool marked =
        n >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF));

    uint32_t error = 0;
    CPlainFile* f = ExeFileDiskOpen(u"/text.txt", FILE_FLAG_READ, &error);
    if (!f) std::abort();
    uint32_t got = 0;
    const void* bytes = ExeFileDiskGetData(f, &got);
    if (got != n || (n && !bytes)) std::abort();
    if (bytes) {
        uint32_t length = 0;
        const auto* text = static_cast<const uint8_t*>(ExeFileDataToText(bytes, got, &length));
        // Three unmarked bytes become 2 * 3 + 2 = 8: the two-byte mark and three widened
        // characters. Marked text keeps its byte count, even an odd one.
        if (length != (marked ? n : 2 * n + 2) ||
            (length >= 2 && (text[0] != 0xFF || text[1] != 0xFE)))
            std::abort();
        ExeFileDataRelease(text);
    }
    ExeFileDiskRelease(f);
    fuzzfiles::Pump();

    HFile h = FileOpen(u"/text.txt", FILE_FLAG_READ, &error);
    if (!h) std::abort();
    uint32_t chars = 0;
    const char16_t* text = FileReadText(h, &chars);
    // This layer counts characters, mark included: five marked bytes give 5 / 2 = 2, three
    // unmarked bytes give 4, and an empty file gives 1, the mark alone. The terminator at
    // text[chars] lies outside the count.
    if (chars != (marked ? n / 2 : n + 1) || (chars && text[0] != 0xFEFF) || text[chars] != 0)
        std::abort();
    FileUnlockData(h, text);
    HandleClose(h);
    fuzzfiles::Pump();
    return 0;
}
