// The archive format and store over an in-memory file: the exact bytes of a
// new archive, commits, crash consistency, damage and repair, I/O failures.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "Base/rtl/Crc.h"
#include "FuzzSeed.h"
#include "MemDisk.h"

namespace {

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

TEST(ExeArchiveFormat, NewArchiveByteForByte) {
    MemDisk d;
    ASSERT_TRUE(d.Open(true));
    d.Close();
    std::vector<uint8_t> want(512 + 384, 0);
    const uint8_t head[12] = {0x33, 0x48, 0x56, 0x1A, 32, 0, 0, 0, 0, 2, 0, 0};
    std::memcpy(want.data(), head, 12);
    Put32(want, 12, CrcCompute(0, head, 12));
    Put32(want, 16, 512);  // table offset
    Put32(want, 24, 384);  // table size; flags 0 after the clean mark
    uint8_t* t = want.data() + 512;
    const uint8_t mft[16] = {'M', 'f', 't', 0x1A, 1, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0};
    std::memcpy(t, mft, 16);
    t[24 + 8] = 32;  // entry 1: the header, 32 bytes at 0
    t[24 + 14] = 3;
    t[48 + 14] = 3;     // entry 2: empty directory
    t[72 + 0 + 1] = 2;  // entry 3: offset 512
    t[72 + 8] = 384 & 0xFF;
    t[72 + 9] = 384 >> 8;
    t[72 + 14] = 3;
    uint32_t crc = ArchiveTableCrc(t, 384);
    for (int i = 0; i < 4; ++i) t[72 + 20 + i] = static_cast<uint8_t>(crc >> (8 * i));
    EXPECT_EQ(d.bytes, want);
    // The CRC leaves entry 3 out: it equals the CRC of bytes 0..71 then 96..383.
    EXPECT_EQ(crc, CrcCompute(CrcCompute(0, t, 72), t + 96, 384 - 96));
    // The first header write carried the dirty flag.
    ASSERT_FALSE(d.log.empty());
    EXPECT_EQ(Le32(d.log[0].data, 28), 1u);
}

TEST(ExeArchiveFormat, HeaderRules) {
    ArchiveHeader h = ArchiveHeaderMake(512, 0);
    uint8_t b[32];
    ArchiveHeaderEncode(h, b);
    EXPECT_TRUE(ArchiveHeaderIsValid(b));
    struct Case {
        uint32_t at, value;
        bool valid;
    } cases[] = {
        {4, 31, false},   {4, 64, true},      {8, 0, false},   {8, 1, true},
        {8, 65536, true}, {8, 131072, false}, {8, 768, false}, {0, 0x1A564834, false},
    };
    for (const Case& c : cases) {
        ArchiveHeader x = h;
        uint8_t y[32];
        ArchiveHeaderEncode(x, y);
        for (int i = 0; i < 4; ++i) y[c.at + i] = static_cast<uint8_t>(c.value >> (8 * i));
        uint32_t crc = CrcCompute(0, y, 12);
        for (int i = 0; i < 4; ++i) y[12 + i] = static_cast<uint8_t>(crc >> (8 * i));
        EXPECT_EQ(ArchiveHeaderIsValid(y), c.valid) << c.at << " " << c.value;
    }
    b[12] ^= 1;  // CRC over bytes 0..11
    EXPECT_FALSE(ArchiveHeaderIsValid(b));
}

TEST(ExeArchiveFormat, GenerationWrapsToOneAndComparesBySignedDifference) {
    EXPECT_EQ(ArchiveGenerationNext(0xFFFFFFFFu), 1u);
    EXPECT_EQ(ArchiveGenerationNext(5), 6u);
    EXPECT_TRUE(ArchiveGenerationNewer(1, 0xFFFFFFFFu));
    EXPECT_TRUE(ArchiveGenerationNewer(2, 0xFFFFFFFFu));
    EXPECT_TRUE(ArchiveGenerationNewer(7, 5));
    EXPECT_FALSE(ArchiveGenerationNewer(5, 7));
    EXPECT_FALSE(ArchiveGenerationNewer(0xFFFFFFFFu, 2));
}

TEST(ExeArchiveFormat, TrailerRecords) {
    struct Case {
        std::vector<uint8_t> bytes;
        bool valid;
        uint32_t plain;
    } cases[] = {
        {{}, true, 0},
        {{8, 0, 0x01, 0x80, 100, 0, 0, 0}, true, 100},
        {{8, 0, 0x01, 0x80, 0, 0, 0, 0}, true, 0},                          // plain length 0: raw
        {{6, 0, 0x05, 0x00, 9, 9, 8, 0, 0x01, 0x80, 7, 0, 0, 0}, true, 7},  // a low tag is skipped
        {{9, 0, 0x01, 0x80, 1, 0, 0, 0, 0}, false, 0},  // plain record not 8 long
        {{4, 0, 0x02, 0x80}, false, 0},                 // unknown high tag
        {{8, 0, 0x01}, false, 0},                       // head does not fit
        {{0, 0, 0x05, 0x00, 0, 0, 0, 0}, false, 0},     // length 0 would never advance
        {{2, 0, 0x05, 0x00}, false, 0},                 // length below its own head
        {{12, 0, 0x05, 0x00}, false, 0},                // past the end
    };
    for (const Case& c : cases) {
        uint32_t plain = 99;
        EXPECT_EQ(
            ArchiveTrailerParse(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), &plain),
            c.valid);
        if (c.valid) {
            EXPECT_EQ(plain, c.plain);
        }
    }
}

