#pragma once
// The cloud layer of the map's environment: up to two flat textured discs at
// the cloud height of the environments around the viewer, cross-faded by
// their weights, drifting with the wind, fading near the viewer's height and
// cut out where the terrain rises into them (one alpha texture per distinct
// cloud height, at most five, made from the terrain's heights).
//
//   EnvClouds* c = EnvCloudsCreate(env);
//   EnvCloudsLoadAlpha(c, heightGrid);       // when the map has a terrain
//   ...every frame: (weights filled) EnvCloudsUpdate(c, dt, &wind);
//                   EnvCloudsRender(c, &camera, &list);
//   EnvCloudsDestroy(c);

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/Handle.h"
#include "Base/rtl/RtlMath.h"
#include "Engine/Map/MapIter.h"
#include "Engine/Map/MapSky.h"

struct EnvState;

constexpr uint32_t ENV_CLOUD_ALPHA_SLOTS = 5;
constexpr uint32_t ENV_CLOUD_VERTICES = 169;  // the centre and 7 rings of 24
constexpr uint32_t ENV_CLOUD_INDICES = 900;   // 24 fan and 6 x 23 x 2 ring triangles
constexpr float ENV_CLOUD_RADIUS = 28072.0f;

struct EnvClouds {
    HHandle alpha[ENV_CLOUD_ALPHA_SLOTS] = {};
    float heights[ENV_CLOUD_ALPHA_SLOTS] = {};  // 0: unused slot
    EnvLayerKey key = ENV_LAYER_KEY_REBUILD;
    float scroll[2] = {};
    EnvState* env = nullptr;
    HHandle disc = nullptr;  // the geometry, made once
    HHandle models[2] = {};
    uint32_t hasAlpha[2] = {};
    Array<EnvLayerWeight> weights{ArrayStep{32}};
};

EnvClouds* EnvCloudsCreate(EnvState* env);
void EnvCloudsDestroy(EnvClouds* clouds);
// Builds the alpha textures from the terrain's height grid (null: none).
void EnvCloudsLoadAlpha(EnvClouds* clouds, const MapCellGrid* heights);
void EnvCloudsUpdate(EnvClouds* clouds, float elapsed, const Vector3* wind);
void EnvCloudsRender(EnvClouds* clouds, const Vector3* camera, Array<HHandle>* list);
void EnvCloudsInvalidate(EnvClouds* clouds);

// ---- Pieces ------------------------------------------------------------------------

// The disc: 169 vertices and 900 indices (EnvSkyVertex layout).
void EnvCloudsBuildDisc(EnvSkyVertex* vertices, uint16_t* indices);
// The alpha of terrain altitude a under clouds at height h with cut-out band b.
uint8_t EnvCloudsAlpha(float altitude, float height, float band);
// A layer's opacity byte for the camera height (z down), cloud height, factor and weight.
uint8_t EnvCloudsOpacity(float cameraZ, float height, float factor, float weight);
