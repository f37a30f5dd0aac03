// The archive fill over an in-memory archive model: version checks and the
// repair of id groups, delta decompression against the older version, the
// checksum over the plain bytes and the file id, the saved form in stream
// 255 and its resumption, and bad data ending in whole-file requests.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Base/compress/CmpApi.h"
#include "Base/rtl/Crc.h"
#include "Base/rtl/Mem.h"
#include "Engine/graphics/Img/DnBloat.h"
#include "client/core/EvtApi.h"
#include "client/net/DnServices.h"
#include "client/net/FcArchive.h"
#include "client/net/FcDep.h"
#include "platform/ExeTime.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Stored files named by any number of ids, each with streams, as the
// archive store keeps them.
struct Model {
    // One stored file. The streams belong to the file and not to an id, so data put under one id
    // is read back through each other id of the set. The set is ordered, so its first and last
    // elements are the lowest and highest id.
    struct Stored {
        std::map<uint32_t, Bytes> streams;
        std::set<uint32_t> ids;
    };
    // Holds an entry just for ids that name a file at the moment; several entries may point to the
    // same Stored.
    std::map<uint32_t, Stored*> byId;
    // Owns the Stored objects. One that has lost its last id stays here, nameless, until the model
    // is destroyed, so pointers to it stay valid.
    std::vector<Stored*> all;
    ~Model() {
        for (Stored* s : all) delete s;
    }
    Stored* Get(uint32_t id) {
        auto it = byId.find(id);
        return it == byId.end() ? nullptr : it->second;
    }
    // The first id in the list that is already known decides which stored file is used; a new one
    // is made only when none is known. Giving several ids thus builds a group that shares its
    // streams, and an existing stream of that number is replaced.
    void Put(std::initializer_list<uint32_t> ids, uint32_t stream, const Bytes& data) {
        Stored* s = nullptr;
        for (uint32_t id : ids)
            if (!s) s = Get(id);
        if (!s) {
            s = new Stored;
            all.push_back(s);
        }
        s->streams[stream] = data;
        for (uint32_t id : ids) {
            s->ids.insert(id);
            byId[id] = s;
        }
    }
    // Lowest and highest id of the group, or {0, 0} for an unknown id. The set can't be empty
    // here, because an id found in byId is also in its file's set.
    std::pair<uint32_t, uint32_t> Range(uint32_t id) {
        Stored* s = Get(id);
        if (!s) return {0, 0};
        return {*s->ids.begin(), *s->ids.rbegin()};
    }
};

// The callbacks of Store() capture nothing, so they reach the running test's model through this
// pointer. SetUp sets it before FcArchiveStart is given the store.
Model* g_model;
// What the fill reported through its callbacks: whole-file requests as pairs of file id and base
// id, in order of arrival, server drops, finished files, and file ids of dependency tables handed
// over.
struct Calls {
    std::vector<std::pair<uint32_t, uint32_t>> whole;
    int drops = 0;
    int finished = 0;
    std::vector<uint32_t> tables;
};
Calls* g_calls;
// The classification the fill uses; null: its own.
uint32_t (*g_classify)(uint32_t size, const uint8_t* data);

FcArcStore Store() {
    FcArcStore s{};
    // Tests for the stream and not for its content: an empty stream exists here, while read below
    // answers FCARC_READ_NONE for it.
    s.exists = [](void*, uint32_t id, uint32_t stream) -> uint32_t {
        Model::Stored* f = g_model->Get(id);
        return f && f->streams.count(stream) ? 1 : 0;
    };
    // Completes within the call, so a read is never left pending and readCancel has nothing to do.
    s.read = [](void*, uint32_t id, uint32_t stream, Array<uint8_t>* out) -> uint32_t {
        Model::Stored* f = g_model->Get(id);
        if (!f || !f->streams.count(stream) || f->streams[stream].empty()) return FCARC_READ_NONE;
        for (uint8_t b : f->streams[stream]) out->Append(b);
        return FCARC_READ_DONE;
    };
    s.readCancel = [](void*, uint32_t, uint32_t) {};
    // Names the data by the one id given. If that id already belongs to a group, the group's
    // shared file gets the stream; otherwise a new file with a single id is made, and further ids
    // come through link.
    s.write = [](void*, uint32_t id, uint32_t stream, const uint8_t* data, uint32_t size, bool) {
        g_model->Put({id}, stream, Bytes(data, data + size));
    };
    // Refuses with 0 when the existing id is unknown or the new id already names a file, so a link
    // can't silently move an id from one file to another.
    s.link = [](void*, uint32_t newId, uint32_t existing) -> uint32_t {
        Model::Stored* f = g_model->Get(existing);
        if (!f || g_model->Get(newId)) return 0;
        f->ids.insert(newId);
        g_model->byId[newId] = f;
        return 1;
    };
    // Takes away one name, not the file: the streams stay readable through the remaining ids and
    // are cleared when the last id goes. Removing kOld from {kBase, kOld} leaves the data under
    // kBase.
    s.remove = [](void*, uint32_t id) -> uint32_t {
        Model::Stored* f = g_model->Get(id);
        if (!f) return 0;
        f->ids.erase(id);
        g_model->byId.erase(id);
        if (f->ids.empty()) f->streams.clear();
        return 1;
    };
    // Leaves lo and hi untouched when it returns 0.
    s.idRange = [](void*, uint32_t id, uint32_t* lo, uint32_t* hi) -> uint32_t {
        if (!g_model->Get(id)) return 0;
        auto r = g_model->Range(id);
        *lo = r.first;
        *hi = r.second;
        return 1;
    };
    // Yields one record per stream, so a file with streams 0 and 255 appears twice with the same
    // id range. Files that lost their last id are skipped, since they have no first or last id to
    // report.
    s.enumStreams = [](void*, Array<ArchiveStreamRec>* out) {
        for (Model::Stored* f : g_model->all) {
            if (f->ids.empty()) continue;
            for (auto& [stream, data] : f->streams) {
                ArchiveStreamRec r{};
                r.stream = uint8_t(stream);
                r.length = uint32_t(data.size());
                r.firstId = *f->ids.begin();
                r.lastId = *f->ids.rbegin();
                out->Append(r);
            }
        }
    };
    s.setAutoCommit = [](void*, uint32_t) {};
    return s;
}

