// Arbitrary bytes as a party member's compass line record: the decoder, then
// the canvas taking the line and drawing it for a few frames.
#include <cstddef>
#include <cstdint>

#include "Products/Zv/Map/CompassCanvas.h"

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
    for (uint32_t t = 0; t <= 6000; t += 1000) canvas.Update(view, t);
    return 0;
}
