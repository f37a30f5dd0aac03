/*
 * Maps template files under the user folder to records in memory. A scan only lists names; a
 * template's words are read from its file on the first get and then held in the record. A save
 * cleans the path, spells it as the records do, writes the file and only then updates the record;
 * a rename writes the new file before it deletes the old one. All calls share s_tpl, so pointers
 * to records or their paths last only until the list changes. Entry events go out after the
 * records hold the change.
 */
#include "client/game/AcctCliTemplate.h"

#include <cstring>
#include <string>
#include <vector>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Log.h"
#include "client/game/AcctTemplate.h"
#include "client/game/CharCli.h"
#include "client/game/ConstSkill.h"
#include "client/game/ConstTable.h"

namespace {

using Text = std::u16string;

// A sub-folder of a kind's folder. Unlike entries, folder records come and go without an event.
struct Folder {
    uint32_t id;
    uint32_t kind;
    Text path;  // "\A\B"
};

// One template file. Entries and folders are numbered separately, so an entry and a folder may
// carry the same id.
struct Entry {
    uint32_t id;
    uint32_t kind;
    // Stays 0 from pAddEntry on; the lookup by path and AcctCliTemplateNextFile pass over any
    // other value.
    uint32_t storage;
    Text path;  // "\A\name", no extension
    bool held;  // words read or saved
    // Sized for the larger kind: a skill template uses the first 35 of the 50 words.
    uint32_t words[ACCT_EQUIP_TEMPLATE_WORDS];
};

struct Store {
    Text userDir;
    bool scanned[2] = {};
    std::vector<Folder> folders;
    std::vector<Entry> entries;
};

Store s_tpl;

const char16_t* const kKindFolder[2] = {u"Templates\\Skills", u"Templates\\Equipment"};

// Folds A to Z only ('A', 65, becomes 97), so accented letters that differ in case count as
// different.
char16_t pLower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

bool pSameText(const Text& a, const Text& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (pLower(a[i]) != pLower(b[i])) return false;
    return true;
}

// "\A\B" gives "\A", and "\A" gives the empty text, which stands for the kind's own folder.
Text pParent(const Text& path) {
    const size_t cut = path.rfind(u'\\');
    return cut == Text::npos ? Text() : path.substr(0, cut);
}

// The kind indexes a table of two, so it must be 0 or 1 by the time it gets here.
Text pKindDir(uint32_t kind) {
    Text dir = s_tpl.userDir;
    if (!dir.empty() && dir.back() != u'\\' && dir.back() != u'/') dir += u'\\';
    return dir + kKindFolder[kind];
}

// The relative path brings its own leading separator: user folder "U", kind 0 and "\A\Fire" give
// "U\Templates\Skills\A\Fire.txt".
Text pFilePath(uint32_t kind, const Text& relPath) { return pKindDir(kind) + relPath + u".txt"; }

// The smallest id from 1 that no record of the list holds.
template <typename T>
uint32_t pFreeId(const std::vector<T>& list) {
    // Ids 1, 2 and 4 in use give 3. Zero is never handed out, which lets the stepping calls use it
    // for "none".
    for (uint32_t id = 1;; ++id) {
        bool used = false;
        for (const T& r : list) used = used || r.id == id;
        if (!used) return id;
    }
}

// The pointer leads into the vector: adding or removing any entry may leave it dangling.
Entry* pEntry(uint32_t id) {
    for (Entry& e : s_tpl.entries)
        if (e.id == id) return &e;
    return nullptr;
}

Entry* pEntryAt(uint32_t kind, const Text& path) {
    for (Entry& e : s_tpl.entries)
        if (e.kind == kind && e.storage == 0 && pSameText(e.path, path)) return &e;
    return nullptr;
}

// The path spelt as the records already spell its folders and entry, so that
// a name typed in another case reaches the same file on every file system.
Text pCanonical(uint32_t kind, const Text& rel) {
    // Built one component at a time, each matched with the corrected part before it. With folder
    // "\Builds" and entry "\Builds\Fire" on record, "\builds\FIRE" first becomes "\Builds", then
    // "\Builds\FIRE", then "\Builds\Fire". A component without a record keeps its typed spelling.
    // The walk starts at 1 to step over the leading separator.
    Text out;
    size_t start = 1;
    while (start <= rel.size()) {
        size_t stop = rel.find(u'\\', start);
        if (stop == Text::npos) stop = rel.size();
        Text next = out + u'\\' + rel.substr(start, stop - start);
        if (stop < rel.size()) {
            for (const Folder& f : s_tpl.folders)
                if (f.kind == kind && pSameText(f.path, next)) next = f.path;
        } else if (const Entry* e = pEntryAt(kind, next)) {
            next = e->path;
        }
        out = next;
        start = stop + 1;
    }
    return out;
}

void pAddFolder(uint32_t kind, const Text& path) {
    for (const Folder& f : s_tpl.folders)
        if (f.kind == kind && pSameText(f.path, path)) return;
    s_tpl.folders.push_back(Folder{pFreeId(s_tpl.folders), kind, path});
}

// Folder records for every level of a relative folder path.
void pAddFolders(uint32_t kind, const Text& path) {
    // For "\A\B" the search from 1 finds the separator at 2 and adds "\A"; the next finds none and
    // adds the whole path. An empty path, for a file directly in the kind's folder, adds nothing.
    for (size_t at = path.find(u'\\', 1);; at = path.find(u'\\', at + 1)) {
        if (at == Text::npos) {
            if (!path.empty()) pAddFolder(kind, path);
            return;
        }
        pAddFolder(kind, path.substr(0, at));
    }
}

// The new entry is not held, so its file is read at the first get unless the caller fills in the
// words. The reference is good only until the next add or removal.
Entry& pAddEntry(uint32_t kind, const Text& path) {
    Entry e{};
    e.id = pFreeId(s_tpl.entries);
    e.kind = kind;
    e.path = path;
    s_tpl.entries.push_back(e);
    return s_tpl.entries.back();
}

// The id is taken by value because a caller may pass it straight from the record that is erased
// here. Listeners hear of it when the id can no longer be looked up.
void pRemoveEntry(uint32_t id) {
    for (size_t i = 0; i < s_tpl.entries.size(); ++i)
        if (s_tpl.entries[i].id == id) {
            s_tpl.entries.erase(s_tpl.entries.begin() + static_cast<std::ptrdiff_t>(i));
            CharCliBroadcast(ACCT_EVENT_TEMPLATE_REMOVED, id);
            return;
        }
}

// A file called just ".txt" is passed over, since cutting the extension would leave it no name.
bool pEndsWithTxt(const Text& name) {
    return name.size() > 4 && pSameText(name.substr(name.size() - 4), u".txt");
}

struct ScanWalk {
    uint32_t kind;
    Text rel;
    std::vector<Text> subFolders;
    std::vector<Text> files;
};

// Only notes the names, files without their extension; pScanFolder turns them into records.
void pScanItem(void* context, const char16_t* name, uint32_t isFolder) {
    ScanWalk* w = static_cast<ScanWalk*>(context);
    const Text n(name);
    if (isFolder)
        w->subFolders.push_back(n);
    else if (pEndsWithTxt(n))
        w->files.push_back(n.substr(0, n.size() - 4));
}

void pScanFolder(uint32_t kind, const Text& rel, uint32_t depth) {
    // Links that loop back up would recurse for ever; real trees are shallow.
    if (depth > 32) return;
    // The listing is finished before any sub-folder is entered, so listings do not nest. The
    // kind's folder is depth 0, and a folder at depth 33 still gets its record but is not read.
    ScanWalk w{kind, rel, {}, {}};
    FileListFolder((pKindDir(kind) + rel).c_str(), pScanItem, &w);
    for (const Text& f : w.files) pAddEntry(kind, rel + u'\\' + f);
    for (const Text& d : w.subFolders) {
        pAddFolder(kind, rel + u'\\' + d);
        pScanFolder(kind, rel + u'\\' + d, depth + 1);
    }
}

// Windows reserves these names in every folder and even with an extension, so "con.txt" would
// reach a device and not a file. The whole component must match: "COM1" is refused, "com10" and
// "console" pass.
bool pIsDeviceName(const Text& part) {
    static const char16_t* const kDevices[] = {u"con", u"prn", u"aux", u"nul"};
    Text low;
    for (char16_t c : part) low += pLower(c);
    for (const char16_t* d : kDevices)
        if (low == d) return true;
    return low.size() == 4 && (low.compare(0, 3, u"com") == 0 || low.compare(0, 3, u"lpt") == 0) &&
           low[3] >= u'1' && low[3] <= u'9';
}

// Reads the entry's file into its words; status as AcctCliTemplateGet*.
bool pReadEntry(Entry* e, uint32_t* status) {
    uint32_t error = 0;
    HFile file = FileOpen(pFilePath(e->kind, e->path).c_str(), FILE_FLAG_READ, &error);
    if (file == nullptr) {
        *status = ACCT_TEMPLATE_STATUS_FILE;
        return false;
    }
    uint32_t size = 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(FileLockData(file, &size));
    // One code of ASCII letters, optionally followed by line ends or blanks.
    char16_t code[ACCT_TEMPLATE_CODE_MAX + 1];
    uint32_t n = 0;
    // No data with size 0 is an empty file and goes on to the decoder as an empty code; no data
    // with a size is a failed read.
    bool ok = bytes != nullptr || size == 0;
    uint32_t end = size;
    while (ok && end > 0 &&
           (bytes[end - 1] == '\r' || bytes[end - 1] == '\n' || bytes[end - 1] == ' '))
        --end;
    // Checked before the copy, so that the text and its terminator fit into the buffer.
    ok = ok && end <= ACCT_TEMPLATE_CODE_MAX;
    // Only visible ASCII passes. "AB\r\n" was trimmed from 4 bytes to 2 and copies "AB", but a
    // blank or line end between letters spoils the file.
    for (uint32_t i = 0; ok && i < end; ++i) {
        ok = bytes[i] >= 0x21 && bytes[i] < 0x7F;
        code[n++] = bytes[i];
    }
    code[n] = 0;
    // The data is given back while the file is still open, and both are released before any result
    // is judged, so no return below leaks them.
    FileUnlockData(file, bytes);
    HandleClose(file);
    // Decoding goes into a local array: after a bad code the entry stays unheld, and the next get
    // tries the file again.
    uint32_t words[ACCT_EQUIP_TEMPLATE_WORDS] = {};
    const bool decoded =
        ok && (e->kind == ACCT_TEMPLATE_SKILLS ? AcctTemplateDecodeSkills(code, words, status)
                                               : AcctTemplateDecodeEquip(code, words, status)) != 0;
    // Whatever status the decoder left is replaced, so callers see one value for every unusable
    // code.
    if (!decoded) {
        if (!ok) LogPrintfA(kLogError, "AcctCli: template file of entry %u is no code", e->id);
        *status = ACCT_TEMPLATE_STATUS_BAD_CODE;
        return false;
    }
    // Words 27 to 34 are the eight bar places. A dropped skill leaves 0 in its place and the
    // others do not move up. Only the words in memory change; the file keeps its code.
    if (e->kind == ACCT_TEMPLATE_SKILLS) {
        // Skills that may not stand on a bar are dropped from files.
        for (uint32_t i = 27; i < 35; ++i) {
            // A skill beyond the loaded table has no row to ask: it is dropped too.
            if (words[i] == 0) continue;
            if (words[i] >= ConstTableRowCount(CONST_TABLE_SKILL) ||
                ConstRowByte(ConstSkillGet(words[i]), 51) != 1)
                words[i] = 0;
        }
    }
    std::memcpy(e->words, words, sizeof(words));
    e->held = true;
    return true;
}

// Gives out a copy of the entry's words. The output is zeroed first, so every failure leaves an
// empty template, and an entry of the other kind is treated like an unknown one.
bool pGet(uint32_t entryId, uint32_t kind, uint32_t* out, uint32_t count, uint32_t* status) {
    *status = ACCT_TEMPLATE_STATUS_PENDING;
    std::memset(out, 0, count * sizeof(uint32_t));
    Entry* e = pEntry(entryId);
    if (e == nullptr || e->kind != kind) {
        *status = ACCT_TEMPLATE_STATUS_FILE;
        return false;
    }
    // A held entry is answered from memory; changes made to its file by other programs show only
    // after a reset and a new scan.
    if (!e->held && !pReadEntry(e, status)) return false;
    std::memcpy(out, e->words, count * sizeof(uint32_t));
    return true;
}

// Writes a code file; refuses an existing file unless overwrite.
bool pWriteFile(uint32_t kind, const Text& rel, const uint32_t* words, bool overwrite,
                uint32_t* status) {
    Array<char16_t> code;
    // Encoded before any file is touched, so a template that cannot be encoded leaves an existing
    // file as it was.
    const uint32_t encoded = kind == ACCT_TEMPLATE_SKILLS ? AcctTemplateEncodeSkills(words, &code)
                                                          : AcctTemplateEncodeEquip(words, &code);
    if (!encoded) {
        *status = ACCT_TEMPLATE_STATUS_BAD_CODE;
        return false;
    }
    const Text full = pFilePath(kind, rel);
    uint32_t error = 0;
    if (!overwrite) {
        // Existence is tested by opening for reading; the handle is closed at once because only
        // the answer matters.
        HFile existing = FileOpen(full.c_str(), FILE_FLAG_READ | FILE_FLAG_READ_ONLY, &error);
        if (existing != nullptr) {
            HandleClose(existing);
            *status = ACCT_TEMPLATE_STATUS_FILE;
            return false;
        }
    }
    // Needed before the open, as the path may name folders that do not exist yet. With no
    // sub-folder the parent is empty and this is the kind's own folder.
    FileCreateFolder((pKindDir(kind) + pParent(rel)).c_str());
    HFile file = FileOpen(full.c_str(), FILE_FLAG_WRITE | FILE_FLAG_REPLACE, &error);
    if (file == nullptr) {
        LogPrintfA(kLogError, "AcctCli: template file cannot be written (error %u)", error);
        *status = ACCT_TEMPLATE_STATUS_FILE;
        return false;
    }
    std::string bytes;
    // Each character becomes one byte; neither the terminator nor a line end goes into the file.
    for (uint32_t i = 0; code[i] != 0; ++i) bytes += static_cast<char>(code[i]);
    const uint32_t written = FileWrite(file, bytes.data(), static_cast<uint32_t>(bytes.size()));
    HandleClose(file);
    if (!written) {
        *status = ACCT_TEMPLATE_STATUS_FILE;
        return false;
    }
    return true;
}

// Records words of the kind written under rel and announces the entry.
void pRecord(uint32_t kind, const Text& rel, const uint32_t* words) {
    // Folders come first, so a listener told of the new entry can already step down to it.
    pAddFolders(kind, pParent(rel));
    Entry* found = pEntryAt(kind, rel);
    const uint32_t count =
        kind == ACCT_TEMPLATE_SKILLS ? ACCT_SKILL_TEMPLATE_WORDS : ACCT_EQUIP_TEMPLATE_WORDS;
    const bool fresh = found == nullptr;
    Entry& e = fresh ? pAddEntry(kind, rel) : *found;
    // A skill template from a caller may be only 35 words long, so reading stops there and the
    // remaining words are cleared.
    for (uint32_t i = 0; i < ACCT_EQUIP_TEMPLATE_WORDS; ++i) e.words[i] = i < count ? words[i] : 0;
    e.held = true;
    CharCliBroadcast(fresh ? ACCT_EVENT_TEMPLATE_ADDED : ACCT_EVENT_TEMPLATE_CHANGED, e.id);
}

uint32_t pSaveNamed(uint32_t kind, uint32_t storage, const char16_t* path, const uint32_t* words,
                    uint32_t* status) {
    ASSERTMSG(kind < 2 && path != nullptr && words != nullptr && status != nullptr,
              "AcctCliTemplate: save arguments");
    char16_t rel[ACCT_TEMPLATE_PATH_CHARS];
    if (!AcctCliTemplateCleanPath(path, rel, ACCT_TEMPLATE_PATH_CHARS)) {
        *status = ACCT_TEMPLATE_STATUS_BAD_NAME;
        return 0;
    }
    (void)storage;
    // Without this step, saving "fire" beside "Fire" would make a second file where the file
    // system tells case apart, while the records know just one.
    const Text at = pCanonical(kind, rel);
    // An existing file is replaced. When the write fails the records are left alone and no event
    // goes out.
    if (!pWriteFile(kind, at, words, true, status)) return 0;
    pRecord(kind, at, words);
    return 1;
}

}  // namespace

