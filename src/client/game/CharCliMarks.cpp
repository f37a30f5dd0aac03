/*
 * Turns the compass, flag, henchman and marker messages into stored records and events. Each
 * handler reads its fields, tests them, updates the character client where something is kept, and
 * then broadcasts, so listeners find the new state already in place. Compass lines and pings are
 * only passed on, and henchman availability is stored without an event from here. No state is held
 * in this code. A message that fails its tests is logged and dropped, and its handler still
 * returns 1, as it does on success.
 */
#include "client/game/CharCliMarks.h"

#include <cmath>
#include <iterator>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Mem.h"
#include "Net/Msg/Msg.h"
#include "client/game/CharCli.h"
#include "client/game/CharCliHero.h"
#include "client/game/CharCliMap.h"
#include "client/game/CharCliMove.h"
#include "client/game/GameMsgCodes.h"

namespace {

// Also used for floats and signed numbers: the reader delivers raw bits, and the handlers
// reinterpret them.
constexpr MsgFieldDesc kMkU32 = MsgField(MSG_FIELD_U32, 4);
// 0x2d9: sender, line id, the points' count and the points.
constexpr MsgDef kR2d9[] = {GAME_MSG_COMPASS_LINE, kMkU32, kMkU32,
                            MsgField(MSG_FIELD_COUNT, CHAR_COMPASS_POINTS_MAX, 2),
                            MsgField(MSG_FIELD_VARBLOCK, 4 * CHAR_COMPASS_POINTS_MAX)};
// 0x2da: x, y (a message point), colour.
constexpr MsgDef kR2da[] = {GAME_MSG_COMPASS_PING, kMkU32, kMkU32, kMkU32};
// 0x2db: agent, f32 x, f32 y, plane; 0x2dc: f32 x, f32 y, plane.
constexpr MsgDef kR2db[] = {GAME_MSG_HERO_FLAG, kMkU32, kMkU32, kMkU32, kMkU32};
constexpr MsgDef kR2dc[] = {GAME_MSG_PARTY_FLAG, kMkU32, kMkU32, kMkU32};
// 0x2e8: agent, available; 0x2e9: marker, f32 x, f32 y, plane, team colour,
// flags, icon file, label; 0x2ea: marker.
constexpr uint32_t kMkLabelChars = 64;
constexpr MsgDef kR2e8[] = {GAME_MSG_HENCHMAN_FOR_HIRE, kMkU32, kMkU32};
constexpr MsgDef kR2e9[] = {GAME_MSG_MAP_MARKER,
                            kMkU32,
                            kMkU32,
                            kMkU32,
                            kMkU32,
                            kMkU32,
                            kMkU32,
                            kMkU32,
                            MsgField(MSG_FIELD_STRING, kMkLabelChars, 1)};
constexpr MsgDef kR2ea[] = {GAME_MSG_MAP_MARKER_REMOVED, kMkU32};

#define MK_RECV(d, h) \
    { d, uint32_t(std::size(d)), h }
const MsgRecvEntry kMkRecv[] = {
    MK_RECV(kR2d9, CharCliOnCompassLine),     MK_RECV(kR2da, CharCliOnCompassPing),
    MK_RECV(kR2db, CharCliOnHeroFlag),        MK_RECV(kR2dc, CharCliOnPartyFlag),
    MK_RECV(kR2e8, CharCliOnHenchmanForHire), MK_RECV(kR2e9, CharCliOnMapMarker),
    MK_RECV(kR2ea, CharCliOnMapMarkerRemoved)};
#undef MK_RECV

// Returns the handlers' own result, so a refusal is a single return statement; word is the value
// printed in parentheses after the code.
uint32_t pMkIgnored(uint32_t code, const char* what, uint32_t word) {
    LogPrintfA(kLogError, "CharCli: message 0x%x (%u) ignored: %s", code, word, what);
    return 1;
}

float pMkFloat(uint32_t bits) {
    float f;
    // Copies the bits unchanged; a cast would convert the integer's value instead.
    MemCopy(&f, &bits, 4);
    return f;
}

// A flag point: finite, or both +infinity for "no flag".
bool pMkFlagPoint(float x, float y) {
    // The two coordinates are judged as a pair: (5, 7) and (+inf, +inf) pass, while (5, +inf), NaN
    // or minus infinity do not.
    if (std::isfinite(x) && std::isfinite(y)) return true;
    return std::isinf(x) && x > 0 && std::isinf(y) && y > 0;
}

// A message point's halves are signed 16-bit.
bool pMkHalf(uint32_t v) { return int32_t(v) >= -32768 && int32_t(v) <= 32767; }

}  // namespace