TEST(ExeArchiveFormat, CompressedOnlyWhenEightBytesRemain) {
    EXPECT_FALSE(ArchiveShouldStoreCompressed(100, 93));  // saves 7
    EXPECT_TRUE(ArchiveShouldStoreCompressed(100, 92));   // saves 8
    EXPECT_TRUE(ArchiveShouldStoreCompressed(100, 91));   // saves 9
    EXPECT_FALSE(ArchiveShouldStoreCompressed(100, 100));
    // Real data: incompressible 20 bytes stay raw; repetitive data packs and unpacks.
    std::vector<uint8_t> noise = Bytes(7, 20), out(20);
    uint16_t trailer = 1;
    EXPECT_EQ(ArchiveStreamPack(noise.data(), 20, 0, out.data(), &trailer), 20u);
    EXPECT_EQ(trailer, 0);
    EXPECT_EQ(out, noise);
    std::vector<uint8_t> text(4000);
    for (size_t i = 0; i < text.size(); ++i) text[i] = "archive "[i % 8];
    std::vector<uint8_t> packed(text.size());
    uint32_t stored = ArchiveStreamPack(text.data(), 4000, 0, packed.data(), &trailer);
    ASSERT_EQ(trailer, 8);
    ASSERT_LT(stored, 4000u);
    uint32_t length = 0;
    ASSERT_EQ(ArchiveStreamInspect(packed.data(), stored, trailer, &length),
              ARCHIVE_UNPACK_COMPRESSED);
    ASSERT_EQ(length, 4000u);
    std::vector<uint8_t> plain(length);
    ASSERT_TRUE(ArchiveStreamDecompress(packed.data(), stored, trailer, plain.data(), length));
    EXPECT_EQ(plain, text);
    std::vector<uint8_t> seed(stored + 1);
    seed[0] = static_cast<uint8_t>(trailer);
    std::memcpy(seed.data() + 1, packed.data(), stored);
    FuzzSeedWrite("ArchiveTrailerFuzz", "packed", seed.data(), seed.size());
    // The packed form stored in an archive keeps its trailer across a reopen.
    MemDisk d;
    ASSERT_TRUE(d.Open(true));
    ExeArchiveWriteStream(d.archive, 5, 0, nullptr, packed.data(), stored, trailer);
    d.Put(6, 1, noise);
    d.Close();
    FuzzSeedWrite("ArchiveLoadFuzz", "packed", d.bytes.data(), d.bytes.size());
    ASSERT_TRUE(d.Open(false));
    uint32_t entry = 0, storedSize = 0, storedTrailer = 0;
    ASSERT_TRUE(ExeArchiveGetStream(d.archive, 5, 0, &entry, &storedSize, &storedTrailer));
    EXPECT_EQ(storedSize, stored);
    EXPECT_EQ(storedTrailer, 8u);
    std::vector<uint8_t> back;
    ASSERT_TRUE(d.Get(5, 0, &back));
    EXPECT_EQ(back, std::vector<uint8_t>(packed.begin(), packed.begin() + stored));
    d.Close();
    // Raw flag stores as given.
    EXPECT_EQ(ArchiveStreamPack(text.data(), 4000, 1, packed.data(), &trailer), 4000u);
    EXPECT_EQ(trailer, 0);
    // A trailer longer than the stream, or a payload longer than its plain length, is corrupt.
    EXPECT_EQ(ArchiveStreamInspect(packed.data(), 4, 8, &length), ARCHIVE_UNPACK_CORRUPT);
    uint8_t small[12] = {1, 2, 3, 4, 8, 0, 0x01, 0x80, 3, 0, 0, 0};
    EXPECT_EQ(ArchiveStreamInspect(small, 12, 8, &length), ARCHIVE_UNPACK_CORRUPT);
}