bool AcctCliTemplateCleanPath(const char16_t* name, char16_t* out, uint32_t n) {
    ASSERTMSG(name != nullptr && out != nullptr && n > 0, "AcctCliTemplateCleanPath arguments");
    out[0] = 0;
    const char16_t* p = name;
    while (*p == u' ' || *p == u'.') ++p;
    Text clean;
    for (; *p != 0; ++p) {
        const char16_t c = *p;
        // The backslash is missing from this list because it separates folders. Every dot goes, so
        // neither ".." nor an extension can remain: " My/Build.v2 " becomes "MyBuildv2". The test
        // for 128 comes first, since the cast would fold larger characters onto ASCII ones.
        if (c < 32 || (c < 128 && std::strchr(".*:/<>|\"?", static_cast<char>(c)) != nullptr))
            continue;
        clean += c;
    }
    while (!clean.empty() && clean.back() == u' ') clean.pop_back();
    if (clean.size() > ACCT_TEMPLATE_PATH_CHARS) clean.resize(ACCT_TEMPLATE_PATH_CHARS);
    // Folders by "\": empty components go, blanks around a component too
    // (Windows drops trailing ones), and device names are refused.
    Text rel;
    size_t start = 0;
    while (start <= clean.size()) {
        size_t stop = clean.find(u'\\', start);
        if (stop == Text::npos) stop = clean.size();
        Text part = clean.substr(start, stop - start);
        while (!part.empty() && part.front() == u' ') part.erase(0, 1);
        while (!part.empty() && part.back() == u' ') part.pop_back();
        if (!part.empty()) {
            if (pIsDeviceName(part)) return false;
            rel += u'\\';
            rel += part;
        }
        start = stop + 1;
    }
    if (rel.empty()) return false;
    // A long name is cut to what the buffer holds, not refused; the cut
    // leaves no blank or separator at its end.
    if (rel.size() + 1 > n) {
        // n counts the terminator, so a buffer of 260 keeps at most 259 characters.
        rel.resize(n - 1);
        while (!rel.empty() && (rel.back() == u' ' || rel.back() == u'\\')) rel.pop_back();
        if (rel.empty()) return false;
    }
    std::memcpy(out, rel.c_str(), (rel.size() + 1) * sizeof(char16_t));
    return true;
}

