#pragma once
// The manifest: the lists of file ids (base ids) to fetch from the file
// servers and the file id of this program's own start file. Both are needed
// before the archive is filled, so they are settings, not archive data: the
// start file id has a built-in default; the id lists come from the settings
// (section "Manifest" of a settings profile: "StartFileId" = id, and "List0",
// "List1", "List2" = comma-separated ids). A list is taken only when it holds
// exactly its count of ids, all of them non-zero; anything else is logged and
// leaves the list as it was. Until a list is set it is empty.
//
// Set at start-up before other threads read them.

#include <cstdint>

#include "Base/rtl/Profile.h"

constexpr uint32_t CONST_MANIFEST_LISTS = 3;
constexpr uint32_t CONST_MANIFEST_START_FILE_ID = 379368;
// Ids of list 0 (the start-up set), 1 and 2.
constexpr uint32_t kConstManifestCounts[CONST_MANIFEST_LISTS] = {4710, 3649, 109};

// The ids of list 0, 1 or 2 (others are fatal) and their count.
const uint32_t* ConstManifestGetList(uint32_t list, uint32_t* count);
// The start file id of this program.
uint32_t ConstManifestGetStartFileId();

// Replaces a list; 0 (logged, nothing changes) when count is not the list's
// count or an id is 0.
uint32_t ConstManifestSetList(uint32_t list, uint32_t count, const uint32_t* ids);
// Replaces the start file id; 0 (logged, nothing changes) for id 0.
uint32_t ConstManifestSetStartFileId(uint32_t id);
// Takes what the profile's "Manifest" section gives; keys it lacks change
// nothing. 1 when every key present was taken.
uint32_t ConstManifestLoadSettings(HProfile profile);
// Back to the built-in state: empty lists, the built-in start file id.
void ConstManifestReset();
