// The template windows over a temporary user folder: natively through a small
// disk and folder provider over the host's files, under Wine through the
// program's own providers. The store's events reach the frames, and the
// chat lines the windows post are kept.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Base/rtl/File.h"
#include "Engine/frame/FrMsg.h"
#include "InvWorldFixture.h"
#include "client/game/AcctCliTemplate.h"
#include "client/game/CharCli.h"
#include "client/game/CommCli.h"
#ifdef _WIN32
#include "client/net/FileProvider.h"
#endif

namespace ITmplStore {

namespace fs = std::filesystem;

inline std::vector<std::u16string>& ChatLines() {
    static std::vector<std::u16string> lines;
    return lines;
}
inline void Broadcast(uint32_t code, uintptr_t word0, uintptr_t word1) {
    if (code == COMM_EVENT_LINE && word1)
        ChatLines().push_back(reinterpret_cast<const char16_t*>(word1));
    FrBroadcast(code, word0, word1);
}

#ifndef _WIN32
inline std::string HostPath(const char16_t* path) {
    std::string s;
    for (; *path; ++path) s += *path == u'\\' ? '/' : static_cast<char>(*path);
    return s;
}
class CHostDisk final : public IFileDisk {
public:
    explicit CHostDisk(std::string path) : m_path(std::move(path)) {
        std::ifstream in(m_path, std::ios::binary);
        m_data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool IsReady() override { return true; }
    const void* GetData(uint32_t* size) override {
        *size = static_cast<uint32_t>(m_data.size());
        return m_data.data();
    }
    void DataRelease(const void*) override {}
    bool Write(const void* data, uint32_t size, uint32_t) override {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), size);
        return static_cast<bool>(out);
    }
    void Release() override { delete this; }

private:
    std::string m_path;
    std::string m_data;
};
inline bool FullPath(char16_t* out, const char16_t* path, uint32_t size) {
    std::u16string p(path);
    if (p.size() >= size) return false;
    std::copy(p.begin(), p.end(), out);
    out[p.size()] = 0;
    return true;
}
inline IFileDisk* Open(const char16_t* path, uint32_t flags, uint32_t* error) {
    const std::string p = HostPath(path);
    if (!(flags & FILE_FLAG_WRITE) && !fs::is_regular_file(p)) {
        *error = FILE_ERR_NOT_FOUND;
        return nullptr;
    }
    if ((flags & FILE_FLAG_WRITE) && !fs::is_directory(fs::path(p).parent_path())) {
        *error = FILE_ERR_PATH;
        return nullptr;
    }
    return new CHostDisk(p);
}
inline uint32_t Remove(const char16_t* path) {
    std::error_code ec;
    return fs::remove(HostPath(path), ec) ? FILE_ERR_OK : FILE_ERR_NOT_FOUND;
}
inline uint32_t Create(const char16_t* path) {
    std::error_code ec;
    fs::create_directories(HostPath(path), ec);
    return fs::is_directory(HostPath(path)) ? FILE_ERR_OK : FILE_ERR_PATH;
}
inline uint32_t List(const char16_t* path, FileListProc proc, void* context) {
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(HostPath(path), ec)) {
        const std::string name = item.path().filename().string();
        proc(context, std::u16string(name.begin(), name.end()).c_str(),
             item.is_directory() ? 1u : 0u);
    }
    return FILE_ERR_OK;
}
inline const FileDiskProvider kDisk = {FullPath, Open, Remove, nullptr};
inline const FileFolderProvider kFolders = {Create, List};
#endif

}  // namespace ITmplStore

class TemplatesStoreTest : public InvWorldTest {
protected:
    void SetUp() override {
        InvWorldTest::SetUp();
        static int s_run = 0;
        m_root = ITmplStore::fs::temp_directory_path() /
                 ("zv_tplwin_" +
                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
                  "_" + std::to_string(++s_run));
        ITmplStore::fs::create_directories(m_root);
#ifdef _WIN32
        FileProviderInstall();
#else
        FileSetDiskProvider(&ITmplStore::kDisk);
        FileSetFolderProvider(&ITmplStore::kFolders);
#endif
        m_previous = CharCliGetBroadcast();
        CharCliSetBroadcast(ITmplStore::Broadcast);
        ItCliSetBroadcast(ITmplStore::Broadcast);
        const std::string root = m_root.string();
        AcctCliTemplateSetUserDir(std::u16string(root.begin(), root.end()).c_str());
        ITmplStore::ChatLines().clear();
        // Player names are encoded texts: text 8 around a literal.
        CharCliPlayerSet(kInvPlayer, kInvOwnAgent,
                         TextEncodeFmt(8, TEXT_PARAM_STR1, u"Own", TEXT_PARAM_END));
        CharCliPlayerGetRow(kInvPlayer)->words[5] = 1;
    }
    void TearDown() override {
        AcctCliTemplateShutdown();
        CommCliClearCache();
        CharCliSetBroadcast(m_previous);
        ItCliSetBroadcast(nullptr);
        InvWorldTest::TearDown();
#ifndef _WIN32
        FileSetDiskProvider(nullptr);
        FileSetFolderProvider(nullptr);
#endif
        std::error_code ec;
        for (int i = 0;
             i < 400 && ITmplStore::fs::remove_all(m_root, ec) == static_cast<std::uintmax_t>(-1);
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ITmplStore::fs::path KindDir(uint32_t kind) const {
        return m_root / "Templates" / (kind == 0 ? "Skills" : "Equipment");
    }
    void Put(uint32_t kind, const std::string& rel, const std::string& content) {
        const ITmplStore::fs::path p = KindDir(kind) / rel;
        ITmplStore::fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << content;
    }
    // Disk writes finish in the background on Windows: wait for the expected content.
    std::string Read(uint32_t kind, const std::string& rel,
                     const std::string& expected = {}) const {
        std::string got;
        for (int i = 0; i < 400; ++i) {
            std::ifstream in(KindDir(kind) / rel, std::ios::binary);
            got.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (expected.empty() || got == expected) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return got;
    }
    // The text id a chat line begins with is the encoding of that id.
    static bool LineIs(const std::u16string& line, uint32_t textId) {
        const std::u16string id = TextEncodeId(textId);
        return line.compare(0, id.size(), id) == 0;
    }
    ITmplStore::fs::path m_root;
    CharCliBroadcastProc m_previous = nullptr;
};