void AcctCliTemplateSetUserDir(const char16_t* folder) {
    // The old records must go first: their paths are relative and would point into the new folder.
    AcctCliTemplateShutdown();
    s_tpl.userDir = folder != nullptr ? folder : u"";
}

// Clears the records but keeps the user folder, so a later scan can fill them again.
void AcctCliTemplateShutdown() {
    AcctCliTemplateReset(ACCT_TEMPLATE_SKILLS);
    AcctCliTemplateReset(ACCT_TEMPLATE_EQUIP);
}

void AcctCliTemplateScan(uint32_t kind) {
    ASSERTMSG(kind < 2, "AcctCliTemplateScan: kind");
    if (s_tpl.scanned[kind]) return;
    pScanFolder(kind, Text(), 0);
    // Set before the event, so a listener that asks AcctCliTemplateIsScanned gets 1. Entries found
    // by the scan are not announced one by one.
    s_tpl.scanned[kind] = true;
    CharCliBroadcast(ACCT_EVENT_TEMPLATE_SCANNED, kind);
}

void AcctCliTemplateReset(uint32_t kind) {
    ASSERTMSG(kind < 2, "AcctCliTemplateReset: kind");
    // Runs from the back because an erase shifts only the records behind it. Each entry that goes
    // sends its own removal event.
    for (size_t i = s_tpl.entries.size(); i-- > 0;)
        if (s_tpl.entries[i].kind == kind) pRemoveEntry(s_tpl.entries[i].id);
    for (size_t i = s_tpl.folders.size(); i-- > 0;)
        if (s_tpl.folders[i].kind == kind)
            s_tpl.folders.erase(s_tpl.folders.begin() + static_cast<std::ptrdiff_t>(i));
    s_tpl.scanned[kind] = false;
}

