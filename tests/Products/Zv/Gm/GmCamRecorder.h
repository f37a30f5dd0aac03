#pragma once
// The camera the game view tests link in place of the real one (whose own
// tests are the camera library's): it notes each command the view and
// walking give it as a line and answers with what a test puts in: a fixed
// view (a zero field of view too), a view vector, the requests it was given
// and the keys its free mode takes.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "Products/Zv/Cam/GmCam.h"

struct GmCamShakeCall {
    float amplitude;
    float period;  // 0 for plain jitter
    float duration;
    bool smooth;
};

struct GmCamRecording {
    // "clear", "request 4 1", "follow 40", "marker 5", "forget 41", "wheel 1",
    // "mouse 2 3 -4", "buff 2504 3 77", "unbuff 77", "reverse 1", "free look 1",
    // "key move", "click move", "target look", "bind free", "down 87", "up 87".
    std::vector<std::string> calls;
    std::vector<GmCamShakeCall> shakes;
    // With a view, the frame step writes it and the query gives it; without,
    // the frame step leaves the view's camera alone (a camera with no mode).
    bool hasView = false;
    Vector3 eye{}, lookAt{};
    float fov = 0;
    Vector3 viewVector{};
    uint32_t requests[GM_CAM_REQUESTS] = {};
    uint32_t freeLook = 0;
    // The codes the free mode's key-down takes.
    std::vector<uint32_t> freeKeys;
};

GmCamRecording& GmCamRec();
// Forgets the lines and answers.
void GmCamRecReset();
// The lines whose first word is one of the words, in order.
std::vector<std::string> GmCamRecCalls(std::initializer_list<const char*> words);
// Sets a view the frame step writes and the query gives.
void GmCamRecSetView(const Vector3& eye, const Vector3& lookAt, float fov);
