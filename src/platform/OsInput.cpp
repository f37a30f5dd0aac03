// Key map and the queue of window messages (portable), and the host build's
// stand-ins for the Windows input functions.

#include "platform/OsInput.h"

#include <algorithm>

#include "Base/rtl/Array.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Mem.h"

namespace IOsInput {

constexpr uint32_t E = OS_VK_EXTENDED;

// Each vk value appears once, but a key may have several rows, and then the first one is its
// answer in the reverse lookup: key 95 is listed under 0x60 and 0x2D, and OsKeyToVirtualKey(95)
// gives 0x60. Keep the preferred row first, and keep OS_KEY_MAP_ROWS equal to the number of rows,
// since missing ones would be filled with zeros.
const OsKeyMapRow kKeyMap[OS_KEY_MAP_ROWS] = {
    // letters and digits
    {0x41, 65},
    {0x42, 66},
    {0x43, 67},
    {0x44, 68},
    {0x45, 69},
    {0x46, 70},
    {0x47, 71},
    {0x48, 72},
    {0x49, 73},
    {0x4A, 74},
    {0x4B, 75},
    {0x4C, 76},
    {0x4D, 77},
    {0x4E, 78},
    {0x4F, 79},
    {0x50, 80},
    {0x51, 81},
    {0x52, 82},
    {0x53, 83},
    {0x54, 84},
    {0x55, 85},
    {0x56, 86},
    {0x57, 87},
    {0x58, 88},
    {0x59, 89},
    {0x5A, 90},
    {0x30, 48},
    {0x31, 49},
    {0x32, 50},
    {0x33, 51},
    {0x34, 52},
    {0x35, 53},
    {0x36, 54},
    {0x37, 55},
    {0x38, 56},
    {0x39, 57},
    // F1-F12
    {0x70, 32},
    {0x71, 33},
    {0x72, 34},
    {0x73, 35},
    {0x74, 36},
    {0x75, 37},
    {0x76, 38},
    {0x77, 39},
    {0x78, 40},
    {0x79, 41},
    {0x7A, 42},
    {0x7B, 43},
    // keypad digits and operators
    {0x60, 95},
    {0x61, 96},
    {0x62, 97},
    {0x63, 98},
    {0x64, 99},
    {0x65, 100},
    {0x66, 101},
    {0x67, 102},
    {0x68, 103},
    {0x69, 104},
    {0x6B, 91},
    {0x6E, 92},
    {0x6F, 93},
    {0x6A, 94},
    {0x6D, 106},
    // the keypad's keys as the US layout maps their scan codes (any Num Lock state)
    {0x2D, 95},
    {0x23, 96},
    {0x28, 97},
    {0x22, 98},
    {0x25, 99},
    {0x0C, 100},
    {0x27, 101},
    {0x24, 102},
    {0x26, 103},
    {0x21, 104},
    {0x2E, 92},
    // the dedicated navigation keys (extended)
    {E | 0x2E, 19},
    {E | 0x23, 23},
    {E | 0x24, 24},
    {E | 0x2D, 25},
    {E | 0x22, 26},
    {E | 0x21, 27},
    {E | 0x28, 28},
    {E | 0x25, 29},
    {E | 0x27, 30},
    {E | 0x26, 31},
    // other extended keys
    {E | 0x90, 11},
    {E | 0x0D, 105},
    {E | 0xBF, 93},
    {E | 0x12, 114},
    {E | 0x11, 115},
    // others
    {0x12, 0},
    {0x11, 1},
    {0x10, 2},
    {0xDE, 3},
    {0xDC, 4},
    {0x14, 5},
    {0xBC, 6},
    {0xBD, 7},
    {0xBB, 8},
    {0x1B, 9},
    {0xDB, 10},
    {0xBE, 12},
    {0xDD, 13},
    {0xBA, 14},
    {0xBF, 15},
    {0xC0, 17},
    {0x08, 18},
    {0x0D, 20},
    {0x20, 21},
    {0x09, 22},
    {0x15, 112},
    {0x19, 113},
};

// Two copies of the key map, one ordered for each direction, so that both lookups can use a binary
// search.
struct CSortedMaps {
    OsKeyMapRow byVk[OS_KEY_MAP_ROWS];
    OsKeyMapRow byKey[OS_KEY_MAP_ROWS];
    CSortedMaps() {
        std::copy(kKeyMap, kKeyMap + OS_KEY_MAP_ROWS, byVk);
        std::copy(kKeyMap, kKeyMap + OS_KEY_MAP_ROWS, byKey);
        std::sort(byVk, byVk + OS_KEY_MAP_ROWS,
                  [](const OsKeyMapRow& a, const OsKeyMapRow& b) { return a.vk < b.vk; });
        // Stable, unlike the sort by vk, because keys repeat: lower_bound finds the first equal
        // row, which must be the one listed first in kKeyMap.
        std::stable_sort(byKey, byKey + OS_KEY_MAP_ROWS,
                         [](const OsKeyMapRow& a, const OsKeyMapRow& b) { return a.key < b.key; });
    }
};

const CSortedMaps& pMaps() {
    static const CSortedMaps maps;
    return maps;
}

// The queue of window messages.
struct IQueue {
    Array<uint8_t> bytes{ArrayStep{4096}};
    // Set by the first append; every later append and read must use the same size.
    uint32_t recordSize = 0;
    // Positions in this structure are byte offsets into bytes, so they must all be moved together
    // when the front is cut off.
    uint32_t readPos = 0;
    // Offset of the latest close record, 0xFFFFFFFF when there is none.
    uint32_t closeMark = 0xFFFFFFFFu;
    uint32_t marks[2] = {0, 0};
    uint32_t toggle = 0;
};

// The queue is never deleted, so it remains usable while other static objects are destroyed at
// exit.
IQueue& pQueue() {
    static IQueue* queue = new IQueue;
    return *queue;
}

void pCheck(bool ok, int32_t line) {
    if (!ok) EdAssertFailed("input", "OsInput", line);
}

}  // namespace IOsInput