Bytes Text(const char* t) { return Bytes(t, t + strlen(t)); }

// Copies the bytes into a block from ALLOC for FcArchiveDeliver. Each delivery gets a fresh copy,
// and no test touches or frees a block after handing it over.
uint8_t* Owned(const Bytes& b) {
    auto* p = static_cast<uint8_t*>(ALLOC(b.size()));
    memcpy(p, b.data(), b.size());
    return p;
}

// The compressed form, with the older version as dictionary when given.
Bytes Pack(const Bytes& plain, const Bytes* dict = nullptr) {
    // The output has room for as many bytes as the plain data and is then cut to the count
    // CmpCompress stores in n.
    Bytes out(plain.size());
    uint32_t n = 0;
    CmpCompress(out.data(), &n, plain.data(), uint32_t(plain.size()), dict ? dict->data() : nullptr,
                dict ? uint32_t(dict->size()) : 0, 0);
    out.resize(n);
    return out;
}

// Runs the CRC over the plain bytes and continues it over the id's four bytes, low byte first:
// 0x3001 adds 01 30 00 00. The same data under another file id therefore has another checksum.
uint32_t Checksum(const Bytes& plain, uint32_t fileId) {
    uint8_t id[4] = {uint8_t(fileId), uint8_t(fileId >> 8), uint8_t(fileId >> 16),
                     uint8_t(fileId >> 24)};
    return CrcCompute(CrcCompute(0, plain.data(), uint32_t(plain.size())), id, 4);
}

// A text long and repetitive enough to be coded rather than stored.
Bytes Version(int v) {
    std::string s;
    // Versions differ just in the number at the end, so an older one is a very good dictionary for
    // a newer one.
    for (int i = 0; i < 40; ++i) s += "line " + std::to_string(i) + " of the game data file; ";
    s += "version " + std::to_string(v);
    return Bytes(s.begin(), s.end());
}

// The ids of one file: a lowest id that stays the same across versions, then the id of an older
// version and that of the wanted one. A current file has the range {kBase, kNew}, an outdated one
// {kBase, kOld}.
constexpr uint32_t kBase = 0x2001;
constexpr uint32_t kOld = 0x3000;
constexpr uint32_t kNew = 0x3001;

// Runs the fill against the in-memory model, with no timer and no server. A test checks a file,
// delivers its data by hand, steps the walk with Drain and then looks at the model and the
// recorded calls.
class FcArchiveTest : public ::testing::Test {
protected:
    // The globals and the callbacks must be in place before FcArchiveStart, since the fill may use
    // the store and the calls from then on.
    void SetUp() override {
        g_model = &model;
        g_calls = &calls;
        FcArcCalls c{};
        c.requestWhole = [](uint32_t f, uint32_t b) { g_calls->whole.emplace_back(f, b); };
        c.dropServer = [] { ++g_calls->drops; };
        c.finished = [] { ++g_calls->finished; };
        c.loadDependencyTable = [](uint32_t f, uint32_t, const uint8_t*) {
            g_calls->tables.push_back(f);
            return true;
        };
        // Read here once per test, so a derived fixture has to choose g_classify before it calls
        // this SetUp.
        c.classify = g_classify;
        // Nothing advances by itself: work happens when a test calls FcArchiveStep through Drain,
        // which keeps the moment before the first step observable.
        c.noTimer = true;
        FcArchiveSetCalls(&c);
        FcDepInit();
        FcArchiveStart(Store());
    }
    void TearDown() override {
        // Shutdown may still write data in hand to the store. The model is a member of the fixture
        // and outlives TearDown, so those writes are valid.
        FcArchiveShutdown();
        FcDepShutdown();
        FcArchiveSetCalls(nullptr);
    }
    // Stands for the program ending and starting again: the model keeps its streams, while the
    // fill's tasks are gone and have to be checked anew.
    void Restart() {
        FcArchiveShutdown();
        FcArchiveStart(Store());
    }
    // Returns 1 if the wanted version is stored and 0 if it has to be fetched. In the second case
    // have gets the id of an older version usable as delta base, or 0, and held tells whether data
    // is already in hand.
    uint32_t Check(uint32_t fileId, uint32_t baseId, uint32_t* have, uint32_t* held,
                   uint32_t priority = 1) {
        return FcArchiveCheck(priority, fileId, baseId, have, held);
    }
    // Builds a table of four zero bytes followed by the records, each a run of little-endian words
    // closed by a zero word. {kNew, kBase} becomes 01 30 00 00, 01 20 00 00, 00 00 00 00, so the
    // two records of the outdated test make 4 + 12 + 12 = 28 bytes.
    void LoadTable(const std::vector<std::vector<uint32_t>>& recs) {
        Bytes t(4, 0);
        for (const auto& r : recs) {
            for (uint32_t w : r)
                for (int i = 0; i < 4; ++i) t.push_back(uint8_t(w >> (8 * i)));
            t.insert(t.end(), 4, 0);
        }
        ASSERT_EQ(FcDepLoad(uint32_t(t.size()), t.data()), 0u);
    }
    // Runs the timer walk until it has nothing to do.
    void Drain() {
        // The step answers 0xFFFFFFFF when it is idle. The cap of 100 steps lets a walk that never
        // becomes idle fail in the test's expectations instead of hanging the run.
        for (int i = 0; i < 100 && FcArchiveStep() != 0xFFFFFFFFu; ++i) {
        }
    }

    Model model;
    Calls calls;
};

