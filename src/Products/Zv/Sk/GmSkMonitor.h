#pragma once
// The skill monitor and the warm-up bar.
//
// The monitor shows the skills the selected agent uses: one layer per agent
// (child id GM_SK_MONITOR_LAYER + agent) that has used skills since the
// monitor was made, only the selected agent's layer visible. A layer holds a
// progress control per use: activations (ids from 0x2000000) fill over the
// activation time, instant uses (ids from 0x1000000) show completed at once;
// each fades out five seconds after its activation time.
//
// The warm-up bar shows the controlled character's own activations of 1.5 s
// or more as a bar that fills, flashes on completion or interruption and
// fades away.

#include <cstdint>

#include "Engine/frame/FrMsg.h"

// Agent presentation events ({agent, skill, f32 seconds} / {agent, skill}).
enum : uint32_t {
    GM_SK_EVENT_AGENT_LEFT = 0x10000008,
    GM_SK_EVENT_SELECTION = 0x10000020,  // the new selection in word 4
    GM_SK_EVENT_COMPLETED = 0x10000024,
    GM_SK_EVENT_INSTANT = 0x10000025,
    GM_SK_EVENT_INTERRUPTED = 0x10000026,
    GM_SK_EVENT_ACTIVATING = 0x10000027,
};
constexpr uint32_t GM_SK_MONITOR_LAYER = 0x1000000;
constexpr uint32_t GM_SK_MONITOR_INSTANT_FIRST = 0x1000000, GM_SK_MONITOR_INSTANT_LAST = 0x1fffffe;
constexpr uint32_t GM_SK_MONITOR_ACTIVE_FIRST = 0x2000000, GM_SK_MONITOR_ACTIVE_LAST = 0x2fffffe;
constexpr uint32_t GM_SK_WARMUP_FIRST = 0x1000000, GM_SK_WARMUP_LAST = 0x1fffffe;
// The shortest activation that gets a warm-up bar.
constexpr float GM_SK_WARMUP_MIN_SECONDS = 1.5f;

// The next id of a wrapping range (last + 1 goes back to first).
uint32_t GmSkNextId(uint32_t id, uint32_t first, uint32_t last);
// The warm-up bar's size for a proposed w x h: w x min(0.08 w, h), at least 20 high.
void GmSkWarmupMeasure(float width, float height, float out[2]);

uint32_t GmSkMonitorProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t SkMonitorLayerProc(FrameMsg* msg, FrWord w, FrWord l);
uint32_t GmSkWarmupProc(FrameMsg* msg, FrWord w, FrWord l);
