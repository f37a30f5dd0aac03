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
#include "HostFilesFixture.h"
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
        FileSetDiskProvider(&kHostDisk);
        FileSetFolderProvider(&kHostFolders);
#endif
        m_previous = GameGetBroadcast();
        GameSetBroadcast(ITmplStore::Broadcast);
        const std::string root = m_root.string();
        AcctCliTemplateSetUserDir(std::u16string(root.begin(), root.end()).c_str());
        ITmplStore::ChatLines().clear();
        CharCliPlayerSet(kInvPlayer, kInvOwnAgent, u"Own");
        CharCliPlayerGetRow(kInvPlayer)->words[5] = 1;
    }
    void TearDown() override {
        AcctCliTemplateShutdown();
        CommCliClearCache();
        GameSetBroadcast(m_previous);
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
    GameBroadcastProc m_previous = nullptr;
};