// Pins the helper to a value computed elsewhere. Other tests use it to make the checksums they
// deliver, so an error in it would otherwise show up as a failure of the fill.
TEST_F(FcArchiveTest, ChecksumCoversPlainBytesAndFileId) {
    // Independent value: Python zlib.crc32(b"hello, archive fill" + (0x3001).to_bytes(4,
    // "little")).
    EXPECT_EQ(Checksum(Text("hello, archive fill"), 0x3001), 0xAF1443E8u);
}

TEST_F(FcArchiveTest, CurrentFileNeedsNoTask) {
    // The group's highest id equals the wanted file id, which is what makes the file current.
    model.Put({kBase, kNew}, 0, Version(1));
    uint32_t have = 9, held = 9;
    EXPECT_EQ(Check(kNew, kBase, &have, &held), 1u);
    EXPECT_EQ(FcArchiveTaskCount(), 0u);
}

TEST_F(FcArchiveTest, AbsentFileArrivesWholeAndIsWritten) {
    // Both start at 9, so the zeros expected below show that the check really wrote them.
    uint32_t have = 9, held = 9;
    ASSERT_EQ(Check(kNew, kBase, &have, &held), 0u);
    EXPECT_EQ(have, 0u);
    EXPECT_EQ(held, 0u);
    Bytes plain = Version(1), packed = Pack(plain);
    // Makes sure that the delivery is truly compressed; with equal sizes the test would not
    // exercise decompression.
    ASSERT_LT(packed.size(), plain.size());
    FcArchiveDeliver(kNew, 0, Checksum(plain, kNew), uint32_t(plain.size()),
                     uint32_t(packed.size()), Owned(packed));
    EXPECT_EQ(Check(kNew, kBase, &have, &held), 0u);
    EXPECT_EQ(held, 1u);  // in hand, not yet written
    Drain();
    EXPECT_EQ(calls.finished, 1);
    EXPECT_EQ(model.Get(kNew)->streams[0], plain);
    // Only kNew was delivered, so the base id in this range was linked to the file by the fill.
    EXPECT_EQ(model.Range(kNew), std::make_pair(kBase, kNew));
    EXPECT_EQ(Check(kNew, kBase, &have, &held), 1u);
    EXPECT_TRUE(calls.whole.empty());
}

TEST_F(FcArchiveTest, OutdatedFileBecomesDeltaBaseAndGoesAfterTheWrite) {
    Bytes oldPlain = Version(1);
    model.Put({kBase, kOld}, 0, oldPlain);
    model.Put({0x1500}, 0, Text("low ids are never outdated"));
    // The table names kNew as the version for kBase, but the model holds kOld, so that file is
    // outdated. The second record does the same for 0x1500, whose file must nevertheless keep its
    // name.
    LoadTable({{kNew, kBase}, {0x1600, 0x1500}});
    FcArchiveMarkOutdated();
    // Only the twins name the old version now.
    EXPECT_EQ(model.Get(kBase), nullptr);
    EXPECT_EQ(model.Range(kOld | FCARC_TWIN),
              std::make_pair(kBase | FCARC_TWIN, kOld | FCARC_TWIN));
    EXPECT_NE(model.Get(0x1500), nullptr);

    uint32_t have = 0, held = 9;
    ASSERT_EQ(Check(kNew, kBase, &have, &held), 0u);
    // The check reports the plain old id although the file is now stored under its twin; the
    // FCARC_TWIN bit stays inside the archive.
    EXPECT_EQ(have, kOld);
    Bytes plain = Version(2), packed = Pack(plain, &oldPlain);
    Bytes alone = Pack(plain);
    EXPECT_LT(packed.size(), alone.size());  // the dictionary was used
    // Passing kOld as second argument says that the data is a delta, so decompression needs the
    // twin's stream 0 as dictionary. The twins may go only after the new file is written.
    FcArchiveDeliver(kNew, kOld, Checksum(plain, kNew), uint32_t(plain.size()),
                     uint32_t(packed.size()), Owned(packed));
    Drain();
    EXPECT_EQ(model.Get(kNew)->streams[0], plain);
    EXPECT_EQ(model.Range(kNew), std::make_pair(kBase, kNew));
    EXPECT_EQ(model.Get(kOld | FCARC_TWIN), nullptr);
    EXPECT_EQ(model.Get(kBase | FCARC_TWIN), nullptr);
    EXPECT_TRUE(calls.whole.empty());
}

TEST_F(FcArchiveTest, StrayIdsOfAGroupAreRepaired) {
    // An id below the base id and one above the wanted file id share the
    // stored file: both go; the plain old id becomes the delta base.
    model.Put({0x2000, kBase, kOld, 0x3005}, 0, Version(1));
    // Wanted is 0x3001 with base 0x2001. 0x2000 lies below the base and 0x3005 above the wanted
    // id; without them the highest id is 0x3000, which is older than wanted. The check does this
    // repair itself, without a call to FcArchiveMarkOutdated.
    uint32_t have = 0, held = 0;
    ASSERT_EQ(Check(kNew, kBase, &have, &held), 0u);
    EXPECT_EQ(have, kOld);
    EXPECT_EQ(model.Get(0x2000), nullptr);
    EXPECT_EQ(model.Get(0x3005), nullptr);
    EXPECT_EQ(model.Range(kOld | FCARC_TWIN),
              std::make_pair(kBase | FCARC_TWIN, kOld | FCARC_TWIN));
}

