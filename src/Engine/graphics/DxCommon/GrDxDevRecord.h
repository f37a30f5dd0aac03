#pragma once
// The fields of a Direct3D device record that both back ends keep: the
// device and its state flags, the display and back-buffer sizes, the cached
// and read-back surfaces, the render target, the cursor, the window, the
// fog switches, the clip planes and viewport, and the stream and indices in
// force. Each back end's record derives from it with its version's types
// and adds what only it keeps (constant shadows, shader caches, lights).
// Windows only; it includes no Direct3D header (the types come from the
// back end).

#include <windows.h>

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Engine/graphics/GrDdi.h"

template <class D3dDevice, class Surface, class VertexBuffer, class IndexBuffer, class Format,
          class MultiSample, class DisplayMode>
struct GrDxDeviceRecord {
    uint32_t id = 0;
    const DdiCallbacks* cb = nullptr;

    D3dDevice* d3d = nullptr;
    bool lost = false;
    bool driverError = false;
    bool inScene = false;
    bool inBatch = false;  // a draw batch is running
    uint32_t frame = 1;
    uint32_t uploadBytes = 0;
    uint32_t textureBudget = 0;

    Format depthFormat{};
    bool stencil = false;
    MultiSample msType{};
    bool softwareVp = false;
    bool linearMip = false;

    uint32_t mode = 1;  // 0 full screen, 1 hidden, 2 windowed
    DisplayMode desktopMode{};
    RECT workArea{};
    DisplayMode displayMode{};
    RECT client{};
    RECT margins{};
    uint32_t frameInterval = 0;
    uint64_t lastPresent = 0;
    Format bbFormat{};
    uint32_t bbWidth = 0;
    uint32_t bbHeight = 0;
    bool resetDone = false;

    Surface* cachedBack = nullptr;
    Surface* cachedDepth = nullptr;
    Surface* extraDepth = nullptr;
    uint32_t extraWidth = 0;
    uint32_t extraHeight = 0;
    Surface* readBack = nullptr;
    uint32_t readWidth = 0;
    uint32_t readHeight = 0;
    Format readFormat{};

    uint32_t renderTarget = 0xFFFFFFFFu;
    bool noDepth = false;

    HCURSOR cursor = nullptr;
    uint32_t hotX = 0;
    uint32_t hotY = 0;
    uint32_t cursorTexture = 0xFFFFFFFFu;

    HWND window = nullptr;
    STICKYKEYS sticky{};

    // Fog (record 9) and the height band (record 10).
    bool fogOn = false;
    uint32_t fogColor = 0;
    float fogStart = 0;
    float fogEnd = 0;
    bool heightOn = false;

    Array<float> clipPlanes;  // four floats per plane
    uint32_t clipCount = 0;
    uint32_t clipActive = 0;
    uint32_t clipSpace = 0xFFFFFFFFu;
    float viewport[4] = {0, 0, 1, 1};  // left, bottom, right, top (y upward)

    // The stream and indices in force (the buffer module binds them).
    VertexBuffer* streamBuffer = nullptr;
    uint32_t streamStride = 0;
    IndexBuffer* indexBuffer = nullptr;
};