using namespace IOsInput;

const OsKeyMapRow* OsKeyMapGet() { return kKeyMap; }

// The extended bit is part of the search value: 0x2E alone is the keypad's decimal key, 92, while
// 0x2E with bit 31 is Delete, 19.
uint32_t OsKeyFromVirtualKey(uint32_t vk) {
    const CSortedMaps& m = pMaps();
    const OsKeyMapRow* end = m.byVk + OS_KEY_MAP_ROWS;
    const OsKeyMapRow* row = std::lower_bound(
        m.byVk, end, vk, [](const OsKeyMapRow& r, uint32_t v) { return r.vk < v; });
    return row != end && row->vk == vk ? row->key : OS_KEY_OTHER;
}

// Print Screen, 16, has no row and therefore gives 0.
uint32_t OsKeyToVirtualKey(uint32_t key) {
    const CSortedMaps& m = pMaps();
    const OsKeyMapRow* end = m.byKey + OS_KEY_MAP_ROWS;
    const OsKeyMapRow* row = std::lower_bound(
        m.byKey, end, key, [](const OsKeyMapRow& r, uint32_t k) { return r.key < k; });
    return row != end && row->key == key ? row->vk : 0u;
}

void OsInputQueueAppend(const OsInputMsg* msg, uint32_t size, bool close) {
    IQueue& q = pQueue();
    pCheck(size != 0, 180);
    if (q.recordSize == 0) q.recordSize = size;
    pCheck(size == q.recordSize, 181);
    uint32_t at = q.bytes.Count();
    q.bytes.GrowCount(at + size, false);
    MemCopy(q.bytes.Data() + at, msg, size);
    if (close) q.closeMark = at;
}

// Reading only advances readPos; the bytes stay until the last record is read or a frame end cuts
// them off.
bool OsInputQueueRead(OsInputMsg* msg, uint32_t size) {
    IQueue& q = pQueue();
    if (q.bytes.Count() == 0 || q.readPos >= q.bytes.Count()) return false;
    pCheck(size == q.recordSize, 214);
    MemCopy(msg, q.bytes.Data() + q.readPos, size);
    q.readPos += size;
    if (q.readPos >= q.bytes.Count()) {
        // Everything was read: start over.
        q.bytes.SetCount(0);
        q.readPos = 0;
        // Old marks would count bytes that are gone, and the next frame end would cut new records
        // by them.
        q.marks[0] = q.marks[1] = 0;
        q.closeMark = 0xFFFFFFFFu;
    }
    return true;
}

