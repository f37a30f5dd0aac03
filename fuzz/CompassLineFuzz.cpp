// Arbitrary bytes as a party member's compass line record: the decoder, then
// the canvas taking the line and drawing it for a few frames, with its ribbons.
#include <cstddef>
#include <cstdint>

#include <vector>

#include "Products/Zv/Map/CompassCanvas.h"
#include "Products/Zv/Map/CompassDraw.h"

#include "FuzzNoThreads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x1000) return 0;
    CompassLineMsg msg{};
    if (!CompassLineDecode(data, uint32_t(size), &msg)) return 0;
    CCompassCanvas canvas(nullptr, 0);
    canvas.SetRect({0, 20, 200, 220});
    canvas.ReceiveLine(msg, 0);
    canvas.ReceiveLine(msg, 10);
    const CompassView view{{0, 0}, {1, 0}};
    std::vector<CompassVertex> vertices;
    std::vector<uint16_t> indices;
    for (uint32_t t = 0; t <= 6000; t += 1000) {
        canvas.Update(view, t);
        CompassRibbonBuild(canvas.Drawn(), 200, 200, &vertices, &indices);
        for (uint16_t i : indices)
            if (i >= vertices.size()) __builtin_trap();
    }
    return 0;
}
