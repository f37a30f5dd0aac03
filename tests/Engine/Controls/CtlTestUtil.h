#pragma once
// A fresh frame system over the recording device, with the test font of the
// frame tests (FrFontFake.h) on the memory disk, and helpers that
// deliver mouse and action messages, press keys through the key routing, run
// one content pass and read back what a layer holds. Content and text models
// are engine models (CtlEngineModels.h).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "Engine/Controls/CtlEngineModels.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFont.h"
#include "Engine/frame/FrKey.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrRecDevice.h"
#include "Engine/frame/FrMouse.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/FrTimer.h"
#include "Engine/frame/FrFontFake.h"
#include "Engine/frame/FrTestUtil.h"
#include "Engine/frame/TextApi.h"
#include "Engine/frame/TextCache.h"
#include "Engine/frame/TextTestUtil.h"
#include "Base/rtl/Prop.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrTrans.h"

// What one content model shows: its material and the bounds of its quad.
struct CtlItem {
    std::string kind;
    float rect[4];
    float uv[4];  // u0, v0, u1, v1
    CFakeGrObject* object;
};

inline std::vector<CtlItem> CtlLayerItems(FrameId frame, uint32_t layer) {
    Array<HFrModel> models;
    std::vector<CtlItem> out;
    FrContentCollectLayer(frame, layer, &models);
    for (HFrModel m : models) {
        CFakeGrObject* o = FakeGet(m);
        CtlItem it{o->kind, {1e9f, 1e9f, -1e9f, -1e9f}, {1e9f, 1e9f, -1e9f, -1e9f}, o};
        for (size_t i = 0; i + 4 < o->vertices.size() + 1; i += 5) {
            it.rect[0] = std::min(it.rect[0], o->vertices[i]);
            it.rect[1] = std::min(it.rect[1], o->vertices[i + 1]);
            it.rect[2] = std::max(it.rect[2], o->vertices[i]);
            it.rect[3] = std::max(it.rect[3], o->vertices[i + 1]);
            it.uv[0] = std::min(it.uv[0], o->vertices[i + 3]);
            it.uv[1] = std::min(it.uv[1], o->vertices[i + 4]);
            it.uv[2] = std::max(it.uv[2], o->vertices[i + 3]);
            it.uv[3] = std::max(it.uv[3], o->vertices[i + 4]);
        }
        out.push_back(it);
    }
    models.Free();
    return out;
}

// Notifications that reached a parent, as "code:word1".
inline std::vector<std::string>& CtlNotes() {
    static std::vector<std::string> notes;
    return notes;
}

inline std::string CtlNotesJoin() {
    std::string all;
    for (const std::string& s : CtlNotes()) all += (all.empty() ? "" : " ") + s;
    CtlNotes().clear();
    return all;
}

inline uint32_t CtlParentProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_CHILD_NOTIFY) {
        const auto* n = reinterpret_cast<const FrameNotify*>(w);
        if (n->code >= 6)
            CtlNotes().push_back(std::to_string(n->code) + ":" +
                                 std::to_string(static_cast<uint32_t>(n->word1)));
    }
    return FrDefProc(msg, w, l);
}

