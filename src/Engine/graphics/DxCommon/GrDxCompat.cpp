// Compatibility tables shared by the Direct3D 8 and 9 back ends: chips by PCI
// ids, the Windows versions, the rules that switch features off for chips,
// drivers and systems, the class values and the vendors' short names. The
// Direct3D 8 back end takes the same tables with four rules fewer, its own
// flag numbering and its own defaults.

#include "Engine/graphics/DxCommon/GrDxCompat.h"

#include <cstddef>

namespace {

// One range of PCI device ids, both ends inclusive, with the family and chip class it stands for.
// All rows of one vendor id carry the same family, which lets GrDxComputeCompat give a family to a
// device it finds no row for. Two vendor ids, 0x12d2 and 0x10de, share family 6.
struct ChipRow {
    uint32_t vendor, lowest, highest, family, chipClass;
};

// Searched in order; the first row whose vendor matches and whose range holds
// the device id wins.
const ChipRow kChips[] = {
    {0x121a, 0x3, 0x4, 1, 1},        {0x121a, 0x5, 0x5, 1, 2},
    {0x121a, 0x7, 0x7, 1, 3},        {0x121a, 0x9, 0x9, 1, 4},
    {0x3d3d, 0x4, 0x5, 2, 5},        {0x3d3d, 0x1004, 0x1004, 2, 5},
    {0x3d3d, 0x7, 0x7, 2, 6},        {0x3d3d, 0x9, 0x9, 2, 6},
    {0x3d3d, 0x100, 0x100, 2, 6},    {0x3d3d, 0x301, 0x301, 2, 6},
    {0x3d3d, 0x3d04, 0x3d07, 2, 6},  {0x3d3d, 0xa, 0xa, 2, 7},
    {0x1002, 0x4742, 0x4750, 3, 8},  {0x1002, 0x4c47, 0x4c54, 3, 8},
    {0x1002, 0x5041, 0x5058, 3, 9},  {0x1002, 0x5245, 0x534e, 3, 9},
    {0x1002, 0x4c46, 0x4c46, 3, 9},  {0x1002, 0x4335, 0x4337, 3, 10},
    {0x1002, 0x4337, 0x4337, 3, 11}, {0x1002, 0x4c59, 0x4c5a, 3, 11},
    {0x1002, 0x4c57, 0x4c57, 3, 12}, {0x1002, 0x4237, 0x4237, 3, 13},
    {0x1002, 0x4437, 0x4437, 3, 13}, {0x1002, 0x5159, 0x515a, 3, 13},
    {0x1002, 0xcab3, 0xcab3, 3, 13}, {0x1002, 0x5144, 0x5144, 3, 14},
    {0x1002, 0x5157, 0x5157, 3, 15}, {0x1002, 0x4242, 0x4242, 3, 16},
    {0x1002, 0x5148, 0x5155, 3, 16}, {0x1002, 0x4966, 0x496f, 3, 17},
    {0x1002, 0x4c64, 0x4c64, 3, 17}, {0x1002, 0x4c66, 0x4c66, 3, 17},
    {0x1002, 0x4c67, 0x4c6f, 3, 17}, {0x1002, 0x514d, 0x516d, 3, 18},
    {0x1002, 0x5833, 0x5838, 3, 18}, {0x1002, 0x7834, 0x7834, 3, 18},
    {0x1002, 0x5960, 0x5964, 3, 19}, {0x1002, 0x5940, 0x5942, 3, 19},
    {0x1002, 0x5d44, 0x5d44, 3, 19}, {0x1002, 0x5c41, 0x5c41, 3, 19},
    {0x1002, 0x5c43, 0x5c43, 3, 19}, {0x1002, 0x5c61, 0x5c63, 3, 19},
    {0x1002, 0x4150, 0x4152, 3, 20}, {0x1002, 0x4e44, 0x4e45, 3, 21},
    {0x1002, 0x4e64, 0x4e65, 3, 21}, {0x1002, 0x4e50, 0x4e50, 3, 21},
    {0x1002, 0x4148, 0x4148, 3, 22}, {0x1002, 0x4168, 0x4168, 3, 22},
    {0x1002, 0x4e48, 0x4e49, 3, 22}, {0x1002, 0x4e4a, 0x4e4b, 3, 22},
    {0x1002, 0x4e68, 0x4e6b, 3, 22}, {0x1002, 0x5b60, 0x5b60, 3, 23},
    {0x1002, 0x5b70, 0x5b70, 3, 23}, {0x1002, 0x5b64, 0x5b64, 3, 23},
    {0x1002, 0x5b74, 0x5b74, 3, 23}, {0x1002, 0x3e50, 0x3e50, 3, 24},
    {0x1002, 0x3e70, 0x3e70, 3, 24}, {0x1002, 0x3e54, 0x3e54, 3, 24},
    {0x1002, 0x3e74, 0x3e74, 3, 24}, {0x1002, 0x4a48, 0x4a4e, 3, 25},
    {0x1002, 0x4a68, 0x4a6e, 3, 25}, {0x1002, 0x5548, 0x5554, 3, 25},
    {0x1002, 0x5568, 0x5568, 3, 25}, {0x8086, 0x7800, 0x7800, 4, 26},
    {0x8086, 0x7120, 0x712a, 4, 27}, {0x8086, 0x1132, 0x1132, 4, 28},
    {0x8086, 0x2562, 0x2562, 4, 29}, {0x8086, 0x2582, 0x2582, 4, 30},
    {0x8086, 0x2782, 0x2782, 4, 30}, {0x8086, 0x2592, 0x2592, 4, 30},
    {0x8086, 0x2792, 0x2792, 4, 30}, {0x8086, 0x2772, 0x2772, 4, 31},
    {0x8086, 0x2776, 0x2776, 4, 31}, {0x8086, 0x27a2, 0x27a2, 4, 31},
    {0x8086, 0x27a6, 0x27a6, 4, 31}, {0x8086, 0x2972, 0x2973, 4, 31},
    {0x8086, 0x29a2, 0x29a3, 4, 32}, {0x8086, 0x2a02, 0x2a03, 4, 32},
    {0x8086, 0x2992, 0x2993, 4, 32}, {0x102b, 0x1000, 0x1001, 5, 33},
    {0x102b, 0x520, 0x521, 5, 34},   {0x102b, 0x525, 0x525, 5, 35},
    {0x102b, 0x1525, 0x1525, 5, 36}, {0x102b, 0x1527, 0x1527, 5, 37},
    {0x102b, 0x2527, 0x2527, 5, 37}, {0x12d2, 0x18, 0x19, 6, 38},
    {0x10de, 0x20, 0x20, 6, 39},     {0x10de, 0x28, 0x2d, 6, 40},
    {0x10de, 0xa0, 0xa0, 6, 40},     {0x10de, 0x2e, 0x2f, 6, 40},
    {0x10de, 0x100, 0x10f, 6, 41},   {0x10de, 0x110, 0x11f, 6, 42},
    {0x10de, 0x150, 0x15f, 6, 42},   {0x10de, 0x170, 0x173, 6, 42},
    {0x10de, 0x174, 0x17c, 6, 45},   {0x10de, 0x180, 0x18f, 6, 42},
    {0x10de, 0x200, 0x20f, 6, 43},   {0x10de, 0x250, 0x25f, 6, 44},
    {0x10de, 0x280, 0x28f, 6, 44},   {0x10de, 0x300, 0x30f, 6, 46},
    {0x10de, 0x310, 0x31f, 6, 46},   {0x10de, 0x321, 0x324, 6, 47},
    {0x10de, 0x330, 0x338, 6, 46},   {0x10de, 0x341, 0x343, 6, 46},
    {0x10de, 0x31a, 0x31b, 6, 48},   {0x10de, 0x324, 0x32c, 6, 48},
    {0x10de, 0x14f, 0x14f, 6, 49},   {0x10de, 0x221, 0x221, 6, 49},
    {0x10de, 0xf3, 0xf3, 6, 49},     {0x10de, 0x161, 0x162, 6, 49},
    {0x10de, 0x167, 0x167, 6, 49},   {0x10de, 0x164, 0x164, 6, 49},
    {0x10de, 0xf1, 0xf2, 6, 50},     {0x10de, 0x140, 0x148, 6, 50},
    {0x10de, 0x40, 0x4e, 6, 51},     {0x10de, 0xf0, 0xf0, 6, 51},
    {0x10de, 0xf9, 0xf9, 6, 51},     {0x10de, 0xc0, 0xc1, 6, 51},
    {0x10de, 0xc2, 0xc2, 6, 51},     {0x10de, 0xc8, 0xc8, 6, 51},
    {0x10de, 0xc9, 0xc9, 6, 51},     {0x10de, 0x91, 0x92, 6, 52},
    {0x10de, 0x99, 0x99, 6, 52},     {0x5333, 0x8a20, 0x8a21, 7, 53},
    {0x5333, 0x8a22, 0x8a23, 7, 54}, {0x5333, 0x8c10, 0x8c12, 7, 54},
    {0x5333, 0x9102, 0x9102, 7, 55}, {0x1039, 0x6300, 0x6300, 8, 56},
    {0x1023, 0x9880, 0x9800, 9, 57},
};

// An upper end of all ones means no upper end. GrDxComputeCompat tests for it by value before
// comparing, so even a driver version of all ones passes such a row.
constexpr uint64_t kNoBound = ~uint64_t(0);

// A row matches when its three ids and the version range all agree. The version is compared as one
// 64-bit integer, so the upper 16-bit parts outweigh the lower ones. The range is half open: from
// ...04d8 and below ...04d9 picks exactly one driver version.
struct RuleRow {
    uint32_t family, chipClass, windowsId;
    uint64_t from, below;  // driver versions [from, below)
    uint32_t flags;
};

// Every matching row adds its flags (Direct3D 9 numbering); 0 in the first
// three columns matches all.
const RuleRow kRules[] = {
    {3, 8, 0, 0, kNoBound, 0x8000},
    {3, 9, 0, 0, kNoBound, 0x8000},
    {6, 38, 0, 0, kNoBound, 0x20},
    {6, 0, 0, 0, 0x0006000000000000ull, 0x4000},
    {6, 0, 0, 0x0004000d000104d8ull, 0x0004000d000104d9ull, 0x100},
    {6, 0, 0, 0x0005000d000104d8ull, 0x0005000d000104d9ull, 0x100},
    {6, 0, 0, 0, 0x0006000d000a0fe8ull, 0x800000},
    {6, 41, 0, 0, kNoBound, 0x200000},
    {6, 42, 0, 0, kNoBound, 0x200000},
    {6, 43, 0, 0, kNoBound, 0x200000},
    {6, 43, 0, 0, kNoBound, 0x400},
    {6, 41, 0, 0, kNoBound, 0x1},
    {6, 42, 0, 0, kNoBound, 0x1},
    {6, 43, 0, 0, kNoBound, 0x1},
    {6, 44, 0, 0, kNoBound, 0x1},
    {6, 0, 0, 0, kNoBound, 0x1000000},
    {3, 13, 0, 0, kNoBound, 0x10},
    {3, 14, 0, 0, kNoBound, 0x10},
    {3, 15, 0, 0, kNoBound, 0x10},
    {6, 46, 0, 0x0004000e000a1620ull, 0x0004000e000a1629ull, 0x8},
    {6, 46, 0, 0x0006000e000a1620ull, 0x0006000e000a1629ull, 0x8},
    {6, 47, 0, 0x0004000e000a1620ull, 0x0004000e000a1629ull, 0x8},
    {6, 47, 0, 0x0006000e000a1620ull, 0x0006000e000a1629ull, 0x8},
    {6, 48, 0, 0x0004000e000a1620ull, 0x0004000e000a1629ull, 0x8},
    {6, 48, 0, 0x0006000e000a1620ull, 0x0006000e000a1629ull, 0x8},
    {4, 0, 0, 0, kNoBound, 0x80},
    {6, 0, 2, 0, kNoBound, 0x2},
    {6, 0, 3, 0, kNoBound, 0x2},
    {3, 13, 0, 0x0004000e000a17ceull, 0x0004000e000a1961ull, 0x40},
    {3, 13, 0, 0x0006000e000a17ceull, 0x0006000e000a1961ull, 0x40},
    {3, 10, 0, 0x0004000e000a17ceull, 0x0004000e000a1961ull, 0x40},
    {3, 10, 0, 0x0006000e000a17ceull, 0x0006000e000a1961ull, 0x40},
    {4, 27, 0, 0, kNoBound, 0x1000},
    {6, 39, 0, 0, kNoBound, 0x1000},
    {6, 40, 0, 0, kNoBound, 0x1000},
    {6, 0, 0, 0x0004000e000a1620ull, 0x0004000e000a1629ull, 0x200},
    {6, 0, 0, 0x0006000e000a1620ull, 0x0006000e000a1629ull, 0x200},
    {3, 16, 0, 0, kNoBound, 0x20000},
    {3, 17, 0, 0, kNoBound, 0x20000},
    {3, 18, 0, 0, kNoBound, 0x20000},
    {3, 19, 0, 0, kNoBound, 0x20000},
    {4, 30, 0, 0, kNoBound, 0x4000000 | 0x40},
    {4, 31, 0, 0, kNoBound, 0x4000000 | 0x40},
    {4, 32, 0, 0, kNoBound, 0x4000000 | 0x40},
    {4, 26, 0, 0, kNoBound, 0x8000000},
    {4, 27, 0, 0, kNoBound, 0x8000000},
    {4, 28, 0, 0, kNoBound, 0x8000000},
    {4, 29, 0, 0, kNoBound, 0x8000000},
    {4, 30, 0, 0, kNoBound, 0x10000000},
    {4, 31, 0, 0, kNoBound, 0x10000000},
    {4, 32, 0, 0, kNoBound, 0x10000000},
    {3, 0, 1, 0x0004000e00010200ull, kNoBound, 0x10800},
    {3, 0, 2, 0x0004000e00010200ull, kNoBound, 0x10800},
    {3, 0, 3, 0x0004000e00010200ull, kNoBound, 0x10800},
    {0, 0, 1, 0, kNoBound, 0x10800},
    {0, 0, 2, 0, kNoBound, 0x10800},
    {0, 0, 3, 0, kNoBound, 0x10800},
    {6, 0, 6, 0, kNoBound, 0x2000},
    {3, 0, 0, 0x0004000e000a0000ull, 0x0004000e000a23b2ull, 0x400000},
    {3, 0, 0, 0x0006000e000a0000ull, 0x0006000e000a194cull, 0x400000},
    {6, 0, 0, 0x0004000e000a0000ull, 0x0004000e000a1820ull, 0x400000},
    {6, 0, 0, 0x0006000e000a0000ull, 0x0006000e000a1821ull, 0x400000},
};

// Two values that replace the back end's fallback for a chip class. A class without a row, such as
// 18, keeps the fallback, so leaving a class out is a choice with an effect and not the same as a
// row of zeros.
struct ClassRow {
    uint32_t chipClass, value0, value1;
};

// Every row of the class applies in order; the last one counts.
const ClassRow kClasses[] = {
    {13, 1, 0}, {14, 1, 0}, {15, 1, 0}, {16, 1, 1}, {17, 1, 1}, {19, 1, 1}, {20, 1, 1},
    {21, 1, 1}, {22, 1, 1}, {23, 1, 1}, {24, 1, 1}, {25, 2, 2}, {26, 0, 0}, {27, 0, 0},
    {28, 0, 0}, {29, 0, 0}, {30, 1, 1}, {31, 1, 1}, {32, 1, 1}, {38, 0, 0}, {39, 0, 0},
    {40, 0, 0}, {41, 0, 0}, {42, 0, 0}, {43, 1, 1}, {44, 1, 1}, {45, 0, 1}, {46, 1, 1},
    {47, 0, 1}, {48, 0, 1}, {49, 1, 1}, {50, 2, 2}, {51, 2, 2}, {52, 2, 2},
};

struct VendorName {
    uint32_t family;
    const char16_t* name;
};

// Families 1, 7 and 9 have no row and family 0 means an unknown vendor; all of these end with the
// empty name.
const VendorName kVendorNames[] = {
    {2, u"3dlabs"}, {3, u"ati"}, {4, u"intel"}, {5, u"matrox"}, {6, u"nvidia"}, {8, u"sis"},
};

// The rules the Direct3D 8 back end leaves out: the system rows that switch
// off pixel and vertex shaders for every chip and the D16 row of Windows 6.
bool pSkippedOnDx8(const RuleRow& r) {
    // The family test matters: the family 3 rows carry the same Windows ids and the same 0x10800
    // flags, but they are bound to a driver version and stay in force for Direct3D 8.
    if (r.family == 0 && r.chipClass == 0 && r.windowsId >= 1 && r.windowsId <= 3) return true;
    // All four columns are compared so that a new family 6 row for Windows id 6 with other flags
    // would not be skipped along with this one.
    return r.family == 6 && r.chipClass == 0 && r.windowsId == 6 && r.flags == 0x2000;
}

// The first or the last row of a table that matches, or null.
template <class Row, std::size_t N, class Match>
const Row* pFirst(const Row (&rows)[N], Match match) {
    for (const Row& row : rows)
        if (match(row)) return &row;
    // Null tells the caller that no row matched; otherwise the pointer leads into the constant
    // table itself and stays valid.
    return nullptr;
}

// Scans the whole table without stopping at a match, so a later row overrides an earlier one. With
// rows A, B, A' and a match on A and A', the result is A'.
template <class Row, std::size_t N, class Match>
const Row* pLast(const Row (&rows)[N], Match match) {
    const Row* last = nullptr;
    for (const Row& row : rows)
        if (match(row)) last = &row;
    return last;
}

}  // namespace

