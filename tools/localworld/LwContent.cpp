#include "LwContent.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace {

void pPut(FsBytes& out, uint32_t w) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
}

// A decimal or 0x-hex id, nonzero, below 2^31 (bit 31 marks a twin).
bool pParseId(const std::string& s, uint32_t* id) {
    uint64_t v = 0;
    size_t i = 0;
    const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    if (hex) i = 2;
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * (hex ? 16 : 10) + uint64_t(d);
        if (v >= 0x80000000u) return false;
    }
    if (v == 0) return false;
    *id = uint32_t(v);
    return true;
}

// What a reserved id stands for, or nullptr.
const char* pReserved(uint32_t id) {
    switch (id) {
        case 4096:
        case 4097:
            return "a dependency table's base id";
        case 4102:
            return "the start file's base id";
        case LW_DEP_FILE:
            return "the local world's dependency table";
        case LW_START_FILE:
            return "the local world's start file";
        default:
            return nullptr;
    }
}

bool pExists(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return in.good();
}

// A plain file name: no folder part, not "." or "..".
bool pPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string::npos;
}

// A relative path inside the manifest's folder.
bool pInsidePath(const std::string& path) {
    if (path.empty() || path[0] == '/' || path[0] == '\\' || path.find(':') != std::string::npos)
        return false;
    std::string part;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/' || path[i] == '\\') {
            if (part.empty() || part == "..") return false;
            part.clear();
        } else {
            part += path[i];
        }
    }
    return true;
}

}  // namespace

const std::vector<std::string>& LwManifestKinds() {
    // table: the game-rule table file; text: a text file; font: a font
    // range; form: the layout form file; image, cursor, markup: textures,
    // cursors and the markup image sheet; texture: a picture a window loads
    // as a texture of its own, never through the frame content's rectangles
    // (its sides may be of any power of two); sound, tone, env: the sound
    // category file, MP3 tones and the environment file; model: a model
    // file; map: a packed map; effects: the model effect file; composites:
    // the composite data file; data: bytes no reader of the interface opens.
    static const std::vector<std::string> kinds = {
        "table", "text", "font",  "form", "image",   "cursor",     "markup", "sound",
        "tone",  "env",  "model", "map",  "effects", "composites", "data",   "texture"};
    return kinds;
}

bool LwManifestParse(const std::string& text, const std::string& sourceDir,
                     const std::string& builtDir, std::vector<LwManifestEntry>* entries,
                     std::string* error) {
    entries->clear();
    std::map<uint32_t, uint32_t> used;  // id -> line
    std::istringstream lines(text);
    std::string raw;
    uint32_t number = 0;
    auto fail = [&](const std::string& why) {
        *error = "manifest line " + std::to_string(number) + ": " + why;
        entries->clear();
        return false;
    };
    while (std::getline(lines, raw)) {
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::istringstream fields(raw);
        std::vector<std::string> f;
        for (std::string w; fields >> w;) f.push_back(w);
        if (f.empty() || f[0][0] == '#') continue;
        if (f.size() != 4 && !(f.size() == 5 && f[4].rfind("needs=", 0) == 0))
            return fail(
                "needs four fields (file id, base id, kind, source) and at most needs=, has " +
                std::to_string(f.size()));
        LwManifestEntry e;
        e.line = number;
        if (f.size() == 5) {
            // Base ids of earlier lines only: the table then names no missing
            // file and no cycle.
            std::istringstream list(f[4].substr(6));
            std::string item;
            bool any = false;
            while (std::getline(list, item, ',')) {
                uint32_t id = 0;
                bool earlier = false;
                if (!pParseId(item, &id))
                    return fail("\"" + item + "\" in needs= is not a base id");
                for (const LwManifestEntry& prior : *entries)
                    earlier = earlier || prior.baseId == id;
                if (!earlier)
                    return fail("needs " + std::to_string(id) +
                                ", which is no base id of an earlier line");
                e.needs.push_back(id);
                any = true;
            }
            if (!any) return fail("needs= lists no base id");
        }
        if (!pParseId(f[0], &e.fileId))
            return fail("\"" + f[0] + "\" is not a file id (decimal or 0x hex, 1 to 2^31 - 1)");
        if (!pParseId(f[1], &e.baseId))
            return fail("\"" + f[1] + "\" is not a base id (decimal or 0x hex, 1 to 2^31 - 1)");
        if (e.fileId < e.baseId)
            return fail("file id " + std::to_string(e.fileId) + " is below its base id " +
                        std::to_string(e.baseId));
        for (uint32_t id : {e.baseId, e.fileId}) {
            if (const char* what = pReserved(id))
                return fail("id " + std::to_string(id) + " is reserved for " + what);
            auto it = used.find(id);
            if (it != used.end())
                return fail("duplicate id " + std::to_string(id) + " (already on line " +
                            std::to_string(it->second) + ")");
        }
        e.kind = f[2];
        bool known = false;
        for (const std::string& k : LwManifestKinds()) known = known || k == e.kind;
        if (!known) return fail("unknown kind \"" + e.kind + "\"");
        e.source = f[3];
        const size_t colon = e.source.find(':');
        if (colon != std::string::npos) {
            e.builder = e.source.substr(0, colon);
            const std::string name = e.source.substr(colon + 1);
            if (e.builder.empty() || !pPlainName(name))
                return fail("\"" + e.source + "\" is not <builder>:<file name>");
            e.path = builtDir + "/" + name;
            if (!pExists(e.path))
                return fail("missing source \"" + e.source + "\" (" + e.path + " not built by " +
                            e.builder + ")");
        } else {
            if (!pInsidePath(e.source))
                return fail("\"" + e.source + "\" is not a path inside the manifest's folder");
            e.path = sourceDir + "/" + e.source;
            if (!pExists(e.path))
                return fail("missing source \"" + e.source + "\" (" + e.path + ")");
        }
        used[e.baseId] = number;
        used[e.fileId] = number;
        entries->push_back(std::move(e));
    }
    if (entries->empty()) {
        *error = "manifest: names no file";
        return false;
    }
    return true;
}