class ControlTest : public FrameTest {
protected:
    void SetUp() override {
        m_materials = GrMatCount();
        FakeFontInstall();
        FrameTest::SetUp();
        m_recDevice.Start();  // after the root: no cursor images
        CtlPatchFrameTable();
        CtlNotes().clear();
        const char16_t* names[] = {u"Font.fnt"};
        const uint32_t ranges[][2] = {{32, 0xFFFF}};
        const uint32_t cell[2] = {8, 16};
        FrFontDefine(0, 0, 0, 0, cell, 1, names, ranges);
        const uint32_t white = 0xFFFFFFFFu;
        FrTextDefineStyle(0, 0, 0, &white, u"Plain");
        m_parent = FrCreate(0, 0, 1, CtlParentProc, 0, nullptr);
        FrSetPosition(m_parent, FrPoint{0, 0}, FrSize{800, 600});
    }
    void TearDown() override {
        FrameTest::TearDown();
        FrContentShutdown();
        FrModelFlushTextures();
        FrTextShutdown();
        FrFontShutdown();
        EXPECT_EQ(FakeLive(), 0) << "graphics handles left";
        EXPECT_EQ(GrFontGetCount(), 0u) << "fonts left";
        EXPECT_EQ(CtlEngineLive(), 0) << "engine models left";
        // Every engine model holds its material: none left means no model left either.
        EXPECT_EQ(GrMatCount(), m_materials) << "engine materials or models left";
        m_recDevice.Stop();
        FakeEngineRecordsClear();
    }
    FrameId Make(FrameProc proc, uint32_t style, float w, float h, FrWord param = 0,
                 FrameId parent = 0) {
        FrameId f = FrCreate(parent ? parent : m_parent, style, 1, proc, param, nullptr);
        FrSetPosition(f, FrPoint{10, 10}, FrSize{w, h});
        return f;
    }
    // Layout and one content pass.
    static void Paint() {
        FrRectUpdateAll();
        FrContentPass(0.016f);
    }
    // Moves the real mouse over the point (frame units, screen 800 x 600) and paints.
    static void Hover(float x, float y) {
        FrMouseEvent e{0, 0, x / 800.0f, y / 600.0f, 0, 0};
        FrMouseOnMove(&e);
        Paint();
    }
    static uint32_t Mouse(FrameId f, uint32_t msg, float x, float y, uint32_t button = 0,
                          uint32_t buttons = 0, uint32_t over = 1) {
        FrameMouseMsg m{button, 0, x, y, over, buttons, 0};
        return FrMsgSendTop(f, msg, reinterpret_cast<FrWord>(&m), 0);
    }
    static uint32_t Action(FrameId f, uint32_t action, uint32_t modifiers = 0) {
        FrameActionMsg a{action, 0, modifiers};
        return FrMsgSendTop(f, 24, reinterpret_cast<FrWord>(&a), 0);
    }
    // Presses and releases a key through the key routing.
    static void Key(uint32_t key, uint32_t modifiers = 0) {
        FrKeyOnDown(key, 0, modifiers);
        FrKeyOnUp(key, 0, modifiers);
    }
    // Presses a key that the key map turns into action (any action code, also
    // one that no key has) and returns the notifications the parent got.
    static std::string PressAction(uint32_t action, uint32_t modifiers = 0) {
        constexpr uint32_t kProbeKey = 60;
        uint32_t map[FR_KEY_COUNT];
        FrGetKeyMap(FR_KEY_COUNT, map);
        const uint32_t saved = map[kProbeKey];
        map[kProbeKey] = action;
        FrSetKeyMap(FR_KEY_COUNT, map);
        Key(kProbeKey, modifiers);
        map[kProbeKey] = saved;
        FrSetKeyMap(FR_KEY_COUNT, map);
        return CtlNotesJoin();
    }
    // The control's own answer to message 46.
    static FrSize Measure(FrameId f, float w = 1000, float h = 1000) {
        float size[2] = {0, 0};
        FrameMeasureMsg m{w, h, size};
        FrMsgSendTop(f, FR_MSG_MEASURE, reinterpret_cast<FrWord>(&m), 0);
        return FrSize{size[0], size[1]};
    }
    FrameId m_parent = 0;
    uint32_t m_materials = 0;
    // The default device: the content passes bind the engine's cameras.
    FrRecDevice m_recDevice;
};

// With an event context whose text service decodes text ids 0 to 7 into the
// strings a test gives.
class ControlTextTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        TextServiceRegister();
        m_old = PropGetCurrent();
        m_context = PropCreate(PROP_FLAG_INTERACTIVE);
        PropSetCurrent(m_context);
        FakeFiles::Reset();
        TextSetFileSource(FakeFiles::Request, StringsPerFile());
        TextSetFileAccess(FakeFiles::Access());
        static const char16_t* const names[1] = {u"#0"};
        TextSetLanguageFiles(0, 1, names);
    }
    void TearDown() override {
        ControlTest::TearDown();
        EXPECT_EQ(FrTextRequestCount(), 0u);
        PropSetCurrent(m_old);
        PropDestroy(m_context);
    }
    // The ids the one text file holds (a fixture may take more).
    virtual uint32_t StringsPerFile() const { return 8; }
    // Text ids 0 to 7 decode to these strings once the file arrives.
    static void Strings(const std::vector<std::u16string>& strings) {
        FakeFiles::Files()[u"#0"] = FileOf(strings);
    }
    static void Decode() { TextPump(40); }
    static void LocaleChanged(uint32_t flag) {
        uint32_t words[2] = {0, flag};
        FrMsgBroadcastSystem(FR_MSG_LOCALE_CHANGED, reinterpret_cast<FrWord>(words), 0);
    }
    PropContext* m_old = nullptr;
    PropContext* m_context = nullptr;
};
