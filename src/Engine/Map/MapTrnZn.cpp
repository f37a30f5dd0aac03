// The table of terrain and zone calls that the map makes.
#include "Engine/Map/MapTrnZn.h"

namespace {

// Holds one process-wide table of function pointers that starts with each slot null. Installing
// merges a caller's table into it slot by slot, and readers get the live table by reference, so a
// later install also shows through a reference already held.
struct State {
    MapTrnZnCalls calls{};
};

// Built on first use, so an install made during another file's static initialisation still finds a
// constructed table.
State& pState() {
    static State state;
    return state;
}

// A null from leaves the slot as it was, so one slot alone cannot be cleared this way.
template <class T>
void pTake(T& slot, T from) {
    if (from) slot = from;
}

}  // namespace

void MapTrnZnSetCalls(const MapTrnZnCalls* calls) {
    MapTrnZnCalls& c = pState().calls;
    if (calls == nullptr) {
        c = MapTrnZnCalls{};
        return;
    }
    // Each slot needs its own line here: one added to MapTrnZnCalls without it would stay null
    // whatever the modules install.
    pTake(c.trnCreate, calls->trnCreate);
    pTake(c.trnDataImport, calls->trnDataImport);
    pTake(c.trnDataBloat, calls->trnDataBloat);
    pTake(c.trnDestroy, calls->trnDestroy);
    pTake(c.trnUpdate, calls->trnUpdate);
    pTake(c.trnDraw, calls->trnDraw);
    pTake(c.trnSetLight, calls->trnSetLight);
    pTake(c.trnSetRangeMode, calls->trnSetRangeMode);
    pTake(c.trnSetDisplay, calls->trnSetDisplay);
    pTake(c.trnSetOverlayTexture, calls->trnSetOverlayTexture);
    pTake(c.trnShowOverlay, calls->trnShowOverlay);
    pTake(c.trnToggleDisplay, calls->trnToggleDisplay);
    pTake(c.trnTextureColors, calls->trnTextureColors);
    pTake(c.trnBuildDecalCircle, calls->trnBuildDecalCircle);
    pTake(c.trnBuildDecalQuad, calls->trnBuildDecalQuad);
    pTake(c.trnQueryAltitude, calls->trnQueryAltitude);
    pTake(c.trnHeightGrid, calls->trnHeightGrid);
    pTake(c.trnCellGrid, calls->trnCellGrid);
    pTake(c.trnIntersectRay, calls->trnIntersectRay);
    pTake(c.trnGetWalkGrid, calls->trnGetWalkGrid);
    pTake(c.trnQueryNormal, calls->trnQueryNormal);
    pTake(c.trnQueryLine, calls->trnQueryLine);
    pTake(c.trnPrefGet, calls->trnPrefGet);
    pTake(c.trnPrefSet, calls->trnPrefSet);
    pTake(c.trnPrefApply, calls->trnPrefApply);
    pTake(c.znCreate, calls->znCreate);
    pTake(c.znImport, calls->znImport);
    pTake(c.znBloat, calls->znBloat);
    pTake(c.znDestroy, calls->znDestroy);
    pTake(c.znSetTerrain, calls->znSetTerrain);
    pTake(c.znSetEnvironment, calls->znSetEnvironment);
    pTake(c.znSetCamera, calls->znSetCamera);
    pTake(c.znRender, calls->znRender);
    pTake(c.znEnableOcclusionFade, calls->znEnableOcclusionFade);
    pTake(c.znGetObjects, calls->znGetObjects);
    pTake(c.znGetPlacements, calls->znGetPlacements);
}

const MapTrnZnCalls& MapTrnZnGetCalls() { return pState().calls; }