TEST_F(FcArchiveTest, BadChecksumAsksForTheWholeFile) {
    uint32_t have, held;
    ASSERT_EQ(Check(kNew, kBase, &have, &held), 0u);
    Bytes plain = Version(1), packed = Pack(plain);
    // The first value has one bit flipped, the second is right for the same bytes under the next
    // file id. Both deliveries decompress well, so it is the checksum alone that rejects them.
    for (uint32_t crc : {Checksum(plain, kNew) ^ 1, Checksum(plain, kNew + 1)}) {
        FcArchiveDeliver(kNew, 0, crc, uint32_t(plain.size()), uint32_t(packed.size()),
                         Owned(packed));
        Drain();
    }
    // A compressed size above the plain size fails without decompressing.
    FcArchiveDeliver(kNew, 0, 0, 4, 8, Owned(Bytes(8, 1)));
    Drain();
    // One request for each of the three bad deliveries. A single check is enough for all of them,
    // because the task stays open and waits for the whole file.
    ASSERT_EQ(calls.whole.size(), 3u);
    EXPECT_EQ(calls.whole[0], std::make_pair(kNew, kBase));
    EXPECT_EQ(model.Get(kNew), nullptr);
    // Damaged data leads to a new request but leaves the server connection alone, unlike the
    // server map tested further down.
    EXPECT_EQ(calls.drops, 0);
    // The whole file then arrives and is written.
    FcArchiveDeliver(kNew, 0, Checksum(plain, kNew), uint32_t(plain.size()),
                     uint32_t(packed.size()), Owned(packed));
    Drain();
    EXPECT_EQ(model.Get(kNew)->streams[0], plain);
}

TEST_F(FcArchiveTest, BelowThresholdDataIsSavedAndResumedAfterRestart) {
    FcArchiveSetThreshold(2, false);
    uint32_t have, held;
    // Priority 0 lies below the threshold of 2, so the delivered data is put aside in its saved
    // form instead of being written.
    ASSERT_EQ(Check(kNew, kBase, &have, &held, 0), 0u);
    Bytes plain = Version(3), packed = Pack(plain);
    uint32_t crc = Checksum(plain, kNew);
    FcArchiveDeliver(kNew, 0, crc, uint32_t(plain.size()), uint32_t(packed.size()), Owned(packed));
    // Saved at once: data, zero fill to 4, checksum, plain size, compressed size.
    ASSERT_NE(model.Get(kNew), nullptr);
    Bytes saved = model.Get(kNew)->streams[FCARC_SAVED_STREAM];
    // The outer remainder handles sizes that are already a multiple of 4: 10 bytes need (4 - 2) %
    // 4 = 2 zeros, 8 bytes need (4 - 0) % 4 = 0 and not 4.
    size_t fill = (4 - packed.size() % 4) % 4;
    ASSERT_EQ(saved.size(), packed.size() + fill + 12);
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + long(packed.size())), packed);
    for (size_t i = 0; i < fill; ++i) EXPECT_EQ(saved[packed.size() + i], 0);
    // Reads a little-endian word byte by byte, so neither alignment nor the machine's byte order
    // matters. The trailer is found from the end, because the length of the data before it varies.
    auto word = [&](size_t at) {
        return uint32_t(saved[at]) | uint32_t(saved[at + 1]) << 8 | uint32_t(saved[at + 2]) << 16 |
               uint32_t(saved[at + 3]) << 24;
    };
    EXPECT_EQ(word(saved.size() - 12), crc);
    EXPECT_EQ(word(saved.size() - 8), plain.size());
    EXPECT_EQ(word(saved.size() - 4), packed.size());
    Drain();
    // The walk must leave the file alone while its priority is below the threshold, so there is
    // still no stream 0.
    EXPECT_EQ(model.Get(kNew)->streams.count(0), 0u);

    // The next run finds the saved data, reports it in hand and finishes it
    // without the server.
    Restart();
    // The threshold isn't set again after the restart, and the same priority 0 is now finished by
    // the walk.
    ASSERT_EQ(Check(kNew, kBase, &have, &held, 0), 0u);
    EXPECT_EQ(held, 1u);
    Drain();
    EXPECT_EQ(model.Get(kNew)->streams[0], plain);
    // Once stream 0 is written the saved copy has to go, or a later run would find data for a file
    // that is already complete.
    EXPECT_EQ(model.Get(kNew)->streams.count(FCARC_SAVED_STREAM), 0u);
    EXPECT_EQ(model.Range(kNew), std::make_pair(kBase, kNew));
    EXPECT_TRUE(calls.whole.empty());
}

TEST_F(FcArchiveTest, ShutdownSavesDataInHand) {
    uint32_t have, held;
    ASSERT_EQ(Check(kNew, kBase, &have, &held), 0u);
    Bytes plain = Version(4), packed = Pack(plain);
    FcArchiveDeliver(kNew, 0, Checksum(plain, kNew), uint32_t(plain.size()),
                     uint32_t(packed.size()), Owned(packed));
    Restart();  // nothing ran: the data goes to stream 255
    ASSERT_NE(model.Get(kNew), nullptr);
    EXPECT_EQ(model.Get(kNew)->streams.count(FCARC_SAVED_STREAM), 1u);
    ASSERT_EQ(Check(kNew, kBase, &have, &held), 0u);
    EXPECT_EQ(held, 1u);
    Drain();
    EXPECT_EQ(model.Get(kNew)->streams[0], plain);
}