uint32_t AcctCliTemplateIsScanned(uint32_t kind) {
    return kind < 2 && s_tpl.scanned[kind] ? 1u : 0u;
}

uint32_t AcctCliTemplateNextFolder(uint32_t kind, const char16_t* folderPath, uint32_t* folderId) {
    ASSERTMSG(folderPath != nullptr && folderId != nullptr, "AcctCliTemplateNextFolder arguments");
    const Text parent(folderPath);
    // Picks the smallest id above the given one, whatever the order of the records: with ids 5, 2
    // and 7, starting from 2 gives 5, then 7, then 0. As the id is the only state, records may
    // change between two steps.
    uint32_t best = 0;
    for (const Folder& f : s_tpl.folders)
        if (f.kind == kind && f.id > *folderId && (best == 0 || f.id < best) &&
            pSameText(pParent(f.path), parent))
            best = f.id;
    *folderId = best;
    return best != 0 ? 1u : 0u;
}

uint32_t AcctCliTemplateNextFile(uint32_t kind, const char16_t* folderPath, uint32_t* entryId) {
    ASSERTMSG(folderPath != nullptr && entryId != nullptr, "AcctCliTemplateNextFile arguments");
    const Text parent(folderPath);
    uint32_t best = 0;
    for (const Entry& e : s_tpl.entries)
        if (e.kind == kind && e.storage == 0 && e.id > *entryId && (best == 0 || e.id < best) &&
            pSameText(pParent(e.path), parent))
            best = e.id;
    *entryId = best;
    return best != 0 ? 1u : 0u;
}