TEST(ExeArchiveStore, StreamsLinksAndDeletes) {
    MemDisk d;
    ASSERT_TRUE(d.Open(true));
    d.Put(10, 3, Bytes(1, 700));  // a new id whose first entry holds stream 3
    d.Put(10, 0, Bytes(2, 100));
    d.Put(10, 5, {});  // empty: no space, no data write
    d.Pump();
    uint32_t entry = 0;
    ASSERT_TRUE(ExeArchiveFindStream(d.archive, 10, 3, &entry));
    EXPECT_EQ(ExeArchiveEntry(d.archive, entry)->flags, 3);
    uint32_t e5;
    ASSERT_TRUE(ExeArchiveFindStream(d.archive, 10, 5, &e5));
    EXPECT_EQ(ExeArchiveEntry(d.archive, e5)->offset, 0u);
    EXPECT_EQ(ExeArchiveEntry(d.archive, e5)->crc, 0u);
    // Chain order: first stream written, then the newest to the oldest.
    Array<ArchiveStreamRec> recs;
    ExeArchiveEnumStreams(d.archive, &recs);
    ASSERT_EQ(recs.Count(), 3u);
    EXPECT_EQ(recs[0].stream, 3);
    EXPECT_EQ(recs[1].stream, 5);
    EXPECT_EQ(recs[2].stream, 0);

    uint32_t lo, hi;
    ASSERT_TRUE(ExeArchiveGetIdRange(d.archive, 10, &lo, &hi));
    EXPECT_EQ(lo, 10u);
    EXPECT_EQ(hi, 10u);
    EXPECT_TRUE(ExeArchiveLink(d.archive, 30, 10));
    EXPECT_TRUE(ExeArchiveLink(d.archive, 4, 10));
    EXPECT_FALSE(ExeArchiveLink(d.archive, 5, 99));
    EXPECT_TRUE(ExeArchiveLink(d.archive, 10, 10));
    ExeArchiveGetIdRange(d.archive, 30, &lo, &hi);
    EXPECT_EQ(lo, 4u);
    EXPECT_EQ(hi, 30u);
    EXPECT_TRUE(ExeArchiveDelete(d.archive, 10));
    EXPECT_TRUE(ExeArchiveDelete(d.archive, 4));
    EXPECT_TRUE(ExeArchiveFindStream(d.archive, 30, 3, &entry));  // one alias keeps the file
    d.Pump();
    d.Close();
    FuzzSeedWrite("ArchiveLoadFuzz", "aliases", d.bytes.data(), d.bytes.size());

    ASSERT_TRUE(d.Open(false));
    std::vector<uint8_t> v;
    ASSERT_TRUE(d.Get(30, 3, &v));
    EXPECT_EQ(v, Bytes(1, 700));
    EXPECT_FALSE(d.Get(10, 3, &v));
    EXPECT_TRUE(ExeArchiveDelete(d.archive, 30));  // the last alias frees the file
    EXPECT_FALSE(ExeArchiveFindStream(d.archive, 30, 0, &entry));
    EXPECT_FALSE(ExeArchiveDelete(d.archive, 30));
    d.Close();
    // With no file the archive shrinks back to header, directory and table.
    ASSERT_TRUE(d.Open(false));
    // Freed in chain order 16, 18, 17: the last two shorten the table.
    EXPECT_EQ(ExeArchiveEntryCount(d.archive), 17u);
    d.Close();
}

TEST(ExeArchiveStore, SpaceIsNotReusedBeforeTheCommitCompletes) {
    MemDisk d;
    ASSERT_TRUE(d.Open(true));
    ExeArchiveSetAutoCommit(d.archive, 0);
    d.Put(1, 0, Bytes(1, 2048));
    d.Put(2, 0, Bytes(2, 512));
    ExeArchiveSetAutoCommit(d.archive, 1);
    d.Pump();
    uint32_t e;
    ExeArchiveFindStream(d.archive, 1, 0, &e);
    uint64_t old = ExeArchiveEntry(d.archive, e)->offset;
    ExeArchiveSetAutoCommit(d.archive, 0);
    d.Put(1, 0, Bytes(3, 2048));  // same size: must go elsewhere
    EXPECT_NE(ExeArchiveEntry(d.archive, e)->offset, old);
    ExeArchiveSetAutoCommit(d.archive, 1);
    d.Pump();
    // After the commit the old blocks are free again (merged with the first
    // table's block before them): a same-size write reuses them.
    d.Put(5, 0, Bytes(4, 2000));
    uint32_t e5;
    ExeArchiveFindStream(d.archive, 5, 0, &e5);
    EXPECT_EQ(ExeArchiveEntry(d.archive, e5)->offset, old - 512);
    d.Pump();
    d.Close();
}

