#pragma once
// The game view's module state, shared by the view's files.

#include <cstdint>

#include "Products/Zv/Gm/GmView.h"

struct GmViewState {
    uint32_t flags;
    GmViewCamera camera;
    bool frustumValid;
    float mousePos[2];
    float viewSize[2];
    uint8_t childHidden[GM_VIEW_CHILDREN];
    uint32_t lastInteraction;
    uint32_t lastTradeActivity;
    float callTargetScore;
    uint32_t frameCounter;
    bool cinematic;
    uint32_t observing;
    uint32_t instanceType;
    uint32_t mapId;
    FrameId view;
    // The developer keys' screen-effect preset and map point, each the index
    // + 1 (0: none yet).
    uint32_t devPreset;
    uint32_t devMapPoint;
    // The view's windows hidden while the loading screen covers the view.
    FrameId covered[32];
    uint32_t coveredCount;
};