// The text belongs to the record; copy it if it must outlive a change to the folders.
const char16_t* AcctCliTemplateFolderPath(uint32_t folderId) {
    for (const Folder& f : s_tpl.folders)
        if (f.id == folderId) return f.path.c_str();
    return u"";
}

void AcctCliTemplateDir(uint32_t kind, uint32_t storage, char16_t* out) {
    ASSERTMSG(kind < 2 && out != nullptr, "AcctCliTemplateDir arguments");
    (void)storage;
    Text dir = pKindDir(kind);
    // One place is kept for the terminator, so a longer path is cut to 259 characters.
    if (dir.size() >= ACCT_TEMPLATE_PATH_CHARS) dir.resize(ACCT_TEMPLATE_PATH_CHARS - 1);
    std::memcpy(out, dir.c_str(), (dir.size() + 1) * sizeof(char16_t));
}

const char16_t* AcctCliTemplateName(uint32_t entryId) {
    const Entry* e = pEntry(entryId);
    if (e == nullptr) return u"";
    // In "\A\Fire" the last separator is at 2, so the name starts at 3. The text is the record's
    // own and goes away with it.
    return e->path.c_str() + e->path.rfind(u'\\') + 1;
}

uint32_t AcctCliTemplateType(uint32_t entryId) {
    const Entry* e = pEntry(entryId);
    return e != nullptr ? e->kind : ACCT_TEMPLATE_NONE;
}

