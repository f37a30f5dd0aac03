// Off Windows there is no DirectSound: the device table gets no accessor
// object, and the front end keeps the null device when it is chosen.
#include "Engine/sound/DsDev.h"

SndDevice* SndDsDevice() { return nullptr; }

void DsDevSetCreateProc(void*) {}
uint32_t DsDevDescriptionSize() { return 0; }
uint32_t DsDevEaxInUse() { return 0; }
const std::string& DsDevReportText() {
    static const std::string empty;
    return empty;
}