void CharCliMarksRegister() {
    MsgChannelRegister(0, 0, nullptr, 0, kMkRecv, uint32_t(std::size(kMkRecv)));
}

uint32_t CharCliOnCompassLine(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2d9);
    // Laid out as the event expects: sender, line id, count, then the points.
    uint32_t record[3 + CHAR_COMPASS_POINTS_MAX] = {};
    record[0] = in.U32();
    record[1] = in.U32();
    const uint32_t count = in.U32();
    // The second bound keeps the writes inside record when the count is too large; such a message
    // is refused only after the loop.
    for (uint32_t k = 0; k < count && k < CHAR_COMPASS_POINTS_MAX && in.Ok(); ++k)
        record[3 + k] = in.U32();
    if (!in.Ok() || count == 0 || count > CHAR_COMPASS_POINTS_MAX)
        return pMkIgnored(GAME_MSG_COMPASS_LINE, "no points or more than 16", count);
    // Sender 0 stands for the player's own lines, so it is not accepted from the server.
    if (record[0] == 0)
        return pMkIgnored(GAME_MSG_COMPASS_LINE, "sender 0 (the player's own lines)", 0);
    record[2] = count;
    // The size covers the three leading words and the points in use: 3 points make 12 + 12 = 24
    // bytes. The address is that of a local array, so listeners must not keep it.
    CharCliBroadcast(CHAR_EVENT_COMPASS_LINE, reinterpret_cast<uintptr_t>(record),
                     uintptr_t(12 + 4 * count));
    return 1;
}

uint32_t CharCliOnCompassPing(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2da);
    uint32_t record[3];
    record[0] = in.U32();
    record[1] = in.U32();
    record[2] = in.U32();
    // Coordinates must arrive sign-extended to 32 bits: 0xFFFF8000 is -32768 and passes,
    // 0x00008000 is 32768 and is refused.
    if (!in.Ok() || !pMkHalf(record[0]) || !pMkHalf(record[1]))
        return pMkIgnored(GAME_MSG_COMPASS_PING, "a point past 16 bits", record[0]);
    CharCliBroadcast(CHAR_EVENT_COMPASS_PING, reinterpret_cast<uintptr_t>(record), 0);
    return 1;
}

uint32_t CharCliOnHeroFlag(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2db);
    uint32_t record[4];
    for (uint32_t& w : record) w = in.U32();
    const float x = pMkFloat(record[1]), y = pMkFloat(record[2]);
    if (!in.Ok() || record[0] == 0 || !pMkFlagPoint(x, y))
        return pMkIgnored(GAME_MSG_HERO_FLAG, "agent 0 or a point that is not finite", record[0]);
    // The player's own hero keeps its flag; a party member's hero is only shown.
    if (const CharCliActiveHero* h = CharCliHeroFindByAgent(record[0])) {
        // The record found is const, so a copy is changed and set as a whole; this keeps the
        // hero's other fields. The plane is not stored with the hero and travels only in the
        // event.
        CharCliActiveHero copy = *h;
        copy.flagX = x;
        copy.flagY = y;
        CharCliHeroSetActive(&copy);
    }
    // Sent whether or not an active hero matched, so flags of other members' heroes are shown too.
    CharCliBroadcast(CHAR_EVENT_HERO_FLAG, reinterpret_cast<uintptr_t>(record), 0);
    return 1;
}