uint32_t AcctCliTemplateStorage(uint32_t entryId) {
    // An unknown id answers 0 as well, so this call cannot tell whether an entry exists.
    const Entry* e = pEntry(entryId);
    return e != nullptr ? e->storage : 0;
}

uint32_t AcctCliTemplateGetSkills(uint32_t entryId, uint32_t* skillTemplate, uint32_t* status) {
    return pGet(entryId, ACCT_TEMPLATE_SKILLS, skillTemplate, ACCT_SKILL_TEMPLATE_WORDS, status)
               ? 1u
               : 0u;
}

uint32_t AcctCliTemplateGetEquip(uint32_t entryId, uint32_t* equipTemplate, uint32_t* status) {
    return pGet(entryId, ACCT_TEMPLATE_EQUIP, equipTemplate, ACCT_EQUIP_TEMPLATE_WORDS, status)
               ? 1u
               : 0u;
}

uint32_t AcctCliTemplateSaveSkills(uint32_t storage, const char16_t* path,
                                   const uint32_t* skillTemplate, uint32_t* status) {
    return pSaveNamed(ACCT_TEMPLATE_SKILLS, storage, path, skillTemplate, status);
}

uint32_t AcctCliTemplateSaveEquip(uint32_t storage, const char16_t* path,
                                  const uint32_t* equipTemplate, uint32_t* status) {
    return pSaveNamed(ACCT_TEMPLATE_EQUIP, storage, path, equipTemplate, status);
}

