/*
 * Holds the three file id lists and the start file id in one static state, filled from a settings
 * profile or by direct calls. Loading goes through the same setters as direct calls, so the same
 * checks apply on both paths, and a refused value leaves the state as it was.
 */
#include "client/game/ConstManifest.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Log.h"

namespace {

constexpr uint32_t kAllIds = 4710 + 3649 + 109;
// Start of each list in the shared id array: 0, 4710 and 8359. These offsets and kAllIds must
// agree with kConstManifestCounts, or lists would overlap or run past the end.
constexpr uint32_t kFirst[CONST_MANIFEST_LISTS] = {0, 4710, 4710 + 3649};

struct ManifestState {
    uint32_t ids[kAllIds] = {};
    uint32_t count[CONST_MANIFEST_LISTS] = {};
    uint32_t startFileId = CONST_MANIFEST_START_FILE_ID;
};
ManifestState s_manifest;

constexpr const char16_t* kSection = u"Manifest";
constexpr const char16_t* kListKeys[CONST_MANIFEST_LISTS] = {u"List0", u"List1", u"List2"};

}  // namespace

const uint32_t* ConstManifestGetList(uint32_t list, uint32_t* count) {
    ASSERTMSG(list < CONST_MANIFEST_LISTS, "ConstManifest: list out of range");
    ASSERT(count != nullptr);
    *count = s_manifest.count[list];
    return s_manifest.ids + kFirst[list];
}

uint32_t ConstManifestGetStartFileId() { return s_manifest.startFileId; }

uint32_t ConstManifestSetList(uint32_t list, uint32_t count, const uint32_t* ids) {
    ASSERTMSG(list < CONST_MANIFEST_LISTS, "ConstManifest: list out of range");
    if (count != kConstManifestCounts[list] || ids == nullptr) {
        LogPrintfA(kLogError, "ConstManifest: list %u with %u ids, not %u: ignored", list, count,
                   kConstManifestCounts[list]);
        return 0;
    }
    // All ids are checked before the first is copied, so a bad id cannot leave a half-replaced
    // list.
    for (uint32_t i = 0; i < count; ++i) {
        if (ids[i] == 0) {
            LogPrintfA(kLogError, "ConstManifest: list %u id %u is 0: list ignored", list, i);
            return 0;
        }
    }
    for (uint32_t i = 0; i < count; ++i) s_manifest.ids[kFirst[list] + i] = ids[i];
    s_manifest.count[list] = count;
    return 1;
}

uint32_t ConstManifestSetStartFileId(uint32_t id) {
    if (id == 0) {
        LogPrintfA(kLogError, "ConstManifest: start file id 0 ignored");
        return 0;
    }
    s_manifest.startFileId = id;
    return 1;
}

uint32_t ConstManifestLoadSettings(HProfile profile) {
    uint32_t ok = 1;
    // Presence is tested separately because a missing key must change nothing, while a present 0
    // must be refused and reported.
    if (ProfileGetString(profile, kSection, u"StartFileId", nullptr, 0) != nullptr) {
        ok &= ConstManifestSetStartFileId(
            ProfileGetUnsigned(profile, kSection, u"StartFileId", 0, 0));
    }
    // Sized for the longest list and reused for each; a larger count in kConstManifestCounts needs
    // a larger buffer.
    static uint32_t ids[4710];
    for (uint32_t list = 0; list < CONST_MANIFEST_LISTS; ++list) {
        if (ProfileGetString(profile, kSection, kListKeys[list], nullptr, 0) == nullptr) continue;
        // Read one past the count at most: a longer list is refused without
        // reading it all.
        uint32_t want = kConstManifestCounts[list];
        uint32_t n = 0;
        while (n <= want &&
               ProfileGetString(profile, kSection, kListKeys[list], nullptr, n) != nullptr) {
            // The extra entry is counted but not stored. A List2 with 200 ids stops at n = 110,
            // which ConstManifestSetList refuses because it is not 109.
            if (n < want) ids[n] = ProfileGetUnsigned(profile, kSection, kListKeys[list], 0, n);
            ++n;
        }
        ok &= ConstManifestSetList(list, n, ids);
    }
    return ok;
}

void ConstManifestReset() { s_manifest = ManifestState{}; }
