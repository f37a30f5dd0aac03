/*
 * Holds the state of a cinematic between the script calls that fill it and the view that polls it.
 * CiCliStart resets everything, CiCliSetCamera stores a camera, and CiCliGetCamera copies it out
 * and also advances the clock. Texts, titles, letterbox and fades are not stored but broadcast at
 * once. CiCliScriptStopped only raises a flag for the camera's reader; CiCliStop is what ends
 * playing.
 */
#include "client/game/CiCli.h"

#include <cstring>
#include <iterator>

#include "Base/rtl/EdAssert.h"
#include "Net/Msg/Msg.h"
#include "client/game/CharCli.h"
#include "client/game/CharMsg.h"

namespace {

constexpr uint32_t kSkip = 105;
constexpr MsgDef k105[] = {kSkip};
const MsgSendEntry kSend[] = {{k105, uint32_t(std::size(k105))}};

struct State {
    bool playing = false;
    bool stopped = false;
    float eye[3] = {};
    float lookAt[3] = {};
    float fov = 0;
    uint32_t smooth = 0;
    float time = 0;
};

// Returning the pointer by reference lets CiCliShutdown free the state and null the slot, after
// which pS makes a fresh one on demand.
State*& pSlot() {
    static State* s = nullptr;
    return s;
}
State& pS() {
    State*& s = pSlot();
    if (!s) s = new State;
    return *s;
}

}  // namespace

void CiCliRegister() { MsgChannelRegister(0, 0, kSend, uint32_t(std::size(kSend)), nullptr, 0); }

void CiCliShutdown() {
    State*& s = pSlot();
    delete s;
    s = nullptr;
}

void CiCliStart() {
    State& s = pS();
    // The full reset also clears the time, camera and stopped flag left by the previous cinematic.
    s = State{};
    s.playing = true;
}

void CiCliSetCamera(const float eye[3], const float lookAt[3], float fieldOfView, uint32_t smooth) {
    State& s = pS();
    std::memcpy(s.eye, eye, sizeof(s.eye));
    std::memcpy(s.lookAt, lookAt, sizeof(s.lookAt));
    s.fov = fieldOfView;
    s.smooth = smooth ? 1u : 0u;
}

void CiCliScriptStopped() { pS().stopped = true; }

void CiCliStop() {
    if (!pS().playing) return;
    // Cleared before the broadcast, so a listener that asks already sees the cinematic over, and a
    // second stop posts no second end event.
    pS().playing = false;
    CharCliBroadcast(CI_EVENT_END);
}

void CiCliShowText(const char16_t* text, uint32_t ms) {
    // The event carries the address of this local, so a listener that needs the fields later must
    // copy them.
    const CiCliText e{text, ms};
    CharCliBroadcast(CI_EVENT_TEXT, reinterpret_cast<uintptr_t>(&e));
}

void CiCliShowTitle(const char16_t* title, const char16_t* text, uint32_t ms) {
    const CiCliTitle e{title, text, ms};
    CharCliBroadcast(CI_EVENT_TITLE, reinterpret_cast<uintptr_t>(&e));
}

void CiCliSetLetterbox(uint32_t on) { CharCliBroadcast(CI_EVENT_LETTERBOX, on ? 1u : 0u); }

void CiCliFadeTo(float seconds, uint32_t colour, uint32_t stageOperation) {
    const CiCliFade e{seconds, colour, stageOperation};
    CharCliBroadcast(CI_EVENT_FADE, reinterpret_cast<uintptr_t>(&e));
}

uint32_t CiCliIsPlaying() { return pS().playing ? 1u : 0u; }

void CiCliGetCamera(float eye[3], float lookAt[3], float dt, float* fieldOfView, uint32_t* flags) {
    State& s = pS();
    ASSERTMSG(s.playing, "CiCli: camera asked while no cinematic plays");
    ASSERT(eye && lookAt && fieldOfView && flags);
    // A dt of 0 reads the camera without moving the clock.
    if (dt > 0) s.time += dt;
    std::memcpy(eye, s.eye, sizeof(s.eye));
    std::memcpy(lookAt, s.lookAt, sizeof(s.lookAt));
    *fieldOfView = s.fov;
    *flags = (s.stopped ? CI_CAMERA_ENDED : 0u) | (s.smooth ? CI_CAMERA_SMOOTH : 0u);
}

float CiCliGetTime() { return pS().time; }

uint32_t CiCliRequestSkip() {
    if (!pS().playing) return 0;
    const uintptr_t w[] = {kSkip};
    return CharMsgSend(w, 1);
}