uint32_t AcctCliTemplateRename(uint32_t entryId, const char16_t* path, uint32_t* status) {
    ASSERTMSG(path != nullptr && status != nullptr, "AcctCliTemplateRename arguments");
    Entry* e = pEntry(entryId);
    if (e == nullptr) {
        *status = ACCT_TEMPLATE_STATUS_FILE;
        return 0;
    }
    char16_t rel[ACCT_TEMPLATE_PATH_CHARS];
    if (!AcctCliTemplateCleanPath(path, rel, ACCT_TEMPLATE_PATH_CHARS)) {
        *status = ACCT_TEMPLATE_STATUS_BAD_NAME;
        return 0;
    }
    const uint32_t kind = e->kind;
    const Text at = pCanonical(kind, rel);
    uint32_t words[ACCT_EQUIP_TEMPLATE_WORDS] = {};
    // The template must be readable before anything is written. Its words are copied out because
    // the delete below destroys the record that e points to.
    if (!e->held && !pReadEntry(e, status)) return 0;
    std::memcpy(words, e->words, sizeof(words));
    // The path was spelt by the records, so a new name that differs only in case finds the entry
    // itself and is refused.
    if (pEntryAt(kind, at) != nullptr) {
        // Never onto another entry (nor onto itself: nothing would be left).
        *status = ACCT_TEMPLATE_STATUS_FILE;
        return 0;
    }
    // The disk is asked as well, as a file may exist that no record knows. Writing comes before
    // deleting, so a failure here leaves the old file and record intact.
    if (!pWriteFile(kind, at, words, false, status)) return 0;
    uint32_t deleted = ACCT_TEMPLATE_STATUS_PENDING;
    // A failed delete does not undo the rename: the call still answers 1, and both files keep
    // their records.
    if (!AcctCliTemplateDelete(entryId, &deleted))
        LogPrintfA(kLogError, "AcctCli: renamed template %u left its old file", entryId);
    // The renamed template is a new entry. It takes the smallest free id, often the one just
    // released but a lower one if there is a gap, so callers must not rely on the old id.
    pRecord(kind, at, words);
    return 1;
}

uint32_t AcctCliTemplateDelete(uint32_t entryId, uint32_t* status) {
    ASSERTMSG(status != nullptr, "AcctCliTemplateDelete arguments");
    *status = ACCT_TEMPLATE_STATUS_PENDING;
    Entry* e = pEntry(entryId);
    if (e == nullptr) {
        *status = ACCT_TEMPLATE_STATUS_FILE;
        return 0;
    }
    uint32_t error = 0;
    // The file goes first; if that fails the record stays, so the entry remains listed and the
    // delete can be tried again.
    if (!FileDeleteByName(pFilePath(e->kind, e->path).c_str(), &error)) {
        LogPrintfA(kLogError, "AcctCli: template file cannot be deleted (error %u)", error);
        *status = ACCT_TEMPLATE_STATUS_FILE;
        return 0;
    }
    pRemoveEntry(entryId);
    return 1;
}
