/*
 * Gives a test a running frame system and a text trace of the messages its frames receive.
 * Procedures append to one trace shared by the whole program, and FrTraceJoin hands it over as a
 * single string and empties it. The fixture clears the trace around each test and starts the frame
 * system before the screen size is set and the log queue opened. Sized frames answer measuring
 * from their user word, so layout tests need no content.
 */
#pragma once
// A fresh frame system for each test (800 x 600 units, snap unit 1) and
// procedures that record every message they receive.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Base/rtl/Log.h"
#include "Engine/frame/FrFrame.h"
#include "Engine/frame/FrMsg.h"
#include "Engine/frame/FrRect.h"

// What the recording procedures saw, as "<tag>:<frame>:<message>[:<word>]".
inline std::vector<std::string>& FrTrace() {
    static std::vector<std::string> t;
    return t;
}

inline std::string FrTraceJoin() {
    std::string all;
    for (const std::string& s : FrTrace()) all += (all.empty() ? "" : " ") + s;
    FrTrace().clear();
    return all;
}

// An empty extra leaves out its colon too: tag C, frame 5 and message 47 give "C:5:47".
inline void FrRecord(const char* tag, const FrameMsg* msg, const std::string& extra = "") {
    FrTrace().push_back(std::string(tag) + ":" + std::to_string(msg->frameId) + ":" +
                        std::to_string(msg->msgId) + (extra.empty() ? "" : ":" + extra));
}

// Records the messages that say something about order (no 13, 42, 45, 46).
inline bool FrIsQuiet(uint32_t id) {
    return id == FR_MSG_GET_MARGINS || id == FR_MSG_RECT_CHANGED || id == FR_MSG_LAYOUT ||
           id == FR_MSG_MEASURE;
}

// A plain recording class; notifications show their code.
inline uint32_t RecProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_NOTIFY || msg->msgId == FR_MSG_CHILD_NOTIFY) {
        auto* n = reinterpret_cast<FrameNotify*>(w);
        FrRecord("R", msg, std::to_string(n->code));
    } else if (msg->msgId == FR_MSG_CREATE) {
        // The word points to the creation value here, so the value is recorded. An address would
        // differ from run to run.
        FrRecord("R", msg, std::to_string(*reinterpret_cast<FrWord*>(w)));
    } else if (!FrIsQuiet(msg->msgId) && msg->msgId != FR_MSG_CLASS_QUERY &&
               msg->msgId != FR_MSG_CLASS_START && msg->msgId != FR_MSG_CLASS_STOP) {
        FrRecord("R", msg, std::to_string(w));
    }
    // Unrecorded messages come through here as well, so the trace filter never changes how the
    // frame behaves.
    return FrDefProc(msg, w, l);
}

// Answers message 46 with the size kept in the user word (width | height << 16).
inline uint32_t SizedProc(FrameMsg* msg, FrWord w, FrWord l) {
    if (msg->msgId == FR_MSG_MEASURE) {
        auto* m = reinterpret_cast<FrameMeasureMsg*>(w);
        uint32_t u = FrGetUserData(msg->frameId);
        m->size[0] = static_cast<float>(u & 0xFFFF);
        m->size[1] = static_cast<float>(u >> 16);
        return 0;
    }
    return FrDefProc(msg, w, l);
}

inline FrameId MakeSized(FrameId parent, uint32_t childId, uint32_t w, uint32_t h,
                         const char16_t* name = nullptr, uint32_t style = 0) {
    FrameId f = FrCreate(parent, style, childId, SizedProc, 0, name);
    // The width must stay below 65536 or it spills into the height: 100 x 20 is stored as 1310820,
    // and SizedProc splits it again.
    FrSetUserData(f, w | (h << 16));
    return f;
}

class FrameTest : public testing::Test {
protected:
    void SetUp() override {
        FrTrace().clear();
        m_root = FrFrameSystemStart();
        FrRectSetScreen(800, 600, 1);
        m_log = LogQueueOpen(0);
    }
    void TearDown() override {
        LogQueueClose(m_log);
        FrFrameSystemStop();
        // The trace outlives the fixture, so whatever was recorded up to the stop is dropped here.
        FrTrace().clear();
    }
    std::string TakeLog() {
        std::string all;
        uint32_t level;
        while (const char16_t* line = LogQueueRead(m_log, &level)) {
            // Each UTF-16 unit from 128 up becomes one '?', so a surrogate pair shows as two.
            for (const char16_t* p = line; *p; ++p) all += static_cast<char>(*p < 128 ? *p : '?');
            all += '\n';
        }
        return all;
    }
    FrameId m_root = 0;
    LogQueueRec* m_log = nullptr;
};

inline void ExpectRect(const FrameRect& r, float l, float b, float rt, float t) {
    EXPECT_FLOAT_EQ(r.left, l);
    EXPECT_FLOAT_EQ(r.bottom, b);
    EXPECT_FLOAT_EQ(r.right, rt);
    EXPECT_FLOAT_EQ(r.top, t);
}
