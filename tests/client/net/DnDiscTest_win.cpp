// The archive install from discs, from a fixture folder: a data folder with
// the discs' archives "Zv.dat" and "Zv2.dat" and, beside it, the
// "CDROM.ini" of the disc in the drive. The user's part (changing discs,
// closing the window) is played from the dialogs' poll, with real window
// messages: a device arrival retries the prompt, WM_CLOSE cancels.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/net/DnApi.h"
#include "client/net/DnDisc.h"
#include "client/net/ExeFile.h"
#include "platform/OsWindow.h"

namespace {

std::u16string pTemp(const char16_t* name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    wchar_t full[MAX_PATH];
    GetFullPathNameW(dir, MAX_PATH, full, nullptr);
    return std::u16string(reinterpret_cast<const char16_t*>(full)) + name;
}
const wchar_t* pW(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

std::vector<uint8_t> pData(uint32_t seed, uint32_t n) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return v;
}

// The disc description as a marked 16-bit text.
void pWriteIni(const std::u16string& path, const char* body) {
    std::u16string text = u"\xFEFF";
    for (const char* p = body; *p; ++p) text += static_cast<char16_t>(*p);
    // The client's reader may still be closing its handle on a worker thread.
    HANDLE f = INVALID_HANDLE_VALUE;
    for (int i = 0; i < 200 && f == INVALID_HANDLE_VALUE; ++i) {
        f = CreateFileW(pW(path), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0,
                        nullptr);
        if (f == INVALID_HANDLE_VALUE) Sleep(10);
    }
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    std::vector<uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
}

void pWriteArchive(const std::u16string& path,
                   const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& files) {
    DeleteFileW(pW(path));
    uint32_t error = 0;
    CArchiveFile* a = ExeFileArchiveOpen(path.c_str(), FILE_FLAG_WRITE, &error, nullptr);
    ASSERT_NE(a, nullptr) << error;
    for (const auto& f : files) {
        uint32_t mark = 0;
        ExeFileStreamWrite(a, f.first, 0, f.second.data(), static_cast<uint32_t>(f.second.size()),
                           0, &mark);
        ExeFileStreamClose(a, f.first, 0, &mark);
    }
    ExeFileArchiveWaitIdle(a);
    ExeFileArchiveRelease(a);
}

bool pRead(CArchiveFile* a, uint32_t id, std::vector<uint8_t>* out) {
    uint32_t mark = 0;
    if (!ExeFileStreamOpen(a, id, 0, FILE_FLAG_READ, &mark)) return false;
    uint32_t size = 0;
    const void* p = ExeFileStreamGetData(a, id, 0, &size);
    out->assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + size);
    ExeFileDataRelease(p);
    ExeFileStreamClose(a, id, 0, &mark);
    return true;
}

const char kDisc1[] = "[CDROM]\r\nBytes = 600, 1000\r\nDisc = 1, 2\r\nChapter = 3\r\n";
const char kDisc2OtherChapter[] = "[CDROM]\r\nBytes = 400, 1000\r\nDisc = 2, 2\r\nChapter = 4\r\n";
const char kDisc2[] = "[CDROM]\r\nBytes = 400, 1000\r\nDisc = 2, 2\r\nChapter = 3\r\n";

// What the user does at each disc prompt, one step a prompt.
struct User {
    std::u16string ini;
    std::vector<const char*> discs;  // the description to put in the drive; null closes
    size_t step = 0;
    int sinceAction = 0;
    int prompts = 0;
    std::vector<uint32_t> chapters;
};
User* g_user = nullptr;

void pUserSleep(uint32_t) {
    User& u = *g_user;
    Sleep(1);
    // Let the last action's message be handled before acting again.
    if (++u.sinceAction < 20) return;
    HWND w = reinterpret_cast<HWND>(OsWindowGetCurrent());
    if (w == nullptr) return;
    u.sinceAction = 0;
    u.prompts += 1;
    if (u.step >= u.discs.size() || u.discs[u.step] == nullptr) {
        PostMessageW(w, WM_CLOSE, 0, 0);
        return;
    }
    pWriteIni(u.ini, u.discs[u.step++]);
    // The system sends device notices (they cannot be posted).
    SendMessageW(w, WM_DEVICECHANGE, 0x8000, 0);
}