// Looks only at the low 16 bits, which hold the major version in the low byte and the minor
// version in the high byte: 0x0a04 is 4.10 and 0x0105 is 5.1. The upper half of the word is
// ignored.
uint32_t GrDxWindowsId(uint32_t osVersionWord, GrDxApi api) {
    switch (osVersionWord & 0xFFFFu) {
        case 0x0004:
            return 1;
        case 0x0a04:
            return 2;
        case 0x5a04:
            return 3;
        case 0x0005:
            return 4;
        case 0x0105:
            return 5;
        case 0x0006:
            // Under Direct3D 8 this system counts as unknown, so only rules that name no Windows
            // id can match it.
            return api == GrDxApi::Dx9 ? 6 : 0;
        default:
            // Any other version, 5.2 (0x0205) or 6.1 (0x0106) for example, is no error: id 0
            // equals no rule's nonzero id, so just the rules for all systems apply.
            return 0;
    }
}

// Builds the result from the low bits plus one lookup per moved flag. For example 0x10800 keeps
// 0x800 and turns 0x10000 into 0x8000, giving 0x8800.
uint32_t GrDxCompatToDx8(uint32_t dx9Flags) {
    // 0x1 to 0x1000 keep their place; 0x2000 (no recreation) has no
    // counterpart; the others move down one bit.
    uint32_t out = dx9Flags & 0x1FFFu;
    struct Move {
        uint32_t from, to;
    };
    // A flag above 0x1000 reaches the result only through a row here. 0x100000 and 0x2000000 have
    // none and are dropped like 0x2000, so a new flag in kRules needs a row too if Direct3D 8 is
    // to see it.
    static const Move kMoves[] = {
        {0x4000, 0x2000},        {0x8000, 0x4000},       {0x10000, 0x8000},
        {0x20000, 0x10000},      {0x40000, 0x20000},     {0x80000, 0x40000},
        {0x200000, 0x100000},    {0x400000, 0x200000},   {0x800000, 0x400000},
        {0x1000000, 0x800000},   {0x4000000, 0x2000000}, {0x8000000, 0x4000000},
        {0x10000000, 0x8000000},
    };
    // Tests the untouched input and not the result, so a bit that was just moved down cannot be
    // moved a second time.
    for (const Move& m : kMoves)
        if (dx9Flags & m.from) out |= m.to;
    return out;
}

