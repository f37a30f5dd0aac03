/*
 * Keeps one tracking state for the whole program and derives the displayed figures from it.
 * DnTrackBegin resets that state and takes the baselines; each DnTrackGetProgress then advances
 * the bar and the rate samples, so its results depend on when it was last called as well as on the
 * record passed in. While the held bit is set the bar stands still, until DnTrackRelease takes a
 * fresh baseline for it. The text functions only format figures already computed.
 */
#include "client/net/DnTrack.h"

#include "Base/rtl/EdAssert.h"
#include "Base/rtl/Str.h"
#include "client/net/DnApi.h"
#include "client/net/DnServices.h"

namespace {

constexpr uint32_t kHeld = 1;
constexpr uint32_t kStrict = 2;
// The size assumed for a file until real transfers give an average.
constexpr uint32_t kDefaultFileSize = 15360;
constexpr uint32_t kBlendFiles = 32;
constexpr uint32_t kCommitMs = 5000;
constexpr uint32_t kRing = 8;

struct Sample {
    uint32_t bytes;
    uint32_t time;
};

struct TrackState {
    FcProgress base{};
    // The position's own baseline: the record at the begin, taken again when
    // the held bit is cleared, so that the bar counts only what was asked
    // for after the release.
    FcProgress posBase{};
    uint32_t flags = 0;
    uint32_t releasedSeen = 0;
    uint32_t lastTime = 0;
    // Released files that came too fast to be counted; it grows until the next DnTrackBegin resets
    // it.
    uint32_t lag = 0;
    // Received bytes already spent on moving the bar, counted from posBase.
    uint32_t bytesUsed = 0;
    uint32_t position = 0;
    Sample ring[kRing]{};
    // The newest sample is at head and the oldest at next, one slot further on. The first sample
    // therefore goes to slot 0.
    uint32_t head = kRing - 1;
    uint32_t next = 0;
    uint32_t lastCommit = 0;
};

TrackState s_track;

// Moves the bar forward as far as the received bytes and the released files both allow, and never
// back. DN_POSITION_MAX is reached only when everything is released; until then the loop stops at
// 4095.
uint32_t pPosition(const FcProgress& r, uint32_t now) {
    TrackState& t = s_track;
    const FcProgress& b = t.posBase;
    if ((t.flags & kHeld) != 0 || r.busy != 0) return t.position;
    // Everything is in once every record created since the baseline is
    // released; with nothing asked for yet, the bar stays where it is.
    if (r.recordsReleased == r.recordsCreated && r.recordsCreated != b.recordsCreated)
        t.position = DN_POSITION_MAX;
    if (t.position == DN_POSITION_MAX || r.recordsCreated == b.recordsCreated) return t.position;

    uint32_t bytes = r.bytesReceived - b.bytesReceived;
    uint32_t files = (r.filesDone - r.filesDoneNoTransfer) - (b.filesDone - b.filesDoneNoTransfer);
    uint64_t average = kDefaultFileSize;
    if (files != 0) {
        // The average leaves out the partly received file and files done without a transfer. Below
        // 32 files it is blended with the default: 8 files averaging 47360 bytes give (47360 * 8 +
        // 15360 * 24) / 32 = 23360.
        average = (bytes - r.transferReceived) / files;
        if (files < kBlendFiles)
            average = (average * files + uint64_t{kDefaultFileSize} * (kBlendFiles - files)) /
                      kBlendFiles;
    }
    uint32_t inFlight = r.filesDone != r.recordsCreated && r.transferSize != 0 ? 1 : 0;
    // Guards the unsigned subtraction below, which would otherwise wrap to a huge count.
    ASSERTMSG(r.recordsCreated >= r.filesDone + inFlight, "more files done than created");
    uint32_t remaining = r.recordsCreated - r.filesDone - inFlight;
    uint64_t estimate = remaining * average + (remaining != 0 ? 0x20000u : 0u) +
                        (r.transferSize - r.transferReceived);

    // Released files count at most one per 10 ms.
    uint32_t ticks = (now - t.lastTime) / 10;
    uint32_t fresh = r.recordsReleased - t.releasedSeen;
    // With 50 files released in 200 ms, 20 count and 30 go to the lag. Lagging files leave both
    // released and total: with 100 created and a zero baseline, that is 20 of 70, and the target
    // is (21 * 4096 + 35) / 70 = 1229.
    if (ticks < fresh) t.lag += fresh - ticks;
    t.lastTime = now;
    t.releasedSeen = r.recordsReleased;
    uint32_t released = r.recordsReleased - t.lag - b.recordsReleased;
    uint32_t total = (r.recordsCreated - r.recordsReleased) + released;
    uint64_t target =
        total == 0 ? DN_POSITION_MAX : ((uint64_t{released} + 1) * 4096 + total / 2) / total;

    while (t.position < DN_POSITION_MAX - 1) {
        uint64_t avail = bytes - t.bytesUsed;
        uint64_t span = DN_POSITION_MAX - 1 - t.position;
        // The price of one step: unspent and expected bytes spread over the steps left, rounded
        // up. At position 0 with 1000 bytes unspent and 408500 expected, a step costs 100, so the
        // bar moves ten steps if the target allows. If both are zero, steps are free and only the
        // target stops the loop.
        uint64_t step = (avail + estimate + span - 1) / span;
        if (step > avail || t.position >= target) break;
        t.position += 1;
        t.bytesUsed += static_cast<uint32_t>(step);
    }
    return t.position;
}

// Averages the rate over the gaps between up to eight samples, taken only when the byte count has
// grown. Empty slots have zero bytes and are skipped, so the rate is 0 until there are two
// samples.
uint32_t pRate(uint32_t bytes, uint32_t now) {
    TrackState& t = s_track;
    if (bytes > t.ring[t.head].bytes) {
        t.head = t.next;
        t.next = (t.next + 1) % kRing;
        t.ring[t.head] = Sample{bytes, now};
    }
    uint64_t byteSum = 0;
    uint64_t timeSum = 0;
    uint32_t n = 0;
    for (uint32_t i = t.next; i != t.head; i = (i + 1) % kRing) {
        const Sample& s = t.ring[i];
        if (s.bytes == 0) continue;
        const Sample& f = t.ring[(i + 1) % kRing];
        byteSum += f.bytes - s.bytes;
        timeSum += f.time - s.time;
        ++n;
    }
    if (n == 0 || timeSum == 0) return 0;
    // This is twice the mean gap. With two gaps totalling 1000 ms it is 1000, so 1500 ms after the
    // newest sample timeSum becomes 1500 and the rate drops to two thirds.
    uint64_t meanGap = timeSum * 2 / n;
    uint32_t headTime = t.ring[t.head].time;
    // A stall lowers the rate.
    if (uint64_t{now - headTime} > meanGap) timeSum += now - meanGap - headTime;
    return static_cast<uint32_t>((timeSum / 2 + byteSum * 1000) / timeSum);
}

// Table texts also serve as printf formats, so a row must keep the placeholders of its fallback,
// in the same order.
const char* pText(uint32_t row, const char* fallback) {
    DnServices& sv = DnServicesTable();
    const char* text = sv.constTxtEmbGetText ? sv.constTxtEmbGetText(row) : nullptr;
    return text != nullptr ? text : fallback;
}

}  // namespace