struct DnDiscTest : ::testing::Test {
    void SetUp() override {
        root = pTemp(u"zv_disc_fixture");
        source = root + u"\\Data";
        CreateDirectoryW(pW(root), nullptr);
        CreateDirectoryW(pW(source), nullptr);
        ini = root + u"\\CDROM.ini";
        DeleteFileW(pW(ini));
        target = pTemp(u"zv_disc_target.dat");
        DeleteFileW(pW(target));
        pWriteArchive(source + u"\\Zv.dat", {{10, pData(1, 3000)}, {11, pData(2, 200)}});
        pWriteArchive(source + u"\\Zv2.dat", {{20, pData(3, 5000)}});
        user.ini = ini;
        g_user = &user;
        DnHooks h{};
        h.sleep = pUserSleep;
        h.now = [] { return static_cast<uint32_t>(GetTickCount()); };
        h.setChapter = [](uint32_t chapter) { g_user->chapters.push_back(chapter); };
        DnSetHooks(&h);
    }
    void TearDown() override {
        DnSetHooks(nullptr);
        g_user = nullptr;
        DeleteFileW(pW(ini));
        // The archive's OS file closes on a worker thread after its release.
        for (int i = 0; i < 500 && !DeleteFileW(pW(target)) &&
                        GetFileAttributesW(pW(target)) != INVALID_FILE_ATTRIBUTES;
             ++i)
            Sleep(10);
    }
    CArchiveFile* OpenTarget() {
        uint32_t error = 0;
        CArchiveFile* a = ExeFileArchiveOpen(target.c_str(), FILE_FLAG_WRITE, &error, nullptr);
        EXPECT_NE(a, nullptr) << error;
        return a;
    }
    std::u16string root, source, ini, target;
    User user;
};

}  // namespace

// Both discs in turn; the second disc is first offered with another chapter,
// which is refused with the prompt; then every file is in the local archive
// and the chapter is recorded.
TEST_F(DnDiscTest, InstallsEveryDiscAndRecordsTheChapter) {
    pWriteIni(ini, kDisc1);
    user.discs = {kDisc2OtherChapter, kDisc2};
    CArchiveFile* a = OpenTarget();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(DnDiscInstall(source.c_str(), a));
    EXPECT_EQ(user.prompts, 2);
    EXPECT_EQ(user.chapters, (std::vector<uint32_t>{3}));
    ExeFileArchiveWaitIdle(a);
    std::vector<uint8_t> v;
    ASSERT_TRUE(pRead(a, 10, &v));
    EXPECT_EQ(v, pData(1, 3000));
    ASSERT_TRUE(pRead(a, 11, &v));
    EXPECT_EQ(v, pData(2, 200));
    ASSERT_TRUE(pRead(a, 20, &v));
    EXPECT_EQ(v, pData(3, 5000));
    ExeFileArchiveRelease(a);
}

// No disc description in the drive: the prompt asks for disc 1; closing it
// cancels the install, which then records nothing.
TEST_F(DnDiscTest, ClosedPromptCancels) {
    user.discs = {nullptr};
    CArchiveFile* a = OpenTarget();
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(DnDiscInstall(source.c_str(), a));
    EXPECT_EQ(user.prompts, 1);
    EXPECT_TRUE(user.chapters.empty());
    std::vector<uint8_t> v;
    EXPECT_FALSE(pRead(a, 10, &v));
    ExeFileArchiveWaitIdle(a);
    ExeFileArchiveRelease(a);
}

// No install source recorded: nothing to do.
TEST_F(DnDiscTest, NoSourceIsNothingToInstall) {
    DnHooks h{};
    h.installSource = [](char16_t* out, uint32_t) { out[0] = 0; };
    h.setChapter = [](uint32_t chapter) { g_user->chapters.push_back(chapter); };
    DnSetHooks(&h);
    EXPECT_TRUE(DnArchiveInstallFromDisc());
    EXPECT_TRUE(user.chapters.empty());
}
