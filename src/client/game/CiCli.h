#pragma once
// The cinematic client: while a cinematic plays it holds the camera that the
// view follows, counts the cinematic's time, lets the player ask the server
// to skip it (game message 105) and posts the frame events of the
// cinematic-effects frame (texts, letterbox, fades).

#include <cstdint>

enum : uint32_t {
    CI_EVENT_TEXT = 0x10000076,       // address of CiCliText
    CI_EVENT_TITLE = 0x10000077,      // address of CiCliTitle
    CI_EVENT_LETTERBOX = 0x10000078,  // on
    CI_EVENT_END = 0x10000079,
    CI_EVENT_FADE = 0x1000007C,  // address of CiCliFade
};

// Camera flags of CiCliGetCamera.
enum : uint32_t {
    CI_CAMERA_ENDED = 1,   // the script has stopped
    CI_CAMERA_SMOOTH = 2,  // move smoothly to this camera
};

struct CiCliText {
    const char16_t* text;  // encoded
    uint32_t ms;
};
struct CiCliTitle {
    const char16_t* title;
    const char16_t* text;
    uint32_t ms;
};
struct CiCliFade {
    float seconds;
    uint32_t colour;
    uint32_t stageOperation;
};

void CiCliRegister();  // the skip request's outgoing definition (protocol 0)
void CiCliShutdown();

// ---- Filling from the cinematic's script -------------------------------------------------

void CiCliStart();
// The camera from now on; smooth asks the view to move to it smoothly.
void CiCliSetCamera(const float eye[3], const float lookAt[3], float fieldOfView, uint32_t smooth);
// The script has stopped: the next camera carries CI_CAMERA_ENDED.
void CiCliScriptStopped();
// The cinematic is over (CI_EVENT_END).
void CiCliStop();
void CiCliShowText(const char16_t* text, uint32_t ms);
void CiCliShowTitle(const char16_t* title, const char16_t* text, uint32_t ms);
void CiCliSetLetterbox(uint32_t on);
void CiCliFadeTo(float seconds, uint32_t colour, uint32_t stageOperation);

// ---- Queries and requests ------------------------------------------------------------------

uint32_t CiCliIsPlaying();
// Advances the cinematic by dt seconds and answers its camera; a cinematic must play.
void CiCliGetCamera(float eye[3], float lookAt[3], float dt, float* fieldOfView, uint32_t* flags);
// Seconds the cinematic has played.
float CiCliGetTime();
// While a cinematic plays, sends game message 105; 1 when sent.
uint32_t CiCliRequestSkip();