// Cuts the file after every write of a commit (in order, and with the writes
// since the last flush landing in reverse order) and reopens it: the result
// is always the state before or after the commit.
TEST(ExeArchiveStore, CrashAfterAnyWriteKeepsTheLastCommit) {
    MemDisk d;
    ASSERT_TRUE(d.Open(true));
    for (uint32_t id = 1; id <= 5; ++id) d.Put(id, 0, Bytes(id, 300 * id));
    d.Put(2, 1, Bytes(20, 1500));
    d.Pump();
    d.Close();
    ASSERT_TRUE(d.Open(false));
    ArchiveContent before = ArchiveRead(d, 9);
    std::vector<uint8_t> base = d.bytes;
    d.log.clear();
    ExeArchiveSetAutoCommit(d.archive, 0);
    d.Put(1, 0, Bytes(100, 900));   // replace
    d.Put(6, 2, Bytes(101, 5000));  // new
    ExeArchiveDelete(d.archive, 3);
    ExeArchiveLink(d.archive, 9, 2);
    ExeArchiveSetAutoCommit(d.archive, 1);
    d.Pump();
    ArchiveContent after = ArchiveRead(d, 9);
    ASSERT_NE(before, after);
    std::vector<MemDisk::Op> log = d.log;
    d.Close();

    uint32_t cuts = 0;
    for (int reverse = 0; reverse < 2; ++reverse) {
        size_t batchStart = 0;
        for (size_t i = 0; i <= log.size(); ++i) {
            if (i < log.size() && log[i].kind == MemDisk::WRITE) continue;
            // log[batchStart, i) are writes between flushes.
            for (size_t k = 0; k <= i - batchStart; ++k) {
                MemDisk c;
                c.bytes = base;
                for (size_t j = 0; j < batchStart; ++j)
                    if (log[j].kind == MemDisk::WRITE) MemDisk::Apply(c.bytes, log[j]);
                for (size_t j = 0; j < k; ++j)
                    MemDisk::Apply(c.bytes, log[reverse ? i - 1 - j : batchStart + j]);
                ASSERT_TRUE(c.Open(false)) << "cut " << i << "/" << k;
                ArchiveContent got = ArchiveRead(c, 9);
                EXPECT_TRUE(got == before || got == after) << "cut " << i << "/" << k;
                ++cuts;
            }
            batchStart = i + 1;
        }
    }
    EXPECT_GT(cuts, 8u);
}

TEST(ExeArchiveStore, FailedWriteOrFlushDoesNotSwitchTheHeader) {
    for (int mode = 0; mode < 3; ++mode) {
        MemDisk d;
        ASSERT_TRUE(d.Open(true));
        d.Put(1, 0, Bytes(1, 1000));
        d.Pump();
        uint32_t generation = ExeArchiveGeneration(d.archive);
        ArchiveContent before = ArchiveRead(d, 3);
        ExeArchiveSetAutoCommit(d.archive, 0);
        d.Put(1, 0, Bytes(2, 1000));
        d.Put(2, 0, Bytes(3, 1000));
        d.Pump();                          // the dirty mark and the data reach the file
        if (mode == 0) d.failWrites = 1;   // the directory write fails
        if (mode == 1) d.failFlushes = 1;  // the flush before the header switch fails
        if (mode == 2) {                   // the flush after the switch fails
            d.okFlushes = 1;
            d.failFlushes = 1;
        }
        ExeArchiveSetAutoCommit(d.archive, 1);
        d.Pump();
        EXPECT_EQ(ExeArchiveIoErrors(d.archive), 1u) << mode;
        EXPECT_FALSE(ExeArchiveIsIdle(d.archive)) << mode;
        // The file still opens as the last good commit; only a failure after
        // the switch leaves the new table named (its data was flushed).
        MemDisk c;
        c.bytes = d.bytes;
        ASSERT_TRUE(c.Open(false));
        if (mode < 2) {
            EXPECT_EQ(ArchiveRead(c, 3), before) << mode;
        }
        c.Close();
        // The next commit writes everything again and succeeds.
        ExeArchiveSetAutoCommit(d.archive, 1);
        d.Pump();
        EXPECT_TRUE(ExeArchiveIsIdle(d.archive)) << mode;
        EXPECT_TRUE(ArchiveGenerationNewer(ExeArchiveGeneration(d.archive), generation));
        d.Close();
        ASSERT_TRUE(d.Open(false));
        ArchiveContent now = ArchiveRead(d, 3);
        ASSERT_EQ(now.size(), 2u) << mode;
        EXPECT_EQ(now.at(std::make_pair(1u, 0u)), Bytes(2, 1000));
        d.Close();
    }
}

