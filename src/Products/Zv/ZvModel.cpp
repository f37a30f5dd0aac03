// The model module's start and stop at the UI start: the default effects.
#include "Products/Zv/ZvModel.h"

#include "Engine/model/MdlTexMode.h"

void ZvModelStart() { MdlTexSetDefaults(); }

void ZvModelStop() { MdlTexLoadEffects(0, nullptr); }