bool LwManifestLoad(const std::string& manifestPath, const std::string& builtDir,
                    std::vector<LwFile>* files, std::string* error) {
    files->clear();
    std::ifstream in(manifestPath, std::ios::binary);
    if (!in) {
        *error = "manifest: cannot read " + manifestPath;
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    const size_t slash = manifestPath.find_last_of("/\\");
    const std::string dir = slash == std::string::npos ? "." : manifestPath.substr(0, slash);
    std::vector<LwManifestEntry> entries;
    if (!LwManifestParse(text, dir, builtDir, &entries, error)) return false;
    for (const LwManifestEntry& e : entries) {
        // One read per file: a stream iterator per byte is slow in the
        // unoptimised sanitizer builds that load the whole project.
        std::ifstream file(e.path, std::ios::binary | std::ios::ate);
        LwFile f{e.fileId, e.baseId, e.source, FsBytes{}, e.needs};
        if (file) {
            f.data.resize(size_t(std::max<std::streamoff>(file.tellg(), 0)));
            file.seekg(0);
            file.read(reinterpret_cast<char*>(f.data.data()), std::streamsize(f.data.size()));
        }
        if (!file.good()) {
            *error = "manifest line " + std::to_string(e.line) + ": cannot read " + e.path;
            files->clear();
            return false;
        }
        files->push_back(std::move(f));
    }
    return true;
}

FsBytes LwDependencyTable(const std::vector<LwFile>& files) {
    FsBytes t;
    pPut(t, 0);
    for (const LwFile& f : files) {
        pPut(t, f.fileId);
        pPut(t, f.baseId);
        for (uint32_t need : f.needs) pPut(t, need);
        pPut(t, 0);
    }
    return t;
}

void LwFillServer(const std::vector<LwFile>& files, FsServerConfig* config) {
    config->depFileId = LW_DEP_FILE;
    config->startFileId = LW_START_FILE;
    config->files[LW_DEP_FILE].plain = LwDependencyTable(files);
    // The start file stands for the servers' program; the client compares
    // its id and never runs it unsigned.
    static const char kStart[] = "local world start file";
    config->files[LW_START_FILE].plain = FsBytes(kStart, kStart + sizeof(kStart) - 1);
    for (const LwFile& f : files) config->files[f.fileId].plain = f.data;
}

std::vector<uint8_t> LwCharacterSummary(uint32_t appearance, uint32_t campaign, uint32_t level,
                                        uint32_t mapId) {
    std::vector<uint8_t> out;
    auto put = [&out](uint32_t v, uint32_t bytes) {
        for (uint32_t i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    put(6, 2);                                                 // version
    put(mapId, 2);                                             // the map last on
    put(uint32_t('b' | 'w' << 8 | 'e' << 16 | 'n' << 24), 4);  // location "bwen"
    put(appearance, 4);
    out.insert(out.end(), 16, 0);                    // no guild key
    put((campaign & 0xF) | (level & 0x1F) << 4, 4);  // campaign, level
    put(0, 1);                                       // no components
    put(0, 4);                                       // bytes 33-36 unused
    return out;
}
