#pragma once
// What the model view needs to light, animate and draw a model of its own.
// The program fills the table at UI start with the engine's functions; an
// unfilled slot that the view needs is a fault of the program and asserts.

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/frame/FrGraphics.h"

struct CtlGraphics {
    HHandle (*lightZoneCreate)();
    HHandle (*lightCreateInZone)(HHandle zone, uint32_t type, const uint8_t colour[3],
                                 float intensity);
    void (*lightSetDirection)(HHandle light, const float direction[3], uint32_t world);
    void (*lightSetAmbient)(HHandle light, const uint8_t colour[3], float intensity);
    void (*lightEnable)(HHandle light, uint32_t on);
    // A model instance from a model file; 0 when it cannot be made.
    HHandle (*modelInstanceCreate)(const char16_t* name, const float position[3], uint32_t flags);
    // Advances the instance and appends the graphics models to draw (the
    // instance keeps them; they stay valid until its next update).
    void (*modelInstanceUpdate)(HHandle model, Array<HFrModel>* list, float elapsed,
                                uint32_t flags);
    void (*modelInstanceSetSequence)(HHandle model, uint32_t animationId, uint32_t playFlags);
    // Binds the current camera and a light zone to models.
    void (*modelListSetCamera)(uint32_t count, const HFrModel* models);
    void (*modelListSetLightZone)(uint32_t count, const HFrModel* models, HHandle zone);
    void (*drawModels)(uint32_t count, const HFrModel* models, uint32_t flags);
};

// Installs the program's table (null: empties it).
void CtlSetGraphics(const CtlGraphics* graphics);
// The table in force; the slot a caller uses must be filled (asserted by it).
const CtlGraphics& CtlGraphicsGet();
