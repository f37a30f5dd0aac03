// The recording camera: it defines the camera functions the game view and
// walking call, so the linker takes no object of the camera library.

#include "GmCamRecorder.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string pFormat(const char* word, std::initializer_list<double> values) {
    std::string line = word;
    for (double v : values) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " %g", v);
        line += buf;
    }
    return line;
}
void pNote(const char* word, std::initializer_list<double> values = {}) {
    GmCamRec().calls.push_back(pFormat(word, values));
}

}  // namespace

GmCamRecording& GmCamRec() {
    static GmCamRecording r;
    return r;
}

void GmCamRecReset() { GmCamRec() = GmCamRecording{}; }

std::vector<std::string> GmCamRecCalls(std::initializer_list<const char*> words) {
    std::vector<std::string> out;
    for (const std::string& line : GmCamRec().calls) {
        const std::string first = line.substr(0, line.find(' '));
        if (std::any_of(words.begin(), words.end(), [&](const char* w) { return first == w; }))
            out.push_back(line);
    }
    return out;
}

void GmCamRecSetView(const Vector3& eye, const Vector3& lookAt, float fov) {
    GmCamRecording& r = GmCamRec();
    r.hasView = true;
    r.eye = eye;
    r.lookAt = lookAt;
    r.fov = fov;
}

void GmCamUpdate(Vector3* eye, Vector3* lookAt, float, float* fov) {
    const GmCamRecording& r = GmCamRec();
    if (!r.hasView) return;
    *eye = r.eye;
    *lookAt = r.lookAt;
    *fov = r.fov;
}
void GmCamGetView(Vector3* eye, Vector3* lookAt, float* fov) {
    const GmCamRecording& r = GmCamRec();
    *eye = r.eye;
    *lookAt = r.lookAt;
    *fov = r.fov;
}
void GmCamGetViewVector(Vector3* out, uint32_t) { *out = GmCamRec().viewVector; }
void GmCamFollowAgent(uint32_t agentId) { pNote("follow", {double(agentId)}); }
void GmCamFollowMarker(uint32_t markerId) { pNote("marker", {double(markerId)}); }
void GmCamForgetAgent(uint32_t agentId) { pNote("forget", {double(agentId)}); }
void GmCamClear() {
    pNote("clear");
    for (uint32_t& r : GmCamRec().requests) r = 0;
}
void GmCamSetRequest(uint32_t index, uint32_t value) {
    pNote("request", {double(index), double(value)});
    if (index < GM_CAM_REQUESTS) GmCamRec().requests[index] = value;
}
uint32_t GmCamGetRequest(uint32_t index) {
    return index < GM_CAM_REQUESTS ? GmCamRec().requests[index] : 0;
}
void GmCamSetReverse(uint32_t on) { pNote("reverse", {double(on)}); }
void GmCamSetFreeLook(uint32_t on) {
    pNote("free look", {double(on)});
    GmCamRec().freeLook = on;
}
uint32_t GmCamIsFreeLook() { return GmCamRec().freeLook; }
void GmCamMouseMove(uint32_t flags, const Vector2& delta) {
    pNote("mouse", {double(flags), delta.x, delta.y});
}
void GmCamWheel(int32_t clicks) { pNote("wheel", {double(clicks)}); }
void GmCamNoteKeyboardMove() { pNote("key move"); }
void GmCamNoteClickMove() { pNote("click move"); }
void GmCamNoteTargetLook() { pNote("target look"); }
void GmCamOnBuffAdded(const GmCamBuffEvent* event) {
    pNote("buff", {double(event->skillId), double(event->word), double(event->buffId)});
}
void GmCamOnBuffRemoved(uint32_t buffId) { pNote("unbuff", {double(buffId)}); }
void GmCamShake(float amplitude, float duration) {
    GmCamRec().shakes.push_back({amplitude, 0, duration, false});
}
void GmCamShakeSmooth(float amplitude, float period, float duration) {
    GmCamRec().shakes.push_back({amplitude, period, duration, true});
}
void GmCamBindFreeKeys(uint32_t) { pNote("bind free"); }
void GmCamFreeKeyDown(uint32_t inputCode, uint32_t* handled) {
    pNote("down", {double(inputCode)});
    const std::vector<uint32_t>& keys = GmCamRec().freeKeys;
    *handled = std::find(keys.begin(), keys.end(), inputCode) != keys.end();
}
void GmCamFreeKeyUp(uint32_t inputCode, uint32_t*) { pNote("up", {double(inputCode)}); }
