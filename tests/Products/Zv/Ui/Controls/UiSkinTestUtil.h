#pragma once
// The controls' test world (frame system, recording graphics, test font,
// text decoding) with a default archive whose pictures name their file
// (UiSkinArchive.h), so a test reads back which file each skin drew over
// which rectangle on which content layer. Archive files exist unless a test
// takes them away; then their textures wait for them.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "UiSkinArchive.h"

struct UiSkinFiles {
    std::vector<std::string> solids;  // solid colours asked for
};

inline UiSkinFiles& UiSkin() {
    static UiSkinFiles s;
    return s;
}

inline uint32_t UiSkinFileOf(const char16_t* name) { return FileNameToId(name); }

// One content model: "f<file>" with "/<stage op>" unless 7, "solid:R,G,B,A",
// or "text:<string>"; then its bounding rectangle.
struct UiSkinItem {
    std::string what;
    float rect[4];
    float uv[4];
    CFakeGrObject* object;
};

inline std::string UiSkinNum(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", static_cast<double>(v) + 0.0);  // no "-0"
    return b;
}

inline std::vector<UiSkinItem> UiSkinItems(FrameId frame, uint32_t layer) {
    std::vector<UiSkinItem> out;
    for (const CtlItem& it : CtlLayerItems(frame, layer)) {
        UiSkinItem s{it.kind,
                     {it.rect[0], it.rect[1], it.rect[2], it.rect[3]},
                     {it.uv[0], it.uv[1], it.uv[2], it.uv[3]},
                     it.object};
        if (s.what.compare(0, 6, "model:") == 0) s.what = s.what.substr(6);
        if (s.what.compare(0, 6, "solid:") == 0) s.what = s.what.substr(0, s.what.find('/'));
        // A text line is known by its model, which the font log lists.
        for (const FakeTextModel& m : FontLog().models) {
            if (!m.model || m.model != it.object) continue;
            s.what = "text:" + std::string(m.text.begin(), m.text.end());
            s.rect[0] = m.clip[0];
            s.rect[1] = m.clip[1];
            s.rect[2] = m.clip[2];
            s.rect[3] = m.clip[3];
        }
        out.push_back(s);
    }
    return out;
}

// The layer as "what(x0,y0,x1,y1) ..." in drawing order.
inline std::string UiSkinLayer(FrameId frame, uint32_t layer) {
    std::string all;
    for (const UiSkinItem& s : UiSkinItems(frame, layer)) {
        all += (all.empty() ? "" : " ") + s.what + "(" + UiSkinNum(s.rect[0]) + "," +
               UiSkinNum(s.rect[1]) + "," + UiSkinNum(s.rect[2]) + "," + UiSkinNum(s.rect[3]) + ")";
    }
    return all;
}

// The cell of an image-list item: texel x of its left edge over the cell width.
inline uint32_t UiSkinCell(const UiSkinItem& s, float pageWidth, float cellWidth) {
    return static_cast<uint32_t>(s.uv[0] * pageWidth / cellWidth + 0.01f);
}

// The colour a model was tinted with (0 when never: a content model of the
// engine starts opaque white).
inline uint32_t UiSkinTint(const UiSkinItem& s) {
    const uint32_t c = CtlColour(s.object);
    return c == 0xFFFFFFFFu ? 0 : c;
}

// Names the skins' materials by the file their first texture's picture
// spells (UiSkinArchive.h): "f<file>" with "/<stage op>" unless 7.
inline void UiSkinPatchTable() {
    CtlMaterialNamer() = [](const GrMaterial* m) -> std::string {
        if (!m || !m->textureSet || m->textureSet->textureIds.Count() == 0) return "";
        const uint32_t id = UiSkinPictureId(m->textureSet->textureIds[0]);
        if (id == 0) return "";
        const std::vector<uint32_t> stages = FakeMaterialStages(m);
        std::string kind = "f" + std::to_string(id);
        if (stages.size() >= 2 && stages[1] != 7) kind += "/" + std::to_string(stages[1]);
        return kind;
    };
}

class UiSkinTest : public ControlTextTest {
protected:
    void SetUp() override {
        UiSkin() = UiSkinFiles{};
        UiSkinPictureLog() = UiSkinPictures{};
        ControlTextTest::SetUp();
        m_archive = FileArchiveAttach(new CUiSkinArchive);
        FileArchiveSetDefault(m_archive);
        UiSkinPatchTable();
        // Text ids 0 to 7 decode to "t0" .. "t7".
        Strings({u"t0", u"t1", u"t2", u"t3", u"t4", u"t5", u"t6", u"t7"});
    }
    // A frame under the test parent at (10, 10), w x h, laid out and painted.
    FrameId MakeSkinned(FrameProc proc, uint32_t style, float w, float h, FrWord param = 0) {
        FrameId f = Make(proc, style, w, h, param);
        Decode();
        Paint();
        return f;
    }
    void TearDown() override {
        ControlTextTest::TearDown();
        FileArchiveSetDefault(nullptr);
        HandleClose(m_archive);
    }
    static FrameRect Margins(FrameId f) { return FrGetMargins(f); }
    HArchive m_archive = nullptr;
};