// Every stored range of the open archive lies within its file.
void ExpectRangesWithin(MemDisk& d) {
    for (uint32_t e = 1; e < ExeArchiveEntryCount(d.archive); ++e) {
        const MftEntry* m = ExeArchiveEntry(d.archive, e);
        if (m->size) {
            EXPECT_LE(m->offset + m->size, d.bytes.size()) << "entry " << e;
        }
    }
}

// The content a copy of the file shows when opened read-only as it stands.
ArchiveContent ContentOfCopy(const MemDisk& d, bool* repaired) {
    MemDisk c;
    c.bytes = d.bytes;
    if (!c.Open(false)) {
        ADD_FAILURE() << "the file does not open";
        return {};
    }
    *repaired = ExeArchiveWasRepaired(c.archive) != 0;
    return ArchiveRead(c, 12);
}

// One change batch over a committed archive whose writes and flushes fail at
// one chosen position (or, with a size limit, every write that would grow
// the file). Whatever fails, the file opens as the last commit or the new
// one, and once a commit succeeds nothing acknowledged is lost.
struct FaultRun {
    uint64_t failAt = ~0ull;
    uint32_t status = 5;
    bool partial = false;
    bool limit = false;
};

// Returns the ops of the change's commit as they ran (for the dry run).
std::vector<MemDisk::Op> RunWithFault(const FaultRun& run) {
    MemDisk d;
    EXPECT_TRUE(d.Open(true));
    ExeArchiveSetAutoCommit(d.archive, 0);
    for (uint32_t id = 1; id <= 4; ++id) d.Put(id, 0, Bytes(id, 1500 * id));
    ExeArchiveSetAutoCommit(d.archive, 1);
    d.Pump();
    EXPECT_TRUE(ExeArchiveDelete(d.archive, 1));  // leaves free space below the end
    d.Pump();
    ArchiveContent before = ArchiveRead(d, 12);
    // The expected content after the change, edited by hand from the one before.
    ArchiveContent after = before;
    after[{2, 0}] = Bytes(20, 3001);
    after[{5, 1}] = Bytes(50, 20000);
    after[{6, 0}] = Bytes(60, 700);
    after.erase({3, 0});
    after[{9, 0}] = after.at({4, 0});

    d.log.clear();
    d.opsRun = 0;
    d.failAt = run.failAt;
    d.failStatus = run.status;
    d.partial = run.partial;
    if (run.limit) d.sizeLimit = d.bytes.size();
    ExeArchiveSetAutoCommit(d.archive, 0);
    d.Put(2, 0, Bytes(20, 3001));   // replace
    d.Put(5, 1, Bytes(50, 20000));  // new, past the end of the file
    d.Put(6, 0, Bytes(60, 700));    // new, small
    ExeArchiveDelete(d.archive, 3);
    ExeArchiveLink(d.archive, 9, 4);
    ExeArchiveSetAutoCommit(d.archive, 1);
    d.Pump();
    std::vector<MemDisk::Op> ops = d.log;
    std::string where = "fault at " + std::to_string(run.failAt) + (run.limit ? " with limit" : "");

    bool repaired = false;
    ArchiveContent now = ContentOfCopy(d, &repaired);
    EXPECT_TRUE(now == before || now == after) << where;
    EXPECT_FALSE(repaired) << where;
    if (run.limit) {
        // The file cannot grow: every try fails and the file keeps the last commit.
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(ExeArchiveIsIdle(d.archive));
            ExeArchiveSetAutoCommit(d.archive, 1);
            d.Pump();
            EXPECT_EQ(ContentOfCopy(d, &repaired), before);
            EXPECT_FALSE(repaired);
        }
        d.sizeLimit = ~0ull;
    }
    if (!ExeArchiveIsIdle(d.archive)) {
        EXPECT_GE(ExeArchiveIoErrors(d.archive), 1u) << where;
        ExeArchiveSetAutoCommit(d.archive, 1);
        d.Pump();
    }
    EXPECT_TRUE(ExeArchiveIsIdle(d.archive)) << where;
    EXPECT_EQ(ContentOfCopy(d, &repaired), after) << where;
    EXPECT_FALSE(repaired) << where;
    // A later commit keeps everything acknowledged before it.
    d.Put(7, 0, Bytes(70, 900));
    d.Pump();
    after[{7, 0}] = Bytes(70, 900);
    d.Close();
    EXPECT_TRUE(d.Open(false));
    EXPECT_FALSE(ExeArchiveWasRepaired(d.archive)) << where;
    EXPECT_EQ(ArchiveRead(d, 12), after) << where;
    ExpectRangesWithin(d);
    d.Close();
    return ops;
}

