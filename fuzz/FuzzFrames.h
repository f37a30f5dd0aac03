#pragma once
// The frame system for fuzz targets that drive windows: no device, the tests'
// recording graphics with engine content models and the monospaced stand-in
// font, one 800 x 600 screen, in a property context of its own. Start before
// the windows, stop after them. The host build has no address lookup and no
// asynchronous files; windows reach the modules that have them but never use
// them (a call traps).
#include <cstdint>

#include "Base/rtl/Prop.h"
#include "Engine/frame/FrContent.h"
#include "Engine/frame/FrFont.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrModel.h"
#include "Engine/frame/FrRect.h"
#include "Engine/frame/FrText.h"
#include "Engine/frame/TextApi.h"
#include "platform/ExeAddr.h"
#include "platform/ExeApi.h"
#include "../tests/Engine/Controls/CtlEngineModels.h"

void ExeAddrLookup(uint32_t* requestId, ExeAddrProc, const char16_t*, uint32_t, uint32_t) {
    __builtin_trap();
    *requestId = 0;
}
void ExeAddrCancel(ExeAddrProc, uint32_t) {}
ExeIoFile* ExeFileOpen(const char16_t*, ExeFileProc, uint32_t*, uint32_t, uintptr_t, uint64_t*,
                       uint64_t*) {
    __builtin_trap();
    return nullptr;
}

struct FuzzFrames {
    PropContext* old = nullptr;
    PropContext* context = nullptr;
};

inline FuzzFrames FuzzFramesStart() {
    FuzzFrames f{PropGetCurrent(), PropCreate(PROP_FLAG_INTERACTIVE)};
    PropSetCurrent(f.context);
    TextServiceRegister();
    FakeFontInstall();
    CtlPatchFrameTable();
    FrFrameSystemStart();
    FrRectSetScreen(800, 600, 1);
    const char16_t* fonts[] = {u"Font.fnt"};
    const uint32_t ranges[][2] = {{32, 0xFFFF}};
    const uint32_t cell[2] = {8, 16};
    FrFontDefine(0, 0, 0, 0, cell, 1, fonts, ranges);
    const uint32_t white = 0xFFFFFFFFu;
    FrTextDefineStyle(0, 0, 0, &white, u"Plain");
    return f;
}

inline void FuzzFramesStop(const FuzzFrames& f) {
    FrFrameSystemStop();
    FrContentShutdown();
    FrModelFlushTextures();
    FrTextShutdown();
    FrFontShutdown();
    FakeEngineRecordsClear();
    PropSetCurrent(f.old);
    PropDestroy(f.context);
}
