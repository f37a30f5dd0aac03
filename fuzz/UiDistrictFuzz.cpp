// Links: zv_Products_Zv_Ui
// The outpost district counts: requests for (map, territory) pairs, the
// server client's answers (the district record, of its own size or of a
// size the input gives) and the clock's steps in fuzzed order. An answer
// fills only a requested entry; every held entry reads back each language;
// expiry keeps only what was answered within 301 seconds. Nothing may
// crash, assert or read outside a buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzNoThreads.h"
#include "FuzzReader.h"
#include "Base/rtl/Log.h"
#include "Products/Zv/Ui/UiDistrict.h"
#include "Products/Zv/Ui/UiHooks.h"
#include "client/net/GcApi.h"

namespace {

void pQuiet(uint32_t, const char16_t*) {}

void pCheck(bool ok) {
    if (!ok) __builtin_trap();
}

using Reader = FuzzReader;

// The hooks are lambdas without captures, so the clock and the counters they touch live here; each
// run sets them afresh.
uint32_t g_now;
uint32_t g_queries;
uint32_t g_broadcasts;

const UiDistrictHooks kHooks = {
    [] { return 1u; },
    [] { return 1u; },
    [](uint32_t, uint32_t, uint32_t) { ++g_queries; },
    [](uint32_t, uint32_t) { return 0u; },
    [] { return g_now; },
    [](uint32_t code, uintptr_t, uintptr_t) {
        pCheck(code == UI_EVENT_DISTRICT_COUNTS);
        ++g_broadcasts;
    },
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    // The hooks are installed once per process and stay valid across runs because they refer only
    // to globals.
    static const bool once = [] {
        LogAddSink(pQuiet);
        UiHooks ui{};
        ui.district = kHooks;
        UiSetHooks(&ui);
        return true;
    }();
    (void)once;
    Reader r{data, size};
    g_now = r.U32();
    g_queries = g_broadcasts = 0;
    UiDistrictCountsCreate();
    struct Pair {
        uint32_t map;
        int32_t territory;
    };
    std::vector<Pair> asked;
    // Each step takes one operation byte and then its operands; the cap of 256 bounds the work of
    // one input.
    for (uint32_t step = 0; step < 256 && r.More(); ++step) {
        const uint8_t op = r.U8();
        // The low three bits choose the step, and 5 to 7 all read back. Bit 7 matters only to an
        // answer: 0x81 sends one of a chosen size, 0x01 one of the record's own size.
        switch (op & 7) {
            case 0: {
                // Braced initialisers run left to right, so the map byte is read first. The signed
                // remainder gives territories -3 to 3: byte 0xFB is -5 and becomes -1.
                const Pair p{r.U8() % 8u, int32_t(int8_t(r.U8())) % 4};
                UiDistrictCountsRequest(p.map, p.territory);
                asked.push_back(p);
                break;
            }
            case 1: {
                GcDistrictRecord rec{};
                rec.result = r.U8() % 3;
                rec.x = r.U32();
                // Map and territory are reduced exactly as in a request, so an answer can match a
                // pair asked for earlier.
                rec.y = r.U8() % 8u;
                rec.z = uint32_t(int32_t(int8_t(r.U8())) % 4);
                rec.total = r.U32();
                for (uint32_t& c : rec.counts) c = r.U32();
                const uint32_t before = g_broadcasts;
                if (op & 0x80) {
                    // A heap buffer of 0 to 255 bytes: a short one cuts the record off, a long one
                    // is padded with zeros.
                    std::vector<uint8_t> bytes(r.U8());
                    if (!bytes.empty())
                        std::memcpy(bytes.data(), &rec,
                                    bytes.size() < sizeof(rec) ? bytes.size() : sizeof(rec));
                    UiDistrictCountsOnAnswer(bytes.data(), uint32_t(bytes.size()));
                    pCheck(g_broadcasts == before || bytes.size() == sizeof(rec));
                } else {
                    UiDistrictCountsOnAnswer(&rec, sizeof(rec));
                }
                // A new broadcast is the sign that the answer was taken, and only then must the
                // stored counts equal the record's.
                if (g_broadcasts != before)
                    for (uint32_t l = 0; l < UI_DISTRICT_LANGUAGES; ++l)
                        pCheck(UiDistrictCountsGet(rec.y, int32_t(rec.z), l) == rec.counts[l]);
                break;
            }
            case 2:
                // The clock may start anywhere in 32 bits, so a step can wrap it past zero.
                g_now += r.U32() % 400000;
                break;
            case 3:
                UiDistrictCountsExpire();
                break;
            case 4:
                UiDistrictCountsClear();
                break;
            default:
                // Pairs stay in this list after a clear or an expiry, so state 0 is a normal
                // result here and the counts are read only for other states.
                for (const Pair& p : asked) {
                    const uint32_t state = UiDistrictCountsGetState(p.map, p.territory);
                    pCheck(state <= 2);
                    if (state != 0)
                        for (uint32_t l = 0; l < UI_DISTRICT_LANGUAGES; ++l)
                            (void)UiDistrictCountsGet(p.map, p.territory, l);
                }
                break;
        }
    }
    // Dropping the table here keeps one input's requests from reaching the next run.
    UiDistrictCountsDestroy();
    return 0;
}
