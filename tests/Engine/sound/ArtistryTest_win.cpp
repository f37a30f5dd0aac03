// The music plug-in found the way the client finds it: the registry value
// MusicPath of HKEY_LOCAL_MACHINE\Software\MusicLink (in the tests' private
// Wine prefix) names the folder of a stand-in ml_Zarvane.dll.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/sound/MusicPlugin.h"
#include "Engine/sound/Artistry.h"

namespace {

std::wstring WinPath(const char* dir) {
    std::wstring w;
    if (dir[0] == '/') w = L"Z:";  // a Unix build folder as Wine sees it
    for (const char* p = dir; *p; ++p) w += *p == '/' ? L'\\' : wchar_t(uint8_t(*p));
    return w;
}

void SetMusicPath(const std::wstring& folder) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\MusicLink", 0, nullptr, 0,
                              KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"MusicPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   DWORD((folder.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

class ArtistryWinTest : public ::testing::Test {
protected:
    void TearDown() override {
        ArtistryUnload();
        MusicPluginState = MUSIC_PLUGIN_NONE;
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\MusicLink");
    }
};

}  // namespace

TEST_F(ArtistryWinTest, LoadsTheRegisteredPlugin) {
    SetMusicPath(WinPath(ZV_SND_PLUGIN_DIR));
    ASSERT_TRUE(ArtistryLoad());
    EXPECT_EQ(MusicPluginGetState(), 2u);
    const uint32_t record[6] = {1, 4, 0, 0, 0, 0};
    uint32_t id = ArtistryStartStream(record);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(MusicPluginGetState(), 3u);
    SndWaveFormat f{};
    ASSERT_TRUE(ArtistryGetStreamFormat(id, &f));
    EXPECT_EQ(f.samplesPerSec, 22050u);
    EXPECT_EQ(f.avgBytesPerSec, 88200u);
    EXPECT_EQ(f.blockAlign, 4u);
    // The stand-in gives 64 bytes per call: 1000 bytes take 16 calls, and the
    // bytes are one ramp from 0.
    std::vector<uint8_t> buf(1000);
    EXPECT_EQ(ArtistryReadStream(id, buf.data(), 1000), 1000u);
    for (size_t i = 0; i < buf.size(); ++i) ASSERT_EQ(buf[i], uint8_t(i)) << i;
    EXPECT_EQ(ArtistryGetStreamVolume(id), -250);
    ArtistryStopStream(id);
    EXPECT_EQ(MusicPluginGetState(), 2u);
    ArtistryUnload();
    EXPECT_EQ(MusicPluginGetState(), 0u);
}

TEST_F(ArtistryWinTest, FolderWithoutTheLibraryStaysInstalled) {
    SetMusicPath(WinPath(ZV_SND_FIXTURES));  // a folder without ml_Zarvane.dll
    EXPECT_FALSE(ArtistryLoad());
    EXPECT_EQ(MusicPluginGetState(), 1u);
    ArtistryUnload();
    EXPECT_EQ(MusicPluginGetState(), 1u);
    // No value at all: not installed.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\MusicLink");
    EXPECT_FALSE(ArtistryLoad());
    EXPECT_EQ(MusicPluginGetState(), 0u);
}