void DnTrackBegin(bool held, bool strict) {
    const DnHooks& h = DnHooksInUse();
    DnArchiveFlush(false);
    s_track = TrackState{};
    s_track.flags = (held ? kHeld : 0) | (strict ? kStrict : 0);
    h.update();
    h.getProgress(&s_track.base);
    s_track.posBase = s_track.base;
    uint32_t now = h.now();
    s_track.lastTime = now;
    s_track.releasedSeen = s_track.base.recordsReleased;
    s_track.lastCommit = now;
}

void DnTrackEnd() {
    DnArchiveFlush(true);
    s_track.flags = 0;
}

void DnTrackRelease() {
    // A second call must not move the baseline again, as that would discount files already asked
    // for.
    if ((s_track.flags & kHeld) == 0) return;
    s_track.flags &= ~kHeld;
    // The bar starts from the record of the moment the files were queued.
    const DnHooks& h = DnHooksInUse();
    if (h.getProgress) h.getProgress(&s_track.posBase);
    s_track.releasedSeen = s_track.posBase.recordsReleased;
    s_track.lastTime = h.now();
}

bool DnTrackIsStrict() { return (s_track.flags & kStrict) != 0; }

uint32_t DnTrackGetBytes(uint32_t state, const FcProgress* record) {
    if (state != FC_STATE_CONNECTED && state != FC_STATE_DONE) return 0;
    return record->bytesReceived - s_track.base.bytesReceived;
}