// Finds the chip, then the Windows id, then gathers flags, since the rules compare against all of
// these. Vendor 0x8086 with device 0x2582 is family 4, class 30; on Windows id 5 it collects 0x80,
// 0x4000040 and 0x10000000, so 0x140000C0 for Direct3D 9 and 0xA0000C0 for Direct3D 8. The out
// pointer must not be null, and the whole struct is overwritten.
void GrDxComputeCompat(GrDxApi api, uint32_t vendorId, uint32_t deviceId, uint64_t driverVersion,
                       uint32_t osVersionWord, GrDxCompatResult* out) {
    GrDxCompatResult r{};
    // Stands for both values when the chip is unknown or its class has no row in kClasses: 2 under
    // Direct3D 9, 1 under Direct3D 8.
    uint32_t fallback = api == GrDxApi::Dx9 ? 2 : 1;
    r.classValue[0] = fallback;
    r.classValue[1] = fallback;
    // Set up front so the name is never null. It points to a string literal either way, so nobody
    // frees it.
    r.vendorName = u"";
    // Ranges may share an id, so row order decides: device 0x324 of vendor 0x10de falls in 0x321
    // to 0x324 and gets class 47, though the range of class 48 starts at the same id.
    const ChipRow* chip = pFirst(kChips, [&](const ChipRow& c) {
        return c.vendor == vendorId && deviceId >= c.lowest && deviceId <= c.highest;
    });
    // Without a matching row the family is that of the vendor's last row.
    const ChipRow* vendor =
        chip ? chip : pLast(kChips, [&](const ChipRow& c) { return c.vendor == vendorId; });
    // A vendor that is not in the table leaves family 0. Then just the rules with family 0 can
    // match, and Direct3D 8 skips those, so its flags stay 0.
    if (vendor) r.family = vendor->family;
    // Class 0 keeps an unlisted device of a known vendor out of the rules for single classes,
    // while the rules for its whole family still apply.
    r.chipClass = chip ? chip->chipClass : 0;
    r.windowsId = GrDxWindowsId(osVersionWord, api);
    for (const RuleRow& rule : kRules) {
        if (api == GrDxApi::Dx8 && pSkippedOnDx8(rule)) continue;
        if (rule.family != 0 && rule.family != r.family) continue;
        if (rule.chipClass != 0 && rule.chipClass != r.chipClass) continue;
        if (rule.windowsId != 0 && rule.windowsId != r.windowsId) continue;
        if (driverVersion < rule.from) continue;
        if (rule.below != kNoBound && driverVersion >= rule.below) continue;
        // Flags only accumulate and no rule takes one away, so the order of kRules does not affect
        // the result. Each rule is renumbered before it is added, which keeps the two numberings
        // from mixing in one word.
        r.flags |= api == GrDxApi::Dx9 ? rule.flags : GrDxCompatToDx8(rule.flags);
    }
    // Both values come from the same row, so they are replaced together or not at all.
    if (const ClassRow* c =
            pLast(kClasses, [&](const ClassRow& row) { return row.chipClass == r.chipClass; })) {
        r.classValue[0] = c->value0;
        r.classValue[1] = c->value1;
    }
    if (const VendorName* v =
            pLast(kVendorNames, [&](const VendorName& row) { return row.family == r.family; }))
        r.vendorName = v->name;
    *out = r;
}
