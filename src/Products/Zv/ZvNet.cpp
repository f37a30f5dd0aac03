// Fills the server client's start-up steps, the download front end's services
// (DnServices) and the network's per-frame work with the real modules.
#include "Products/Zv/ZvNet.h"

#include "Engine/Agent/Agent.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/TrnTexFile.h"
#include "Engine/graphics/GrDev.h"
#include "Engine/graphics/GrPerf.h"
#include "Engine/model/MdlDecomp.h"
#include "Products/Zv/ZvGame.h"
#include "client/game/ConstManifest.h"
#include "client/game/ConstText.h"
#include "client/net/DnApi.h"
#include "client/net/GcApi.h"
#include "client/net/GcGameCmd.h"

namespace {

uint32_t pDevExists() { return GrDevExists() ? 1u : 0u; }
void* pDevGetWindow() { return reinterpret_cast<void*>(GrDevGetWindow(nullptr)); }
// The game server's frame-time question: frames drawn over the last second.
uint32_t pFramesLastSecond() { return GrPerfGetCounter(GR_COUNTER_FRAMES, GR_PERF_LAST_SECOND); }
// A downloaded map is expanded whole into stream 1 of its file.
uint32_t pMapBloat(uint32_t fileId, uint32_t size, const uint8_t* data) {
    return MapBloat(fileId, size, data, nullptr, nullptr, 0);
}
// A downloaded terrain texture source is bloated once; a file that already
// ends with the finished trailer is stored as received.
uint32_t pMapBloatTerrainTexture(uint32_t size, const uint8_t* data, Array<uint8_t>* out) {
    if (TrnTextureIsBloated(data, size)) return 0;
    return TrnTextureBloat(data, size, out);
}
// A downloaded model is expanded whole, in one call.
uint32_t pModelBloat(uint32_t fileId, uint32_t size, const uint8_t* data, const uint32_t*) {
    return MdlBloat(fileId, size, data, nullptr);
}

}  // namespace

void ZvNetGcApiInit(uint32_t port) {
    // The game services keep their links in the server client's event context.
    ZvGameInstall();
    GcApiInit(port);
    GcGameSetFrameCounter(pFramesLastSecond);
    ZvGameRegister();
}

DnServices ZvNetDnServices() {
    DnServices s{};
    s.constTxtEmbGetText = ConstTxtEmbGetText;
    s.constManifestGetList = ConstManifestGetList;
    s.constManifestGetStartFileId = ConstManifestGetStartFileId;
    s.devExists = pDevExists;
    s.devGetWindow = pDevGetWindow;
    s.modelBloat = pModelBloat;
    s.mapBloat = pMapBloat;
    s.mapBloatTerrainTexture = pMapBloatTerrainTexture;
    return s;
}

void ZvNetInstall() {
    static const DnServices kServices = ZvNetDnServices();
    DnSetServices(&kServices);
    // The agent world sends on the game connection while it is up.
    GcGameSetConnectionSink(AgSetGameConnection);
}

void ZvNetDownloadTick() { DnUpdate(); }
void ZvNetServerTick() { GcPoll(); }