// Each case is a stream 255 that can't be resumed. The fill must delete it and ask for the file,
// or the same bad data would be found again on each run.
TEST_F(FcArchiveTest, UnusableSavedDataIsDeletedAndFetchedWhole) {
    struct Case {
        const char* what;
        Bytes saved;
    };
    // Builds the 12 bytes that end a saved stream, in the order checksum, plain size, compressed
    // size.
    auto trailer = [](uint32_t crc, uint32_t plain, uint32_t packed) {
        Bytes b;
        for (uint32_t w : {crc, plain, packed})
            for (int i = 0; i < 4; ++i) b.push_back(uint8_t(w >> (8 * i)));
        return b;
    };
    Bytes longer = Bytes(8, 7);
    Bytes t1 = trailer(0, 100, 9);  // names 9 bytes, 8 are there
    longer.insert(longer.end(), t1.begin(), t1.end());
    const std::vector<Case> cases = {
        {"length beyond the data", longer},
        {"zero length", trailer(0, 0, 0)},
        {"shorter than its trailer", Bytes(11, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigned in place, so g_calls keeps pointing to the same object and each case counts
        // from zero.
        calls = Calls{};
        model.Put({kNew}, FCARC_SAVED_STREAM, c.saved);
        uint32_t have, held;
        ASSERT_EQ(Check(kNew, kBase, &have, &held), 0u);
        // The check reports the data as held because the stream exists; its content is judged
        // later, in the walk.
        EXPECT_EQ(held, 1u);
        Drain();
        EXPECT_EQ(model.Get(kNew), nullptr);
        ASSERT_EQ(calls.whole.size(), 1u);
        EXPECT_EQ(calls.whole[0], std::make_pair(kNew, kBase));
        // Drops the task that still waits for the whole file, so the next case begins with a new
        // check.
        Restart();
    }
}

TEST_F(FcArchiveTest, ServerMapIsABadFileNotAStop) {
    uint32_t have, held;
    ASSERT_EQ(Check(kNew, kBase, &have, &held), 0u);
    for (uint8_t type : {1, 6}) {
        // The checksum is right and the sizes are equal, so the bytes pass as uncompressed data.
        // It is the content, a riff of type 1 or 6, that makes the fill refuse the file, ask for
        // it again and drop the server.
        Bytes plain = {'f', 'f', 'v', 'h', type, 1, 0, 0, 0, 4, 0, 0, 0, 1, 2, 3, 4};
        FcArchiveDeliver(kNew, 0, Checksum(plain, kNew), uint32_t(plain.size()),
                         uint32_t(plain.size()), Owned(plain));
        Drain();
    }
    EXPECT_EQ(calls.whole.size(), 2u);
    EXPECT_EQ(calls.drops, 2);
    EXPECT_EQ(model.Get(kNew), nullptr);
}

TEST_F(FcArchiveTest, DependencyTableIsLoadedAfterItsWrite) {
    // The same layout that LoadTable builds, with one record: four zero bytes, then the words
    // 0x3001, 0x2001 and 0.
    Bytes table = {0, 0, 0, 0, 1, 0x30, 0, 0, 1, 0x20, 0, 0, 0, 0, 0, 0};
    uint32_t have, held;
    ASSERT_EQ(Check(0x5001, 4097, &have, &held), 0u);
    FcArchiveDeliver(0x5001, 0, Checksum(table, 0x5001), uint32_t(table.size()),
                     uint32_t(table.size()), Owned(table));
    Drain();
    // The callback gets the file id 0x5001, and exactly once. Base id 4097 is the one this table
    // is checked under.
    EXPECT_EQ(calls.tables, std::vector<uint32_t>{0x5001});
    EXPECT_EQ(model.Range(4097), std::make_pair(4097u, 0x5001u));
}

TEST_F(FcArchiveTest, SecondDeliveryIsDropped) {
    uint32_t have, held;
    ASSERT_EQ(Check(kNew, kBase, &have, &held), 0u);
    Bytes plain = Version(5), packed = Pack(plain);
    // Both deliveries come before the first step, so the second meets a task that already has its
    // data. One written file and no task left show that it changed nothing.
    for (int i = 0; i < 2; ++i)
        FcArchiveDeliver(kNew, 0, Checksum(plain, kNew), uint32_t(plain.size()),
                         uint32_t(packed.size()), Owned(packed));
    // A delivery for a file nobody checked is dropped too.
    FcArchiveDeliver(0x7777, 0, 0, 4, 4, Owned(Bytes(4, 0)));
    Drain();
    EXPECT_EQ(model.Get(kNew)->streams[0], plain);
    EXPECT_EQ(FcArchiveTaskCount(), 0u);
}

// ---- The owning event context

// Plain data that begins with "CTX" must be finished in the event context.
uint32_t pClassifyByTag(uint32_t size, const uint8_t* data) {
    // The size is tested first, so memcmp never reads past data shorter than the tag.
    return size >= 3 && memcmp(data, "CTX", 3) == 0 ? uint32_t(DNBLOAT_IN_CONTEXT) : 0u;
}

// The hooks do nothing, since the tests advance the scheduler themselves through EvtSchedulerPass.
void pNoPoll(ExePollProc) {}
void pNoExit() {}
const EvtPlatformHooks kEvtHooks{pNoPoll, pNoPoll, pNoExit, nullptr};

EvtContext* g_owner;
std::vector<uint32_t> g_polls;  // FcArchivePoll results in the owner's frames
bool g_pollInFrames;

// Runs in the owner's context, the one place where FcArchivePoll finishes files. The flag lets a
// test first gather waiting files and then choose the passes that work on them.
void pOnFrame(const EvtDispatchInfo*, const void*) {
    if (g_pollInFrames) g_polls.push_back(FcArchivePoll());
}
// Start handler of the owner. Attaching from inside the context makes that context the owner; the
// frame handler then gives it a place to poll from.
void pStartOwner(const EvtDispatchInfo*, const void*) {
    g_owner = EvtGetContext();
    FcArchiveAttachContext();
    EvtAddHandler(EVT_FRAME, pOnFrame, 0);
}

// Adds an event scheduler under manual control, to test files that the walk may not finish itself
// but has to leave to the owning context.
class FcArchiveContextTest : public FcArchiveTest {
protected:
    void SetUp() override {
        // The reset below expects a scheduler that no context uses any more, so a context left by
        // an earlier test stops this one here.
        ASSERT_EQ(EvtSchedulerUsers(), 0u);
        EvtSchedulerReset();
        EvtSetPlatformHooks(&kEvtHooks);
        EvtSetFrameRate(10);  // 100 ms
        // Keeps a classification already chosen by a derived fixture and falls back to the tag
        // otherwise. It must come before the base SetUp, which hands g_classify to the fill.
        if (!g_classify) g_classify = pClassifyByTag;
        g_owner = nullptr;
        g_polls.clear();
        g_pollInFrames = false;
        now = ExeTimeGetMs() + 1000;  // past the context's creation
        FcArchiveTest::SetUp();
    }
    void TearDown() override {
        // The context ends first, while the fill and the model still work, because quitting makes
        // the fill save the files that wait for it.
        Quit();
        FcArchiveTest::TearDown();
        g_classify = nullptr;
        EvtSetFrameRate(0);
        EvtSetPlatformHooks(nullptr);
        EvtSchedulerReset();
    }
    void Pass() {
        EvtSchedulerPass(now, 1);
        // One second is more than the 100 ms frame time, so a frame is due in each pass; three
        // passes with polling on give three entries in g_polls.
        now += 1000;
    }
    void Quit() {
        // Makes a second call harmless: a test may quit by itself and TearDown quits again.
        if (EvtSchedulerUsers() == 0) return;
        EvtRequestQuit();
        for (int i = 0; i < 50 && EvtSchedulerUsers() != 0; ++i) Pass();
    }
    // A checked, delivered file of the given plain bytes (compressed).
    void Receive(uint32_t fileId, uint32_t baseId, const Bytes& plain, uint32_t priority) {
        uint32_t have, held;
        ASSERT_EQ(FcArchiveCheck(priority, fileId, baseId, &have, &held), 0u);
        Bytes packed = Pack(plain);
        FcArchiveDeliver(fileId, 0, Checksum(plain, fileId), uint32_t(plain.size()),
                         uint32_t(packed.size()), Owned(packed));
    }
    static Bytes Tagged(int v) {
        Bytes b = Text("CTX");
        Bytes body = Version(v);
        b.insert(b.end(), body.begin(), body.end());
        return b;
    }
    // The plain data of a saved stream 255 that holds plain data (compressed
    // size 0): data, zero fill to 4, checksum, plain size, compressed size.
    Bytes Saved(uint32_t fileId) {
        // Checks the whole saved form and returns empty bytes on any mismatch. The tests compare
        // with data that isn't empty, so a malformed stream fails there.
        Model::Stored* f = model.Get(fileId);
        if (!f || !f->streams.count(FCARC_SAVED_STREAM)) return {};
        const Bytes& s = f->streams[FCARC_SAVED_STREAM];
        if (s.size() < 12) return {};
        auto word = [&](size_t at) {
            return uint32_t(s[at]) | uint32_t(s[at + 1]) << 8 | uint32_t(s[at + 2]) << 16 |
                   uint32_t(s[at + 3]) << 24;
        };
        uint32_t plain = word(s.size() - 8);
        // Rounds the plain size up to 4 and adds the trailer: 10 bytes take 12 + 12 = 24. The
        // compressed size must be 0, which marks the data as already decompressed.
        if (word(s.size() - 4) != 0 || (plain + 3) / 4 * 4 + 12 != s.size()) return {};
        Bytes out(s.begin(), s.begin() + long(plain));
        if (word(s.size() - 12) != Checksum(out, fileId)) return {};
        return out;
    }
    bool Written(uint32_t fileId, const Bytes& plain) {
        Model::Stored* f = model.Get(fileId);
        return f && f->streams.count(0) && f->streams[0] == plain;
    }

    uint32_t now = 0;
};

TEST_F(FcArchiveContextTest, QuitSavesTheFilesWaitingForTheContextForTheNextRun) {
    ASSERT_EQ(EvtStartContext(pStartOwner, 0, nullptr), 1u);
    Pass();
    ASSERT_NE(g_owner, nullptr);
    struct File {
        uint32_t fileId, baseId, priority;
        Bytes plain;
    } files[] = {{0x3001, 0x2001, 1, Tagged(1)},
                 {0x3102, 0x2102, 2, Tagged(2)},
                 {0x3203, 0x2203, 0, Tagged(3)},
                 {0x3304, 0x2304, 1, Version(4)}};
    // Priorities differ on purpose: the three tagged files must be kept and saved whatever their
    // priority.
    for (const File& f : files) Receive(f.fileId, f.baseId, f.plain, f.priority);
    Drain();
    // The timer walk writes the plain kind and moves the others to the context.
    EXPECT_TRUE(Written(0x3304, files[3].plain));
    EXPECT_EQ(FcArchiveTaskCount(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(model.Get(files[i].fileId), nullptr) << i;
    // Outside the owning context a poll does nothing.
    EXPECT_EQ(FcArchivePoll(), 0u);
    EXPECT_EQ(FcArchiveTaskCount(), 3u);

    // The quit finishes each waiting task in its saved form (plain data, no
    // compressed size), so nothing received is lost with the context.
    Quit();
    EXPECT_EQ(FcArchiveTaskCount(), 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Saved(files[i].fileId), files[i].plain) << i;
        EXPECT_EQ(model.Get(files[i].fileId)->streams.count(0), 0u) << i;
    }
    // Three saved files and the written one: for this callback a file put into its saved form
    // counts as finished too.
    EXPECT_EQ(calls.finished, 4);
    EXPECT_TRUE(calls.whole.empty());

    // After the quit there is no owning context: such a file is saved at once
    // instead of waiting in the queue.
    EXPECT_EQ(FcArchivePoll(), 0u);
    Receive(0x3405, 0x2405, Tagged(5), 1);
    Drain();
    EXPECT_EQ(FcArchiveTaskCount(), 0u);
    EXPECT_EQ(Saved(0x3405), Tagged(5));

    // The next run's owning context writes them all from the saved data.
    Restart();
    EvtSchedulerReset();
    EvtSetFrameRate(10);
    ASSERT_EQ(EvtStartContext(pStartOwner, 0, nullptr), 1u);
    Pass();
    // 0x3304 was written in the first run, and a check for it would return 1. The file saved after
    // the quit takes its place, so all four entries now have saved data.
    files[3] = {0x3405, 0x2405, 1, Tagged(5)};
    for (const File& f : files) {
        uint32_t have, held;
        ASSERT_EQ(FcArchiveCheck(f.priority, f.fileId, f.baseId, &have, &held), 0u);
        EXPECT_EQ(held, 1u) << std::hex << f.fileId;
    }
    Drain();
    g_pollInFrames = true;
    // Four files at one per poll need four frames; the fifth finds nothing to do.
    for (int i = 0; i < 5; ++i) Pass();
    EXPECT_EQ(FcArchiveTaskCount(), 0u);
    for (const File& f : files) {
        EXPECT_TRUE(Written(f.fileId, f.plain)) << std::hex << f.fileId;
        EXPECT_EQ(model.Range(f.fileId), std::make_pair(f.baseId, f.fileId));
        EXPECT_EQ(model.Get(f.fileId)->streams.count(FCARC_SAVED_STREAM), 0u);
    }
}

TEST_F(FcArchiveContextTest, OwnerFramesFinishOneFilePerPoll) {
    ASSERT_EQ(EvtStartContext(pStartOwner, 0, nullptr), 1u);
    Pass();
    Receive(0x3001, 0x2001, Tagged(1), 1);
    Receive(0x3102, 0x2102, Tagged(2), 2);
    Drain();
    ASSERT_EQ(FcArchiveTaskCount(), 2u);
    // Switched on only after both files wait, so the first entry of g_polls already belongs to a
    // poll with work.
    g_pollInFrames = true;
    for (int i = 0; i < 3; ++i) Pass();
    g_pollInFrames = false;
    // One file per poll, then nothing left.
    EXPECT_EQ(g_polls, (std::vector<uint32_t>{1, 1, 0}));
    EXPECT_TRUE(Written(0x3001, Tagged(1)));
    EXPECT_TRUE(Written(0x3102, Tagged(2)));
    EXPECT_EQ(calls.finished, 2);
}

TEST_F(FcArchiveContextTest, WithoutAnOwnerTheFileIsSavedAndAPollDoesNothing) {
    Receive(0x3001, 0x2001, Tagged(1), 1);
    Drain();
    EXPECT_EQ(FcArchiveTaskCount(), 0u);
    EXPECT_EQ(Saved(0x3001), Tagged(1));
    EXPECT_EQ(model.Get(0x3001)->streams.count(0), 0u);
    EXPECT_EQ(FcArchivePoll(), 0u);
    // Saving counts as the end of the task even though no stream 0 was written.
    EXPECT_EQ(calls.finished, 1);
}

// Models: the dispatch's own classification sends them to the event
// context, where the program's model expander gets the file; a failed
// expansion fetches the file again, and the packed data is what stream 0 keeps.
struct ModelCall {
    uint32_t fileId;
    Bytes data;
};
// The expander callback can't capture either, so its calls and the result it should give are
// globals, reset in SetUp. The bytes are copied because a test looks at them long after the call.
std::vector<ModelCall> g_modelCalls;
uint32_t g_modelResult;

class FcArchiveModelTest : public FcArchiveContextTest {
protected:
    void SetUp() override {
        // Set before the base SetUp, which would otherwise choose the tag classification.
        g_classify = DnBloatClassify;
        g_modelCalls.clear();
        g_modelResult = 1;
        DnServices s{};
        s.modelBloat = [](uint32_t id, uint32_t size, const uint8_t* data, const uint32_t*) {
            g_modelCalls.push_back({id, Bytes(data, data + size)});
            return g_modelResult;
        };
        DnSetServices(&s);
        FcArchiveContextTest::SetUp();
    }
    void TearDown() override {
        // The services stay in place until the context has quit and the fill is shut down, since
        // both can still handle files.
        FcArchiveContextTest::TearDown();
        DnSetServices(nullptr);
    }
    // A packed model riff of the type with one chunk.
    static Bytes ModelFile(uint8_t type, uint8_t seed) {
        Bytes b = {'f', 'f', 'v', 'h', type, 0xB8, 0x0B, 0, 0, 4, 0, 0, 0, seed, 2, 3, 4};
        // The text makes the file long enough to compress well, and the seed makes files of the
        // same type differ.
        Bytes body = Version(seed);
        b.insert(b.end(), body.begin(), body.end());
        return b;
    }
};

TEST_F(FcArchiveModelTest, ModelsExpandInTheContextAndAFailureFetchesAgain) {
    ASSERT_EQ(EvtStartContext(pStartOwner, 0, nullptr), 1u);
    Pass();
    const Bytes a = ModelFile(2, 1), b = ModelFile(5, 2);
    // Received in order of rising priority, so the order of the expander's calls below can come
    // only from the priority.
    Receive(0x3001, 0x2001, a, 1);
    Receive(0x3102, 0x2102, b, 2);
    Drain();
    // Nothing is expanded on the timer: both wait for the context.
    EXPECT_TRUE(g_modelCalls.empty());
    ASSERT_EQ(FcArchiveTaskCount(), 2u);
    g_pollInFrames = true;
    for (int i = 0; i < 3; ++i) Pass();
    ASSERT_EQ(g_modelCalls.size(), 2u);
    EXPECT_EQ(g_modelCalls[0].fileId, 0x3102u);  // the higher priority first
    EXPECT_EQ(g_modelCalls[0].data, b);
    EXPECT_EQ(g_modelCalls[1].fileId, 0x3001u);
    EXPECT_EQ(g_modelCalls[1].data, a);
    // The expander got the data, yet stream 0 holds the bytes as received and not an expanded
    // form.
    EXPECT_TRUE(Written(0x3001, a));
    EXPECT_TRUE(Written(0x3102, b));

    // The expander fails: nothing is written and the file is asked for again.
    g_modelResult = 0;
    // Cleared so that the comparison at the end sees just the request caused by the failure.
    calls.whole.clear();
    Receive(0x3203, 0x2203, ModelFile(2, 3), 1);
    Drain();
    for (int i = 0; i < 3; ++i) Pass();
    g_pollInFrames = false;
    ASSERT_EQ(g_modelCalls.size(), 3u);
    EXPECT_EQ(g_modelCalls[2].fileId, 0x3203u);
    EXPECT_FALSE(Written(0x3203, ModelFile(2, 3)));
    EXPECT_EQ(calls.whole, (std::vector<std::pair<uint32_t, uint32_t>>{{0x3203, 0x2203}}));
}

// Without a model expander in the table the model is stored as it arrived.
TEST_F(FcArchiveModelTest, WithoutAnExpanderTheModelIsStoredPacked) {
    // Replaces the table installed by SetUp before any file arrives. The classification is
    // unchanged, so the file still takes the way through the context.
    DnSetServices(nullptr);
    ASSERT_EQ(EvtStartContext(pStartOwner, 0, nullptr), 1u);
    Pass();
    const Bytes a = ModelFile(2, 4);
    Receive(0x3001, 0x2001, a, 1);
    Drain();
    g_pollInFrames = true;
    for (int i = 0; i < 2; ++i) Pass();
    g_pollInFrames = false;
    EXPECT_TRUE(g_modelCalls.empty());
    EXPECT_TRUE(Written(0x3001, a));
}

// Maps: sent to the event context like models, where the program's map
// expander gets the file; a failed expansion fetches it again.
std::vector<ModelCall> g_mapCalls;
uint32_t g_mapResult;

class FcArchiveMapTest : public FcArchiveContextTest {
protected:
    void SetUp() override {
        g_classify = DnBloatClassify;
        g_mapCalls.clear();
        g_mapResult = 1;
        DnServices s{};
        s.mapBloat = [](uint32_t id, uint32_t size, const uint8_t* data) {
            g_mapCalls.push_back({id, Bytes(data, data + size)});
            return g_mapResult;
        };
        DnSetServices(&s);
        FcArchiveContextTest::SetUp();
    }
    void TearDown() override {
        FcArchiveContextTest::TearDown();
        DnSetServices(nullptr);
    }
    // A packed client map riff (type 3) with one chunk.
    static Bytes MapFile(uint8_t seed) {
        Bytes b = {'f', 'f', 'v', 'h', 3, 0, 0, 0, 0x10, 4, 0, 0, 0, seed, 2, 3, 4};
        Bytes body = Version(seed);
        b.insert(b.end(), body.begin(), body.end());
        return b;
    }
};

// The same path as for models: the file waits in the queue, a poll in the owner's frame expands
// it, and the result decides between the write and a new request.
TEST_F(FcArchiveMapTest, MapsExpandInTheContextAndAFailureFetchesAgain) {
    ASSERT_EQ(EvtStartContext(pStartOwner, 0, nullptr), 1u);
    Pass();
    const Bytes a = MapFile(1);
    Receive(0x3001, 0x2001, a, 1);
    Drain();
    EXPECT_TRUE(g_mapCalls.empty());  // not on the timer
    g_pollInFrames = true;
    for (int i = 0; i < 3; ++i) Pass();
    ASSERT_EQ(g_mapCalls.size(), 1u);
    EXPECT_EQ(g_mapCalls[0].fileId, 0x3001u);
    EXPECT_EQ(g_mapCalls[0].data, a);
    EXPECT_TRUE(Written(0x3001, a));

    g_mapResult = 0;
    calls.whole.clear();
    Receive(0x3203, 0x2203, MapFile(3), 1);
    Drain();
    for (int i = 0; i < 3; ++i) Pass();
    g_pollInFrames = false;
    ASSERT_EQ(g_mapCalls.size(), 2u);
    // With result 0 the received bytes must not reach stream 0, or the next check would take the
    // file for current.
    EXPECT_FALSE(Written(0x3203, MapFile(3)));
    EXPECT_EQ(calls.whole, (std::vector<std::pair<uint32_t, uint32_t>>{{0x3203, 0x2203}}));
}

// Terrain textures: sent to the event context, where the program's terrain
// texture expander's bloated form replaces the data; a file it leaves alone
// (result 0) is stored as received.
std::vector<Bytes> g_terrainCalls;

class FcArchiveTerrainTextureTest : public FcArchiveContextTest {
protected:
    void SetUp() override {
        g_classify = DnBloatClassify;
        g_terrainCalls.clear();
        DnServices s{};
        s.mapBloatTerrainTexture = [](uint32_t size, const uint8_t* data, Array<uint8_t>* out) {
            g_terrainCalls.emplace_back(data, data + size);
            // Byte 4, the first after the tag, selects the outcome: 1 gives a replacement,
            // anything else leaves the file alone. Both results are written as unsigned, because a
            // lambda's return statements must agree on one type.
            if (data[4] != 1) return 0u;
            for (uint8_t b : {'b', 'l', 'o', 'a', 't'}) out->Append(b);
            return 1u;
        };
        DnSetServices(&s);
        FcArchiveContextTest::SetUp();
    }
    void TearDown() override {
        FcArchiveContextTest::TearDown();
        DnSetServices(nullptr);
    }
};

TEST_F(FcArchiveTerrainTextureTest, ExpandedInTheContextOrStoredAsReceived) {
    ASSERT_EQ(EvtStartContext(pStartOwner, 0, nullptr), 1u);
    Pass();
    // Byte 4 is 1, so the stored form is the expander's output. The delivered checksum covers the
    // bytes received and therefore doesn't match what stream 0 holds in the end.
    const Bytes source = {'H', 'T', 'T', 'X', 1, 2, 3};
    Receive(0x3001, 0x2001, source, 1);
    Drain();
    EXPECT_TRUE(g_terrainCalls.empty());  // not on the timer
    g_pollInFrames = true;
    for (int i = 0; i < 3; ++i) Pass();
    ASSERT_EQ(g_terrainCalls.size(), 1u);
    EXPECT_EQ(g_terrainCalls[0], source);
    EXPECT_TRUE(Written(0x3001, Bytes{'b', 'l', 'o', 'a', 't'}));

    // Byte 4 is 2, so the expander returns 0. For models and maps that result is a failure that
    // fetches the file again; here the received bytes are simply written.
    const Bytes stored = {'H', 'T', 'T', 'X', 2, 2, 3};
    Receive(0x3203, 0x2203, stored, 1);
    Drain();
    for (int i = 0; i < 3; ++i) Pass();
    g_pollInFrames = false;
    ASSERT_EQ(g_terrainCalls.size(), 2u);
    EXPECT_TRUE(Written(0x3203, stored));
}

}  // namespace
