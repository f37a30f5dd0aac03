#pragma once
// Graphics handles as the frame system passes them along: the engine's own
// handles, named for the frame system's headers.

#include "Base/rtl/Handle.h"

using HFrModel = HHandle;
using HFrGeoset = HHandle;
using HFrMaterial = HHandle;
using HFrTexture = HHandle;
using HFrFont = HHandle;