TEST(ExeArchiveStore, AFailedWriteAtAnyPointOfACommitLosesNothingAcknowledged) {
    std::vector<MemDisk::Op> ops = RunWithFault(FaultRun{});
    // Name what each position is, to show every kind of request was failed.
    std::set<std::string> kinds;
    for (size_t k = 0; k < ops.size(); ++k) {
        const MemDisk::Op& op = ops[k];
        bool table =
            op.kind == MemDisk::WRITE && op.data.size() >= 4 && Le32(op.data, 0) == MFT_MAGIC;
        bool beforeTable = k + 1 < ops.size() && ops[k + 1].kind == MemDisk::WRITE &&
                           ops[k + 1].data.size() >= 4 && Le32(ops[k + 1].data, 0) == MFT_MAGIC;
        kinds.insert(op.kind == MemDisk::FLUSH ? "flush"
                     : op.offset == 16         ? "header"
                     : table                   ? "table"
                     : beforeTable             ? "directory"
                                               : "data");
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"flush", "header", "table", "directory", "data"}));
    ASSERT_GT(ops.size(), 8u);
    // 5: an I/O error, nothing written; 112: the disk filled up, a write that
    // grows the file lands half.
    for (uint64_t k = 0; k < ops.size(); ++k) {
        RunWithFault(FaultRun{k, 5, false, false});
        RunWithFault(FaultRun{k, 112, true, false});
    }
    RunWithFault(FaultRun{~0ull, 112, false, true});
}

// Cuts a file at many points past its table: every stream that still lies
// wholly within the file survives, only the others are dropped.
TEST(ExeArchiveStore, ACutFileKeepsEveryStreamWithinIt) {
    MemDisk d;
    ASSERT_TRUE(d.Open(true));
    ExeArchiveSetAutoCommit(d.archive, 0);
    d.Put(1, 0, Bytes(1, 8000));
    for (uint32_t id = 2; id <= 4; ++id) d.Put(id, 0, Bytes(id, 300 * id));
    ExeArchiveSetAutoCommit(d.archive, 1);
    d.Pump();
    ExeArchiveDelete(d.archive, 1);
    d.Pump();
    // Files larger than the hole file 1 left go to the end; the table and the
    // directory fit into the hole below them.
    ExeArchiveSetAutoCommit(d.archive, 0);
    for (uint32_t id = 10; id <= 13; ++id) {
        d.Put(id, 0, Bytes(id, 9000 + 100 * id));
        d.Put(id, 1, Bytes(id + 100, 700));
    }
    ExeArchiveLink(d.archive, 20, 11);
    ExeArchiveSetAutoCommit(d.archive, 1);
    d.Pump();
    d.Close();
    ASSERT_TRUE(d.Open(false));
    ArchiveContent full = ArchiveRead(d, 20);
    const ArchiveHeader h = *ExeArchiveHeader(d.archive);
    const MftEntry dir = *ExeArchiveEntry(d.archive, MFT_ENTRY_DIRECTORY);
    std::map<std::pair<uint32_t, uint32_t>, uint64_t> ends;  // stream -> end of its range
    for (const auto& [key, bytes] : full) {
        uint32_t entry;
        ASSERT_TRUE(ExeArchiveFindStream(d.archive, key.first, key.second, &entry));
        const MftEntry* m = ExeArchiveEntry(d.archive, entry);
        ends[key] = m->offset + m->size;
    }
    d.Close();
    uint64_t floor = std::max(h.tableOffset + h.tableSize, dir.offset + dir.size);
    ASSERT_LT(floor, ends.at({10, 0}));

    uint32_t cuts = 0;
    for (uint64_t cut = floor; cut < d.bytes.size(); cut += 311) {
        // A file survives when all its streams lie within the cut.
        std::set<uint32_t> lost;
        for (const auto& [key, end] : ends)
            if (end > cut) lost.insert(key.first == 20 ? 11 : key.first);
        if (lost.count(11)) lost.insert(20);
        ArchiveContent expect;
        for (const auto& [key, bytes] : full)
            if (!lost.count(key.first)) expect[key] = bytes;
        for (bool writable : {false, true}) {
            MemDisk c;
            c.bytes.assign(d.bytes.begin(), d.bytes.begin() + cut);
            ASSERT_TRUE(c.Open(writable)) << cut;
            EXPECT_EQ(ExeArchiveWasRepaired(c.archive), lost.empty() ? 0u : 1u) << cut;
            EXPECT_EQ(ArchiveRead(c, 20), expect) << cut;
            c.Close();
            if (writable) {
                // The repair was committed: the next open is clean and the same.
                ASSERT_TRUE(c.Open(false));
                EXPECT_FALSE(ExeArchiveWasRepaired(c.archive)) << cut;
                EXPECT_EQ(ArchiveRead(c, 20), expect) << cut;
                ExpectRangesWithin(c);
            }
        }
        ++cuts;
    }
    EXPECT_GT(cuts, 100u);
}