// Take 40-byte records, with A queued before the first call and B before the second. The first
// call cuts nothing and marks 40. The second cuts A at that mark and moves its own mark from 80 to
// 40. The third cuts B unless it was read.
bool OsInputQueueFrameEnd() {
    IQueue& q = pQueue();
    // The watermarks alternate: the cut is what the previous frame end saw, so
    // an unread record survives one frame end and is dropped by the second.
    q.toggle ^= 1u;
    uint32_t cut = std::max(q.readPos, q.marks[q.toggle ^ 1u]);
    // Stored before the early return below, since the next frame end needs this mark even when
    // nothing is cut now.
    q.marks[q.toggle] = q.bytes.Count();
    if (cut == 0) return false;
    uint32_t count = q.bytes.Count();
    if (cut > count) cut = count;
    MemMove(q.bytes.Data(), q.bytes.Data() + cut, count - cut);
    q.bytes.SetCount(count - cut);
    bool droppedClose = false;
    if (q.closeMark != 0xFFFFFFFFu) {
        if (q.closeMark < cut) {
            // A close record that was already read lies before readPos and is not reported.
            droppedClose = q.readPos <= q.closeMark;
            q.closeMark = 0xFFFFFFFFu;
        } else {
            q.closeMark -= cut;
        }
    }
    // The remaining bytes moved down by cut, so each offset follows them and stops at 0.
    q.readPos = q.readPos > cut ? q.readPos - cut : 0;
    q.marks[0] = q.marks[0] > cut ? q.marks[0] - cut : 0;
    q.marks[1] = q.marks[1] > cut ? q.marks[1] - cut : 0;
    return droppedClose;
}

uint32_t OsInputQueueCount() {
    IQueue& q = pQueue();
    // recordSize is 0 until the first append, so the test also prevents a division by zero.
    return q.recordSize ? (q.bytes.Count() - q.readPos) / q.recordSize : 0;
}

// recordSize is kept, so appends after a reset must still use the earlier size.
void OsInputQueueReset() {
    IQueue& q = pQueue();
    q.bytes.SetCount(0);
    q.readPos = 0;
    q.closeMark = 0xFFFFFFFFu;
    q.marks[0] = q.marks[1] = 0;
    q.toggle = 0;
}

#if !defined(_WIN32)
// The host build has no window system: no messages arrive and the mouse
// cannot be captured; the key queries report keys up.

uint32_t OsInputWindowMessage(uintptr_t window, uint32_t message, uintptr_t wParam,
                              uintptr_t lParam) {
    OsInputMsg msg{window, message, wParam, lParam, 0};
    // 0x10 is WM_CLOSE, so the close mark is kept here as on Windows.
    OsInputQueueAppend(&msg, sizeof(msg), message == 0x10);
    return 0;
}
uint32_t OsInputPostMessage(const OsInputMsg* msg) {
    OsInputQueueAppend(msg, sizeof(*msg), false);
    return 1;
}
bool OsInputPumpMessage(uint32_t* quit) {
    *quit = 0;
    return false;
}
// Leaves the queue alone: appended records stay until OsInputQueueRead takes them or frame ends
// drop them.
bool OsInputGetEvent(OsInputEvent* event) {
    pCheck(event != nullptr, 420);
    return false;
}
// The report of a dropped close is ignored, as there is no window to destroy.
void OsInputFrameEnd(uintptr_t) { OsInputQueueFrameEnd(); }
bool OsInputCaptureMouse() { return false; }
void OsInputReleaseMouse() {}
bool OsIsKeyDown(uint32_t key) {
    // The same five keys that the Windows version accepts: Alt, Ctrl, Shift, Space and Right.
    pCheck(key == 0 || key == 1 || key == 2 || key == 21 || key == 30, 600);
    return false;
}
bool OsIsShiftDown(uint32_t key) {
    pCheck(key == 2, 620);
    return false;
}
bool OsIsCapsLockOn(uint32_t key) {
    pCheck(key == 5, 630);
    return false;
}
uint32_t OsKeyGetChar(uint32_t) { return 0; }
#endif
