// Every interface file of the local world's manifest, whatever its id, read
// by the client's reader of its kind: images, cursors and the markup sheet
// decode to textures the frame system can take (sides powers of two, width
// at least height, cursors 32 x 32), and pictures that a window loads as
// textures of its own to powers of two of any proportions; the form, sound category and
// environment files are profile texts that yield forms, categories and
// environments; tones are MP3 streams the decoder opens.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Base/rtl/Profile.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/Trn.h"
#include "Engine/frame/FrForm.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrTree.h"
#include "Engine/graphics/GrImage.h"
#include "Engine/graphics/Img/ImgFmt.h"
#include "Engine/model/Model.h"
#include "Engine/sound/Mp3Api.h"
#include "Engine/sound/SndCategory.h"
#include "Engine/sound/SndEnvironment.h"
#include "LwContent.h"
#include "Products/Zv/Gm/GmView.h"
#include "TestFile.h"

namespace {

std::vector<LwManifestEntry> pEntries() {
    const std::string text = TestReadText(ZV_LW_MANIFEST);
    const std::string manifest = ZV_LW_MANIFEST;
    std::vector<LwManifestEntry> entries;
    std::string error;
    EXPECT_TRUE(LwManifestParse(text, manifest.substr(0, manifest.find_last_of('/')), ZV_LW_BUILT,
                                &entries, &error))
        << error;
    return entries;
}

std::vector<uint8_t> pBytes(const LwManifestEntry& e) { return TestReadFile(e.path); }

bool pPowerOfTwo(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// UTF-16 little-endian text with its byte-order mark, as characters.
std::u16string pProfileText(const std::vector<uint8_t>& bytes) {
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(char16_t(bytes[i] | bytes[i + 1] << 8));
    return text;
}

uint32_t pSectionCount(const std::u16string& text) {
    HProfile p = ProfileCreate();
    ProfileParseText(p, text.data(), uint32_t(text.size()));
    HProfSectionEnum e = ProfileSectionEnumCreate(p);
    uint32_t n = 0;
    while (ProfileSectionEnumNext(e)) ++n;
    HandleClose(e);
    HandleClose(p);
    return n;
}

TEST(LwUiContent, EveryInterfaceFileReadsBackByItsKind) {
    uint32_t seen[4] = {};  // images, profiles, tones, cursors
    Mp3Init();
    for (const LwManifestEntry& e : pEntries()) {
        const std::string where = "manifest line " + std::to_string(e.line) + " (" + e.source + ")";
        const std::vector<uint8_t> bytes = pBytes(e);
        if (e.kind == "image" || e.kind == "cursor" || e.kind == "markup" || e.kind == "texture") {
            ++seen[0];
            uint8_t* image = nullptr;
            uint32_t format = 0, size[2] = {0, 0}, levels = 0;
            ASSERT_TRUE(GrImageDecode(uint32_t(bytes.size()), bytes.data(), &image, nullptr,
                                      &format, size, &levels))
                << where;
            MemFree(image);
            EXPECT_TRUE(pPowerOfTwo(size[0]) && pPowerOfTwo(size[1])) << where;
            // The frame content asserts on a rectangle's texture taller than wide.
            if (e.kind != "texture") {
                EXPECT_GE(size[0], size[1]) << where;
            }
            if (e.kind == "cursor") {
                ++seen[3];
                EXPECT_EQ(size[0], 32u) << where;
                EXPECT_EQ(size[1], 32u) << where;
            }
        } else if (e.kind == "form" || e.kind == "sound" || e.kind == "env") {
            ++seen[1];
            const std::u16string text = pProfileText(bytes);
            ASSERT_FALSE(text.empty()) << where;
            EXPECT_EQ(text[0], 0xFEFF) << where;
            EXPECT_GT(pSectionCount(text), 0u) << where;
            if (e.kind == "sound") {
                EXPECT_TRUE(SndCategoryLoadText(text.data(), uint32_t(text.size()))) << where;
                SndCategoriesDestroy();
            } else if (e.kind == "env") {
                EXPECT_TRUE(SndEnvironmentLoadText(text.data(), uint32_t(text.size()))) << where;
                SndEnvironmentsFree();
            }
        } else if (e.kind == "tone") {
            ++seen[2];
            Mp3State state{};
            EXPECT_TRUE(Mp3Open(&state, bytes.data(), uint32_t(bytes.size()), nullptr)) << where;
            Mp3Close(&state);
        }
    }
    // The root's six standard cursors, the form file, the two sound files and
    // at least one tone are among them.
    EXPECT_EQ(seen[3], 6u);
    EXPECT_EQ(seen[1], 3u);
    EXPECT_GT(seen[0], seen[3]);
    EXPECT_GT(seen[2], 0u);
}

// Every packed map expands to the client form, with the files it needs (its
// props' models) in the archive as the file client delivers them first, and
// the expanded map loads at its size.
TEST(LwUiContent, EveryMapExpandsAndLoads) {
    uint32_t maps = 0;
    const std::vector<LwManifestEntry> entries = pEntries();
    for (const LwManifestEntry& e : entries) {
        if (e.kind != "map") continue;
        ++maps;
        const std::string where = "manifest line " + std::to_string(e.line) + " (" + e.source + ")";
        HArchive archive = FileArchiveAttach(FileMemArchiveCreate());
        FileArchiveSetDefault(archive);
        for (uint32_t need : e.needs)
            for (const LwManifestEntry& n : entries) {
                if (n.baseId != need) continue;
                const std::vector<uint8_t> data = pBytes(n);
                uint32_t error = 0;
                HFile f = FileOpenStream(nullptr, n.baseId, 0, FILE_FLAG_WRITE, &error);
                ASSERT_NE(f, nullptr) << where;
                EXPECT_EQ(FileWrite(f, data.data(), uint32_t(data.size())), 1u) << where;
                HandleClose(f);
            }
        const std::vector<uint8_t> bytes = pBytes(e);
        MsProgress progress;
        MsProgressInit(&progress, nullptr, 0);
        Array<uint8_t> expanded;
        ASSERT_EQ(MapBloatData(u"world", uint32_t(bytes.size()), bytes.data(), MAP_FORM_CLIENT,
                               MAP_STAGE_BLOATED, &progress, &expanded, nullptr, nullptr),
                  1u)
            << where;
        Map* map =
            MapLoadData(MAP_FORM_CLIENT, u"world", expanded.Count(), expanded.Data(), &progress);
        ASSERT_NE(map, nullptr) << where;
        // The explorable area is 12,288 units across; the others 6144.
        const float side = e.source == "worlds:area-packed.map" ? 12288.0f : 6144.0f;
        EXPECT_EQ(map->rect.maxX - map->rect.minX, side) << where;
        // The game view starts the camera where the local world's game server
        // puts the character (its start points and facings): the outpost's
        // (0, 600) facing 90 degrees, north to its gate, the area's
        // (-4300, 4300) facing 315,
        // the camera behind, looking along the facing.
        const float rect[4] = {map->rect.minX, map->rect.minY, map->rect.maxX, map->rect.maxY};
        Vector3 at{}, back{};
        GmViewStartOf(map->locations, rect, 0, &at, &back);
        const struct {
            const char* source;
            float x, y, backX, backY;
        } kStarts[] = {{"worlds:outpost-packed.map", 0, 600, 0, -1},
                       {"worlds:area-packed.map", -4300, 4300, -0.70710678f, 0.70710678f}};
        for (const auto& k : kStarts) {
            if (e.source != k.source) continue;
            EXPECT_NEAR(at.x, k.x, 1.0f) << where;
            EXPECT_NEAR(at.y, k.y, 1.0f) << where;
            // Angle codes of 256 a turn: 1.4 degrees.
            EXPECT_NEAR(back.x, k.backX, 0.03f) << where;
            EXPECT_NEAR(back.y, k.backY, 0.03f) << where;
        }
        MapFree(map);
        MsProgressFree(&progress);
        FileArchiveSetDefault(nullptr);
        HandleClose(archive);
    }
    // The test map, the field, the outpost and the explorable area.
    EXPECT_EQ(maps, 4u);
    TrnShutdown();    // the terrains' caches
    ModelShutdown();  // the zones' plant and rock models
}

}  // namespace

// The body of an untitled window (message boxes, the reconnect dialog) is
// the middle of its border texture, file 134710: opaque there, so that
// nothing behind a box shows through its text.
TEST(LwUiContent, UntitledWindowsHaveAnOpaqueBody) {
    bool found = false;
    for (const LwManifestEntry& e : pEntries()) {
        if (e.fileId != 134710) continue;
        found = true;
        const std::vector<uint8_t> bytes = pBytes(e);
        uint8_t* image = nullptr;
        uint32_t format = 0, size[2] = {0, 0}, levels = 0;
        ASSERT_TRUE(GrImageDecode(uint32_t(bytes.size()), bytes.data(), &image, nullptr, &format,
                                  size, &levels));
        ASSERT_EQ(format, uint32_t(IMG_FORMAT_ARGB8888));
        // Every pixel of the middle third (B, G, R, A in memory).
        uint32_t seeThrough = 0;
        for (uint32_t y = size[1] / 3; y < 2 * size[1] / 3; ++y)
            for (uint32_t x = size[0] / 3; x < 2 * size[0] / 3; ++x)
                if (image[(y * size[0] + x) * 4 + 3] != 255) ++seeThrough;
        MemFree(image);
        EXPECT_EQ(seeThrough, 0u);
    }
    EXPECT_TRUE(found) << "the manifest names no file 134710";
}

// The key label sheet (file 143032) that the skill bar and the weapon bar
// draw in a corner: each of its 22 cells (24 x 24, five a row from the top
// left; 1-9, 0, then F1-F12) carries light text on its plate, and no two
// cells read alike. The picture is read as the plain TGA it is written as.
TEST(LwUiContent, KeyLabelsNameTheirKeys) {
    bool found = false;
    for (const LwManifestEntry& e : pEntries()) {
        if (e.fileId != 143032) continue;
        found = true;
        const std::vector<uint8_t> bytes = pBytes(e);
        ASSERT_GE(bytes.size(), 18u);
        const uint32_t width = bytes[12] | bytes[13] << 8, height = bytes[14] | bytes[15] << 8;
        ASSERT_EQ(bytes[2], 2) << "not an uncompressed true-colour TGA";
        ASSERT_EQ(bytes[16], 32);
        ASSERT_EQ(bytes.size(), 18u + size_t(width) * height * 4);
        const bool topDown = (bytes[17] & 0x20) != 0;
        std::vector<std::vector<bool>> text(22);
        for (uint32_t c = 0; c < 22; ++c) {
            const uint32_t x0 = c % 5 * 24, y0 = c / 5 * 24;
            for (uint32_t y = y0; y < y0 + 24; ++y)
                for (uint32_t x = x0; x < x0 + 24; ++x) {
                    const uint32_t row = topDown ? y : height - 1 - y;
                    const uint8_t* p = &bytes[18 + (size_t(row) * width + x) * 4];  // B, G, R, A
                    text[c].push_back(p[0] > 180 && p[1] > 180 && p[2] > 180 && p[3] == 255);
                }
            EXPECT_GE(std::count(text[c].begin(), text[c].end(), true), 5) << "cell " << c;
            for (uint32_t d = 0; d < c; ++d)
                EXPECT_NE(text[c], text[d]) << "cells " << d << " and " << c << " read alike";
        }
    }
    EXPECT_TRUE(found) << "the manifest names no file 143032";
}

// Every window of the game view's window table has its place in the form
// "GmView-Dialog" that the view applies as it opens one: on a 1024 x 768
// screen each lies wholly on the screen, not at the bottom-left corner where
// a window the form does not name ends up.
TEST(LwUiContent, EveryTableWindowHasItsPlaceOnTheScreen) {
    const LwManifestEntry* forms = nullptr;
    const std::vector<LwManifestEntry> entries = pEntries();
    for (const LwManifestEntry& e : entries)
        if (e.kind == "form") forms = &e;
    ASSERT_NE(forms, nullptr);
    FrFrameSystemStart();
    FrRectSetScreen(1024, 768, 1);
    const std::u16string text = pProfileText(pBytes(*forms));
    HProfile profile = ProfileCreate();
    ProfileParseText(profile, text.data(), uint32_t(text.size()));
    FrFormLoadProfile(profile);
    HandleClose(profile);
    const FrameId view = FrCreate(0, 0, 1, nullptr, 0, u"GmView");
    FrSetPosition(view, FrPoint{0, 0}, FrSize{1024, 768});
    for (uint32_t row = 0; row < 57; ++row) {
        // Opened alone (two rows share the name "NPCInteract"), as big as
        // its content, as the windows that measure themselves are.
        const std::u16string name = GmWindowTableRow(row).name;
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        const FrameId w = FrCreate(view, 0, 17 + row, nullptr, 0, name.c_str());
        FrSetMinSize(w, 240, 160);
        FrSetForm(view, u"GmView-Dialog");
        FrRectUpdateAll();
        const FrameRect r = FrRectGetFrame(w);
        EXPECT_FALSE(r.left == 0 && r.bottom == 0) << "the form does not place it";
        EXPECT_GE(r.left, 0);
        EXPECT_GE(r.bottom, 0);
        EXPECT_LE(r.right, 1024);
        EXPECT_LE(r.top, 768);
        EXPECT_GE(r.right - r.left, 240);
        FrDestroy(w);
    }
    FrFrameSystemStop();
}

// On the login screen at 1024 x 768 the message of the day stands beside
// the login dialog, inside the screen: under the dialog its title peeked out
// beside the login button and its entries' buttons through the dialog.
TEST(LwUiContent, LoginScreenShowsTheMessageOfTheDayBesideTheDialog) {
    const LwManifestEntry* forms = nullptr;
    const std::vector<LwManifestEntry> entries = pEntries();
    for (const LwManifestEntry& e : entries)
        if (e.kind == "form") forms = &e;
    ASSERT_NE(forms, nullptr);
    FrFrameSystemStart();
    FrRectSetScreen(1024, 768, 1);
    const std::u16string text = pProfileText(pBytes(*forms));
    HProfile profile = ProfileCreate();
    ProfileParseText(profile, text.data(), uint32_t(text.size()));
    FrFormLoadProfile(profile);
    HandleClose(profile);
    const FrameId screen = FrCreate(0, 0, 1, nullptr, 0, u"Screen");
    FrSetPosition(screen, FrPoint{0, 0}, FrSize{1024, 768});
    const FrameId login = FrCreate(screen, 0, 1, nullptr, 0, u"Login");
    const FrameId motd = FrCreate(screen, 0, 2, nullptr, 0, u"Motd");
    FrSetForm(screen, u"ActFrLogin");
    FrRectUpdateAll();
    const FrameRect d = FrRectGetFrame(login), m = FrRectGetFrame(motd);
    EXPECT_GT(m.right - m.left, 0);
    EXPECT_GE(m.left, d.right) << "the message of the day lies under the dialog";
    EXPECT_LE(m.right, 1024);
    EXPECT_LE(m.top, 768);
    EXPECT_GE(m.bottom, 0);
    FrFrameSystemStop();
}