// An archive with files 1 to 6 committed, and file 7 changed in a second
// commit, so that the older table copy survives in the file.
MemDisk MakeTwoCommits(ArchiveContent* first) {
    MemDisk d;
    EXPECT_TRUE(d.Open(true));
    ExeArchiveSetAutoCommit(d.archive, 0);
    for (uint32_t id = 1; id <= 7; ++id) {
        d.Put(id, 0, Bytes(id, 700 + 100 * id));
        d.Put(id, 1, Bytes(50 + id, 200));
    }
    ExeArchiveSetAutoCommit(d.archive, 1);
    d.Pump();
    *first = ArchiveRead(d, 8);
    d.Put(7, 0, Bytes(77, 300));
    d.Pump();
    d.Close();
    return d;
}

TEST(ExeArchiveStore, DamageIsFoundAndRepairKeepsIntactStreams) {
    ArchiveContent first;
    MemDisk clean = MakeTwoCommits(&first);
    ASSERT_TRUE(clean.Open(false));
    ArchiveContent last = ArchiveRead(clean, 8);
    const ArchiveHeader h = *ExeArchiveHeader(clean.archive);
    uint64_t dirOffset = ExeArchiveEntry(clean.archive, MFT_ENTRY_DIRECTORY)->offset;
    uint32_t e3;
    ExeArchiveFindStream(clean.archive, 3, 0, &e3);
    uint64_t stream3 = ExeArchiveEntry(clean.archive, e3)->offset;
    clean.Close();

    // Header immutable half: not an archive (a new one when creation is allowed).
    {
        MemDisk d;
        d.bytes = clean.bytes;
        d.bytes[9] ^= 0x40;
        EXPECT_FALSE(d.Open(false));
        ASSERT_TRUE(d.Open(true));
        EXPECT_TRUE(ArchiveRead(d, 8).empty());
        d.Close();
    }
    // Table, directory, or the header's table pointer: the scan finds the
    // surviving copy; every file it names is intact, files 1 to 6 all of them.
    for (uint64_t at :
         {h.tableOffset + 30, h.tableOffset + 24 * 20 + 3, dirOffset + 2, uint64_t{17}}) {
        MemDisk d;
        d.bytes = clean.bytes;
        d.bytes[at] ^= 0x5A;
        ASSERT_TRUE(d.Open(false)) << at;
        EXPECT_TRUE(ExeArchiveWasRepaired(d.archive)) << at;
        ArchiveContent got = ArchiveRead(d, 8);
        for (uint32_t id = 1; id <= 6; ++id)
            for (uint32_t s = 0; s < 2; ++s)
                EXPECT_EQ(got[std::make_pair(id, s)], last.at(std::make_pair(id, s))) << at;
        std::vector<uint8_t> seven = got[std::make_pair(7u, 0u)];
        EXPECT_TRUE(seven == last.at(std::make_pair(7u, 0u)) ||
                    seven == first.at(std::make_pair(7u, 0u)))
            << at;
        d.Close();
    }
    // A damaged stream: found when read, flagged, and the repair drops only its file.
    {
        MemDisk d;
        d.bytes = clean.bytes;
        d.bytes[stream3 + 5] ^= 1;
        ASSERT_TRUE(d.Open(true));
        EXPECT_FALSE(ExeArchiveWasRepaired(d.archive));
        std::vector<uint8_t> v;
        EXPECT_FALSE(d.Get(3, 0, &v));
        ExeArchiveMarkCorrupt(d.archive);
        d.Close();
        ASSERT_TRUE(d.Open(true));
        EXPECT_TRUE(ExeArchiveWasRepaired(d.archive));
        ArchiveContent expect = last;
        expect.erase({3, 0});
        expect.erase({3, 1});
        EXPECT_EQ(ArchiveRead(d, 8), expect);
        d.Close();
        // The repair was committed: the next open is clean.
        ASSERT_TRUE(d.Open(false));
        EXPECT_FALSE(ExeArchiveWasRepaired(d.archive));
        EXPECT_EQ(ArchiveRead(d, 8), expect);
        d.Close();
    }
}

