#pragma once
// The camera's mode factory: the modes are GmCamModes.cpp's.

#include <cstdint>

#include "Products/Zv/Cam/GmCam.h"

GmCamMode* GmCamNewFollowMode(GmCamRig& rig);
GmCamMode* GmCamNewChaseMode(GmCamRig& rig);
GmCamMode* GmCamNewTrailMode(GmCamRig& rig);
GmCamMode* GmCamNewCinematicMode();
GmCamMode* GmCamNewOrbitMode(GmCamRig& rig, const Vector2& facing);
GmCamMode* GmCamNewFreeMode(GmCamRig& rig);
// Null when a followed marker is not known.
GmCamMode* GmCamNewOverviewMode(GmCamRig& rig, uint32_t agentId, uint32_t markerId);
GmCamMode* GmCamNewObserverMode(GmCamRig& rig, uint32_t agentId, uint32_t markerId);
GmCamMode* GmCamNewPairMode(GmCamRig& rig);
