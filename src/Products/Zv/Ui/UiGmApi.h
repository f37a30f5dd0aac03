#pragma once
// What the UI shell and the pregame reach of the game view, which sits above
// them: the view's frame procedure, the camera's start-of-map placement and
// the skill-image cache's user counts. The program fills the table at
// start-up; a null member is skipped (no view: the game root shows an empty
// frame; no camera or cache: nothing happens).

#include <cstdint>

#include "Engine/frame/FrFrame.h"

struct UiGmApi {
    // The game view, created by the game root as its child 6.
    FrameProc viewProc;
    // The camera for a map entered at (x, y, plane) facing yaw: the eye and
    // the look-at point, each {x, y, z}.
    void (*camGetDefaultView)(const float point[3], float eye[3], float yaw, float lookAt[3]);
    // Users of the shared skill-image cache, and its trim to a count of entries.
    void (*skillImageCacheAddRef)();
    void (*skillImageCacheRelease)();
    void (*skillImageCacheTrim)(uint32_t entries);
    // The loading screen, created by the game root as its child 0 while a map loads.
    FrameProc loadingProc;
    // Switches the download status indicator (off while a loading screen is up).
    void (*dnStatEnable)(uint32_t on);
    // The download status indicator of the pregame (its child 3).
    FrameProc dnStatProc;
    // The player's start on the map just loaded, from the map load record's
    // position and size words: the point {x, y, z} and the direction from it
    // to the camera; 0 when there is none.
    uint32_t (*viewGetStartPosition)(uint32_t position, float point[3], uint32_t size,
                                     float direction[3]);
};

void UiGmApiSet(const UiGmApi* api);  // null empties the table
const UiGmApi& UiGmApiGet();
