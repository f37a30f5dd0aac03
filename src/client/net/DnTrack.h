#pragma once
// Download tracking: turns the file client's raw counters into what the
// user sees while files arrive: a smoothed position 0..4096, a percentage,
// a phase, the bytes received, the transfer rate and the files remaining.
// Every figure is relative to the record taken at DnTrackBegin.
//
//   DnTrackBegin(false, false);
//   DnTrackGetProgress(state, &record, &out);   // each refresh
//   DnTrackEnd();

#include <cstdint>

#include "client/net/FcApi.h"

// Phases of DnTrackGetProgress.
enum : uint32_t {
    DN_PHASE_CONNECTING = 0,
    DN_PHASE_DOWNLOADING = 2,
    DN_PHASE_FINISHING = 3,  // all files received, not all handled by the archive fill
    DN_PHASE_DONE = 4,       // done, or the front end is off
    DN_PHASE_FAILED = 5,
};

constexpr uint32_t DN_POSITION_MAX = 4096;

struct DnTrackOut {
    uint32_t summary;  // changes whenever anything shown changes
    uint32_t percent;
    uint32_t position;
    uint32_t phase;
    uint32_t bytes;
    uint32_t rate;           // bytes per second
    int32_t filesRemaining;  // -1: unknown
};

// Turns the archive's auto-commit off, sets the held and strict bits and
// takes the baseline.
void DnTrackBegin(bool held, bool strict);
// Turns the auto-commit on again (committing what is pending), clears the bits.
void DnTrackEnd();
// Clears the held bit.
void DnTrackRelease();
bool DnTrackIsStrict();
// Bytes received since the baseline in states 2 and 3, else 0.
uint32_t DnTrackGetBytes(uint32_t state, const FcProgress* record);
// The figures for a file-client state (0..4) and record; returns the summary.
uint32_t DnTrackGetProgress(uint32_t state, const FcProgress* record, DnTrackOut* out);

// The status line and the files line of the splash for tracked figures
// (texts of the built-in table where the program has one).
void DnTrackStatusText(const DnTrackOut& out, char* buffer, uint32_t size);
void DnTrackFilesText(int32_t filesRemaining, char* buffer, uint32_t size);