uint32_t DnTrackGetProgress(uint32_t state, const FcProgress* record, DnTrackOut* out) {
    DnTrackOut o{};
    o.filesRemaining = -1;
    // With the front end off, the record is not read and the bar is simply empty while held, else
    // full.
    if (!DnIsEnabled()) {
        bool held = (s_track.flags & kHeld) != 0;
        o.percent = held ? 0 : 100;
        o.position = held ? 0 : DN_POSITION_MAX;
        o.phase = DN_PHASE_DONE;
        o.summary = o.percent;
        if (out) *out = o;
        return o.summary;
    }
    const DnHooks& h = DnHooksInUse();
    uint32_t now = h.now();
    if (now - s_track.lastCommit >= kCommitMs) {
        DnArchiveFlush(false);
        s_track.lastCommit = now;
    }
    const FcProgress& r = *record;
    // Position and rate are updated in every state, even where they are not reported, so that
    // their history has no holes.
    o.position = pPosition(r, now);
    // Rounds down, so 4095 still shows 99 and only 4096 shows 100.
    o.percent = o.position * 25 / 1024;
    uint32_t bytes = r.bytesReceived - s_track.base.bytesReceived;
    uint32_t rate = pRate(bytes, now);
    switch (state) {
        case FC_STATE_LOOKUP:
        case FC_STATE_SERVERS_KNOWN:
            o.phase = DN_PHASE_CONNECTING;
            break;
        case FC_STATE_CONNECTED:
        case FC_STATE_DONE:
            o.bytes = bytes;
            o.rate = rate;
            if (r.filesDone != r.recordsCreated)
                o.phase = DN_PHASE_DOWNLOADING;
            else if (r.recordsReleased != r.recordsCreated)
                o.phase = DN_PHASE_FINISHING;
            else
                o.phase = o.position == DN_POSITION_MAX ? DN_PHASE_DONE : DN_PHASE_CONNECTING;
            if ((s_track.flags & kHeld) == 0 && r.busy == 0)
                o.filesRemaining = static_cast<int32_t>(r.recordsCreated - r.recordsReleased);
            break;
        case FC_STATE_NO_SERVER:
            o.phase = DN_PHASE_FAILED;
            break;
        default:
            ASSERTMSG(false, "file client state out of range");
    }
    // The mask leaves the percentage in the top seven bits (position 2048 gives 50 << 25); the
    // phase starts at bit 22 and the other figures are added in.
    o.summary = ((o.position * 0xC8000u) & 0xFE000000u) + o.phase * 0x400000u + o.bytes + o.rate +
                static_cast<uint32_t>(o.filesRemaining);
    if (out) *out = o;
    return o.summary;
}

void DnTrackStatusText(const DnTrackOut& o, char* buffer, uint32_t size) {
    switch (o.phase) {
        case DN_PHASE_DOWNLOADING: {
            // Megabytes are counted as 1000 KB and cut to one decimal: 2560 KB shows as 2.5MB. The
            // rate is rounded to the nearest KB.
            uint32_t kb = o.bytes / 1024;
            uint32_t rateKb = (o.rate + 0x200) / 1024;
            if (kb >= 1000)
                StrPrintfA(buffer, size, pText(17, "Downloading %u.%uMB (%uKB/sec)"), kb / 1000,
                           (kb / 100) % 10, rateKb);
            else
                StrPrintfA(buffer, size, pText(18, "Downloading %uKB (%uKB/sec)"), kb, rateKb);
            return;
        }
        case DN_PHASE_FINISHING:
            StrPrintfA(buffer, size, "%s", pText(19, "Decompressing"));
            return;
        case DN_PHASE_DONE:
            StrPrintfA(buffer, size, "%s", pText(20, "Loading"));
            return;
        case DN_PHASE_FAILED:
            StrPrintfA(buffer, size, "%s", pText(21, "Download failed!"));
            return;
        default:
            StrPrintfA(buffer, size, "%s", pText(14, "Connecting to Halvoric"));
            return;
    }
}

void DnTrackFilesText(int32_t filesRemaining, char* buffer, uint32_t size) {
    if (filesRemaining < 0) {
        if (size) buffer[0] = 0;
        return;
    }
    const char* format =
        filesRemaining == 1 ? pText(22, "%u file remaining") : pText(23, "%u files remaining");
    StrPrintfA(buffer, size, format, static_cast<uint32_t>(filesRemaining));
}
