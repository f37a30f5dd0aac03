#pragma once
// The info pane "Info" (child 14 of the selection screen): the selected
// character's name, professions, kind, campaign, level and last location,
// read from its summary, and the answers the screen's restriction check asks
// for (campaign, PvP-only, professions, whether the summary is valid).

#include <cstdint>

#include "Engine/frame/FrMsg.h"
#include "client/net/GcAccount.h"

// Class messages (word 2 the result address; 69 takes a name in word 1).
enum : uint32_t {
    UI_CHINFO_MSG_CAMPAIGN = 64,
    UI_CHINFO_MSG_PVP_ONLY = 65,
    UI_CHINFO_MSG_PRIMARY = 66,
    UI_CHINFO_MSG_SECONDARY = 67,
    UI_CHINFO_MSG_VALID = 68,
    UI_CHINFO_MSG_SHOW = 69,
};

enum : uint32_t {
    UI_CHINFO_CHILD_CAMPAIGN = 0,
    UI_CHINFO_CHILD_LEVEL = 1,
    UI_CHINFO_CHILD_LOCATION = 2,
    UI_CHINFO_CHILD_NAME = 3,
    UI_CHINFO_CHILD_PROFESSIONS = 4,
    UI_CHINFO_CHILD_NO_SUMMARY = 5,
    UI_CHINFO_CHILD_KIND = 6,
};

constexpr uint32_t UI_CHINFO_NO_PROFESSION = 11;
enum : uint32_t {
    UI_CHINFO_PVP_ONLY = 1,
    UI_CHINFO_VALID = 2,
    UI_CHINFO_FLAG3 = 4,
};

// What the pane shows of one character record.
struct UiChInfoFields {
    int32_t campaign;  // -1 when the summary is not valid
    uint32_t infoFlags;
    uint32_t primary, secondary;  // 11 when not valid
    uint32_t level;
    uint32_t sex;            // appearance field 6
    uint32_t locationText;   // 511 in a guild hall, the map's name, 0 for none
    uint32_t campaignLabel;  // 0 for none (PvP-only or a campaign outside 1-5)
    uint32_t kindText;       // 457 PvP-only, 456 otherwise
};
void UiChInfoRead(const GcCharInfo* info, UiChInfoFields* out);

// Create parameter: the character's name.
uint32_t UiChInfoProc(FrameMsg* msg, FrWord w, FrWord l);
