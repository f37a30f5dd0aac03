// The model module's start and stop at the UI start: the impostor atlas and
// the default effects.
#include "Products/Zv/ZvModel.h"

#include "Engine/model/MdlImpostor.h"
#include "Engine/model/MdlTexMode.h"

void ZvModelStart() {
    MdlImpostorInitialize();
    MdlTexSetDefaults();
}

void ZvModelStop() {
    MdlImpostorShutdown();
    MdlTexLoadEffects(0, nullptr);
}