uint32_t CharCliOnPartyFlag(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2dc);
    // The declarators are evaluated from left to right, so the reads follow the field order. The
    // raw bits are kept because the event carries them unchanged.
    const uint32_t bx = in.U32(), by = in.U32(), plane = in.U32();
    const float x = pMkFloat(bx), y = pMkFloat(by);
    if (!in.Ok() || !pMkFlagPoint(x, y))
        return pMkIgnored(GAME_MSG_PARTY_FLAG, "a point that is not finite", plane);
    const CharCliPartyFlag flag{x, y, plane, 0};
    // Plus infinity in both coordinates is stored like any point and clears the flag, being the
    // same value CharCliMove uses for none.
    CharCliSetPartyFlag(&flag);
    const uint32_t record[4] = {bx, by, plane, 0};
    CharCliBroadcast(CHAR_EVENT_PARTY_FLAG, reinterpret_cast<uintptr_t>(record), 0);
    return 1;
}

uint32_t CharCliOnHenchmanForHire(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2e8);
    const uint32_t agent = in.U32(), available = in.U32();
    // Available is a plain 0 or 1; a larger value is refused rather than taken as true.
    if (!in.Ok() || agent == 0 || available > 1)
        return pMkIgnored(GAME_MSG_HENCHMAN_FOR_HIRE, "agent 0 or a state above 1", agent);
    CharCliHenchmanSetAvailable(agent, available);
    return 1;
}

uint32_t CharCliOnMapMarker(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2e9);
    CharCliMarker m{};
    m.id = in.U32();
    m.x = pMkFloat(in.U32());
    m.y = pMkFloat(in.U32());
    m.plane = in.U32();
    m.teamColour = in.U32();
    m.flags = in.U32();
    m.iconFile = in.U32();
    char16_t label[kMkLabelChars] = {};
    bool ended = false;
    // Reads all 64 units wherever the text ends, because the field has a fixed length; ended
    // records whether a terminator occurred at all.
    for (char16_t& c : label) {
        c = char16_t(in.U16());
        ended = ended || c == 0;
    }
    // Tested before the values, so that a short message is reported as such and not as a bad id.
    if (!in.Ok()) return pMkIgnored(GAME_MSG_MAP_MARKER, "shorter than its fields", 0);
    if (m.id == 0) return pMkIgnored(GAME_MSG_MAP_MARKER, "marker id 0", 0);
    if (!std::isfinite(m.x) || !std::isfinite(m.y))
        return pMkIgnored(GAME_MSG_MAP_MARKER, "a point that is not finite", m.id);
    // Only flag bits 0 and 1 are allowed: flags 3 pass, flags 4 are refused.
    if (m.teamColour > 7 || (m.flags & ~3u))
        return pMkIgnored(GAME_MSG_MAP_MARKER, "team colour above 7 or unknown flag bits", m.id);
    if (!ended) return pMkIgnored(GAME_MSG_MAP_MARKER, "a label without its end", m.id);
    // An empty label becomes null. Otherwise the pointer refers to the local array, which lasts
    // only until this handler returns.
    m.label = label[0] ? label : nullptr;
    CharCliMarkerSet(&m);
    CharCliBroadcast(CHAR_EVENT_MARKER, m.id);
    return 1;
}

uint32_t CharCliOnMapMarkerRemoved(const uint32_t* message, void*) {
    ByteReader in = MsgPackedGetReader(message, kR2ea);
    const uint32_t id = in.U32();
    if (!in.Ok() || id == 0) return pMkIgnored(GAME_MSG_MAP_MARKER_REMOVED, "marker id 0", id);
    // A repeated removal ends here, without a second event.
    if (!CharCliMarkerRemove(id))
        return pMkIgnored(GAME_MSG_MAP_MARKER_REMOVED, "a marker not known", id);
    // The compass and the map window find the marker gone and hide it.
    CharCliBroadcast(CHAR_EVENT_MARKER, id);
    return 1;
}