TEST(ExeArchiveStore, ScanPrefersTheNewerGenerationAcrossTheWrap) {
    ArchiveContent first;
    MemDisk d = MakeTwoCommits(&first);
    ASSERT_TRUE(d.Open(false));
    ArchiveHeader h = *ExeArchiveHeader(d.archive);
    d.Close();
    // Copy the current table to the end of the file as a second copy, give the
    // copies generations 0xFFFFFFFF (original) and 3 (copy), then break the
    // header's pointer.
    std::vector<uint8_t> table(d.bytes.begin() + h.tableOffset,
                               d.bytes.begin() + h.tableOffset + h.tableSize);
    uint64_t copyAt = (d.bytes.size() + 511) / 512 * 512;
    auto patch = [&](std::vector<uint8_t> t, uint64_t at, uint32_t generation) {
        Put32(t, 4, generation);
        Put32(t, 72, static_cast<uint32_t>(at));
        Put32(t, 76, static_cast<uint32_t>(at >> 32));
        Put32(t, 92, ArchiveTableCrc(t.data(), static_cast<uint32_t>(t.size())));
        if (d.bytes.size() < at + t.size()) d.bytes.resize(at + t.size());
        std::memcpy(d.bytes.data() + at, t.data(), t.size());
    };
    // The copy overlaps nothing the table names: it sits past every range.
    // (The copy of the first big commit, generation 2, also survives.)
    patch(table, h.tableOffset, 0xFFFFFFFFu);
    patch(table, copyAt, 3);
    Put32(d.bytes, 24, 0);  // no table in the header: scan
    ASSERT_TRUE(d.Open(false));
    EXPECT_EQ(ExeArchiveHeader(d.archive)->tableOffset, copyAt);
    EXPECT_EQ(ExeArchiveGeneration(d.archive), 3u);
    d.Close();
    // The other way round.
    patch(table, h.tableOffset, 3);
    patch(table, copyAt, 0xFFFFFFFFu);
    ASSERT_TRUE(d.Open(false));
    EXPECT_EQ(ExeArchiveHeader(d.archive)->tableOffset, h.tableOffset);
    d.Close();
}

TEST(ExeArchiveStore, ThirtyTwoByteFileWithoutTable) {
    MemDisk d;
    ArchiveHeader h = ArchiveHeaderMake(512, 0);
    d.bytes.resize(32);
    ArchiveHeaderEncode(h, d.bytes.data());
    EXPECT_FALSE(d.Open(false));
    ASSERT_TRUE(d.Open(true));
    d.Close();
    EXPECT_EQ(d.bytes.size(), 896u);
}

TEST(ExeArchiveStore, CorruptFlagRunsOnlyTheStreamCheck) {
    ArchiveContent first;
    MemDisk d = MakeTwoCommits(&first);
    d.bytes[28] |= ARCHIVE_FLAG_CORRUPT;
    std::vector<std::pair<uint32_t, uint32_t>> steps;
    ArchiveIo io = d.Io(false);
    static std::vector<std::pair<uint32_t, uint32_t>>* s_steps;
    s_steps = &steps;
    io.progress = [](void*, uint32_t step, uint32_t total) { s_steps->push_back({step, total}); };
    ExeArchive* a = nullptr;
    ASSERT_TRUE(ExeArchiveOpen(0, d.bytes.size(), io, &a));
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back(), std::make_pair(10u, 10u));  // no scan steps: total = check steps
    EXPECT_TRUE(ExeArchiveWasRepaired(a));
    ExeArchiveClose(a, nullptr);
}

}  // namespace
