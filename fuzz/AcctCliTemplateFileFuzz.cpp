// Feeds arbitrary bytes to the template store as the one template file of
// each kind's folder, as a file a player dropped there. A read either yields
// a template that encodes again or fails with status 0 and a zeroed template.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzNoThreads.h"
#include "Base/rtl/File.h"
#include "client/game/AcctCliTemplate.h"
#include "client/game/AcctTemplate.h"

namespace {

// Traps instead of using assert, so a broken rule ends the run even in a build with NDEBUG
// defined.
void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

// The one file content shared by all disk objects. It is set once per run before any read, because
// GetData hands out pointers into it that a reassignment could invalidate.
std::string g_fileBytes;

class CFuzzDisk final : public IFileDisk {
public:
    bool IsReady() override { return true; }
    // Lends the global buffer without copying, which is why DataRelease has nothing to free. The
    // narrowing cast loses nothing, as inputs are capped at 4096 bytes.
    const void* GetData(uint32_t* size) override {
        *size = static_cast<uint32_t>(g_fileBytes.size());
        return g_fileBytes.data();
    }
    void DataRelease(const void*) override {}
    bool Write(const void*, uint32_t, uint32_t) override { return false; }
    void Release() override { delete this; }
};

// Size counts UTF-16 units including the terminator: with size 4, "abc" fits, while a path of four
// units is refused and out stays untouched.
bool pFullPath(char16_t* out, const char16_t* path, uint32_t size) {
    const std::u16string p(path);
    if (p.size() >= size) return false;
    std::memcpy(out, p.c_str(), (p.size() + 1) * sizeof(char16_t));
    return true;
}

// The path is ignored, so every read opens the same bytes. Each object is heap-allocated and
// deletes itself in Release.
IFileDisk* pOpen(const char16_t*, uint32_t flags, uint32_t* error) {
    if (flags & FILE_FLAG_WRITE) {
        *error = FILE_ERR_ACCESS;
        return nullptr;
    }
    return new CFuzzDisk;
}

uint32_t pRemove(const char16_t*) { return FILE_ERR_ACCESS; }
uint32_t pCreate(const char16_t*) { return FILE_ERR_ACCESS; }

bool pEndsWith(const std::u16string& s, const std::u16string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Other paths list as empty but still succeed, so a scan that looks elsewhere sees no error.
uint32_t pList(const char16_t* path, FileListProc proc, void* context) {
    // One file directly in each kind's folder, no sub-folders.
    const std::u16string p(path);
    if (pEndsWith(p, u"Skills") || pEndsWith(p, u"Equipment")) proc(context, u"F.txt", 0);
    return FILE_ERR_OK;
}

const FileDiskProvider kFuzzDisk = {pFullPath, pOpen, pRemove, nullptr};
const FileFolderProvider kFuzzFolders = {pCreate, pList};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    g_fileBytes.assign(reinterpret_cast<const char*>(data), size);
    FileSetDiskProvider(&kFuzzDisk);
    FileSetFolderProvider(&kFuzzFolders);
    AcctCliTemplateSetUserDir(u"U");
    for (uint32_t kind = 0; kind < 2; ++kind) {
        AcctCliTemplateScan(kind);
        uint32_t id = 0;
        // The file must be listed whatever its bytes hold; bad content may only show up in the
        // read below, which needs this id.
        pCheck(AcctCliTemplateNextFile(kind, u"", &id) == 1);
        uint32_t words[ACCT_EQUIP_TEMPLATE_WORDS];
        // A non-zero fill gives the zero check below its force: a failed read that left a word
        // alone would leave 0xEEEEEEEE there and trap.
        std::memset(words, 0xEE, sizeof(words));
        // 3 is a marker that a successful read must leave alone and a failed one must replace with
        // 0.
        uint32_t status = 3;
        const uint32_t ok = kind == 0 ? AcctCliTemplateGetSkills(id, words, &status)
                                      : AcctCliTemplateGetEquip(id, words, &status);
        // Only this kind's words are checked, since the buffer is sized for equipment and a skills
        // read need not touch the rest.
        const uint32_t count = kind == 0 ? ACCT_SKILL_TEMPLATE_WORDS : ACCT_EQUIP_TEMPLATE_WORDS;
        Array<char16_t> code;
        if (ok) {
            pCheck(status == 3);
            pCheck((kind == 0 ? AcctTemplateEncodeSkills(words, &code)
                              : AcctTemplateEncodeEquip(words, &code)) == 1);
        } else {
            pCheck(status == 0);
            for (uint32_t i = 0; i < count; ++i) pCheck(words[i] == 0);
        }
    }
    // Shut the store down while both providers are still installed, then detach them, so the next
    // input starts with a new scan.
    AcctCliTemplateShutdown();
    FileSetFolderProvider(nullptr);
    FileSetDiskProvider(nullptr);
    return 0;
}
