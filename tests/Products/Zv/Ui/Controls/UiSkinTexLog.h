#pragma once
// The controls' test frame system over a default archive in which every file
// holds a picture that names it (UiSkinArchive.h), so that tests read back
// which archive file each content item shows, over which rectangle and on
// which layer. Items name their texture through their kinds: a material over
// a picture is "mat:tex#<n>" (n indexes the names of the pictures read) and
// its model "model:" + that.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Base/rtl/File.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlTestUtil.h"
#include "Engine/frame/FrFrameParts.h"
#include "Engine/frame/FrImageList.h"
#include "UiSkinArchive.h"

struct UiSkinLog {
    std::vector<std::u16string> names;  // pictures read from the archive, by tex# index
};

// The archive texture name of a file id.
inline std::u16string FileName(uint32_t id) {
    char16_t name[4] = {};
    FileMakeName(id, name);
    return name;
}

inline UiSkinLog& SkinLog() {
    static UiSkinLog log;
    log.names.clear();
    for (uint32_t id : UiSkinPictureLog().asked) log.names.push_back(FileName(id));
    return log;
}

// The stage operation and word of the material an item's model shows.
inline std::pair<uint32_t, uint32_t> ItemStage(const CtlItem& item) {
    const GrModel* m = CtlModelOf(item.object);
    const std::vector<uint32_t> stages =
        FakeMaterialStages(m && m->parts.Count() ? m->parts[0].material : nullptr);
    return stages.size() >= 3 ? std::pair<uint32_t, uint32_t>{stages[1], stages[2]}
                              : std::pair<uint32_t, uint32_t>{~0u, ~0u};
}

// The texture name an item shows ("" when it is not textured).
inline std::u16string ItemTexture(const CtlItem& item) {
    const size_t at = item.kind.find("tex#");
    if (at == std::string::npos) return u"";
    const size_t n = std::strtoul(item.kind.c_str() + at + 4, nullptr, 10);
    return n < SkinLog().names.size() ? SkinLog().names[n] : u"";
}

// The paint of the test frames: called in message 8 with the paint record.
inline std::function<void(FrameId, const FramePaintInfo*)>& SkinPaintHook() {
    static std::function<void(FrameId, const FramePaintInfo*)> hook;
    return hook;
}

inline uint32_t SkinPaintProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_PAINT && SkinPaintHook())
        SkinPaintHook()(msg->frameId, reinterpret_cast<const FramePaintInfo*>(w));
    return FrDefProc(msg, w, l);
}

class SkinTest : public ControlTextTest {
protected:
    void SetUp() override {
        UiSkinPictureLog() = UiSkinPictures{};
        ControlTextTest::SetUp();
        SkinPaintHook() = nullptr;
        m_archive = FileArchiveAttach(new CUiSkinArchive);
        FileArchiveSetDefault(m_archive);
        CtlMaterialNamer() = [](const GrMaterial* m) -> std::string {
            if (!m || !m->textureSet || m->textureSet->textureIds.Count() == 0) return "";
            const uint32_t id = UiSkinPictureId(m->textureSet->textureIds[0]);
            if (id == 0) return "";
            const std::vector<uint32_t>& asked = UiSkinPictureLog().asked;
            const auto at = std::find(asked.begin(), asked.end(), id);
            return "mat:tex#" + std::to_string(at - asked.begin());
        };
    }
    void TearDown() override {
        SkinPaintHook() = nullptr;
        ControlTextTest::TearDown();
        FileArchiveSetDefault(nullptr);
        HandleClose(m_archive);
    }
    HArchive m_archive = nullptr;
    static void SetMouseOver(FrameId f, bool over) {
        IFrame::FrSetState(IFrame::FrFromId(f), over ? 0u : uint32_t{FRAME_STATE_MOUSE_OVER},
                           over ? uint32_t{FRAME_STATE_MOUSE_OVER} : 0u, 0);
    }
    // The flags of the frame's first handler entry of proc (~0 when none).
    static uint32_t HandlerFlags(FrameId f, FrameProc proc) {
        for (IFrame::HandlerEntry* e : IFrame::FrFromId(f)->msg.stack)
            if (e->proc == proc) return e->flags & ~FR_HANDLER_LIVE;
        return ~0u;
    }
    static std::vector<float> Margins(FrameId f) {
        const FrameRect m = FrGetMargins(f);
        return {m.left, m.bottom, m.right, m.top};
    }
    // Sends a text request (class message msgId) to the frame while its text
    // layer repaints and returns the text model it made (colour, run flags).
    static FakeTextModel SendText(FrameId f, uint32_t msgId, uint32_t layoutOptions = 0) {
        FrPushHandler(f, SkinPaintProc, 0);
        SkinPaintHook() = [&](FrameId id, const FramePaintInfo* p) {
            if (id != f || !(p->layerMask & (1u << 6))) return;
            CtlDrawTextMsg d{u"Text", -1, {0, 0, 60, 16}, layoutOptions, 0, 0, nullptr, nullptr};
            FrSendMsg(f, msgId, reinterpret_cast<FrWord>(&d), 0);
        };
        FontLog().models.clear();
        const std::vector<CtlItem> layer = Repaint(f, 6);
        SkinPaintHook() = nullptr;
        FrPopHandler(f, IFrame::FrFromId(f)->msg.stack.Count() - 1);
        for (const FakeTextModel& m : FontLog().models) {
            if (m.text != u"Text") continue;
            bool onLayer = false;
            for (const CtlItem& it : layer) onLayer = onLayer || it.object == m.model;
            EXPECT_TRUE(onLayer) << "the text is not on layer 6";
            return m;
        }
        ADD_FAILURE() << "no text drawn";
        return FakeTextModel{};
    }
    // A frame whose paint runs the hook.
    FrameId MakePainted(float w, float h) { return Make(SkinPaintProc, 0, w, h); }
    // Repaints every layer of the frame and returns one layer's items.
    static std::vector<CtlItem> Repaint(FrameId f, uint32_t layer) {
        FrInvalidate(f);
        Paint();
        return CtlLayerItems(f, layer);
    }
    // The texture rectangle {u0, v0, u1, v1} of a cell of an image list
    // loaded with these measures (a reference list of the test's own).
    static std::vector<float> CellUv(uint32_t format, uint32_t op, uint32_t flags, uint32_t cellW,
                                     uint32_t cellH, uint32_t texW, uint32_t texH, uint32_t count,
                                     uint32_t cell) {
        const uint32_t cs[2] = {cellW, cellH}, ts[2] = {texW, texH};
        HFrameImageList list = FrImageListLoad(format, op, flags, cs, ts, u"reference", count);
        EXPECT_NE(list, nullptr);
        float size[2] = {}, origin[2] = {};
        HFrMaterial m = FrImageListGetImage(list, cell, size, origin);
        HandleCloseSafe(m);
        HandleClose(list);
        return {std::min(origin[0], origin[0] + size[0]), std::min(origin[1], origin[1] + size[1]),
                std::max(origin[0], origin[0] + size[0]), std::max(origin[1], origin[1] + size[1])};
    }
};

inline std::vector<float> Uv(const CtlItem& item) {
    return {item.uv[0], item.uv[1], item.uv[2], item.uv[3]};
}

inline std::vector<float> Rect(const CtlItem& item) {
    return {item.rect[0], item.rect[1], item.rect[2], item.rect[3]};
}
