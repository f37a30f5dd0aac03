// Skeleton expansion: the packed skeleton chunk (3001) into the expanded one
// (4001). Key times are decoded from their second differences, rotations
// from three coded angles into quaternions; the sequences of other model
// files with the same bones are merged in (chunk 3005 names them), and
// sound effects are resolved against the final sequence table.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/Log.h"
#include "Base/rtl/Str.h"
#include "Engine/model/MdlDecomp.h"

namespace {

// The first 44 bytes of the expanded header are the packed header copied over. The remaining 44
// hold counts that the packed chunk stores next to each section, and MdlDecompSkeleton fills them
// in after the sections are written.
constexpr uint32_t kPackedHeader = 44;
constexpr uint32_t kExpandedHeader = 88;
// One byte for the source, three u32, two tag bytes and two u32: 1 + 12 + 2 + 8 = 23. The packed
// record is 22 bytes because it has no source byte.
constexpr uint32_t kSequenceSize = 23;
// A sound effect with this animation id is kept even when no sequence matches it; with other ids
// it is dropped.
constexpr uint32_t kSoundAnyId = 0xD3BDF2C9u;
// Keeps positions in a merged table below 0x10000, the value pSounds uses for an effect tied to no
// single sequence.
constexpr uint32_t kMaxSequences = 65535;

struct Sequence {
    // 0 for the model's own sequences, otherwise k + 1 for Combiner::sources[k]. It is written as
    // one byte, which is why Walk limits the number of sources.
    uint32_t source;
    uint32_t animId, start, end;
    // Half-open range in the tag table: 4 and 7 cover tags 4, 5 and 6, and equal values mean no
    // tags.
    uint32_t firstTag, endTag;
    uint32_t word, flags;
    uint32_t order;  // position in the merged list, to keep file order among equals
};

struct Sound {
    // Position in the final sequence table, or 0x10000 when the effect is not tied to one entry.
    // Main sort key of the output.
    uint32_t global;
    uint32_t a, c, d;
    uint16_t e, f, g;
};

// The sections of the packed chunk in their expanded form.
struct Skeleton {
    // The raw pointers in this struct borrow from the packed input, which must stay in place until
    // the output is written. Sections whose form changes or whose length must be walked are copied
    // into arrays instead.
    const uint8_t* header;
    uint32_t modelSignature, visSignature;
    uint32_t boundsCount;
    const uint8_t* bounds;
    uint32_t linkCount = 0;
    Array<uint8_t> links;
    uint32_t boneCount = 0, boneWord = 0;
    Array<uint8_t> bones;
    uint32_t tagCount = 0;
    const uint8_t* tagTicks = nullptr;
    const uint8_t* tagValues = nullptr;
    Array<Sequence> sequences;
    uint32_t boneListCount = 0;
    Array<uint8_t> boneLists;
    // Sound effects in the wide form {a, anim id, u16 index, c, d, e, f, g}.
    uint32_t soundCount = 0, wideSounds = 0, soundTargetCount = 0;
    const uint8_t* sounds = nullptr;
    const uint8_t* soundTargets = nullptr;
    uint32_t list1Count = 0;
    Array<uint8_t> list1;
    uint32_t texAnimCount = 0, texAnimWord = 0;
    Array<uint8_t> texAnims;
    uint32_t listCounts[4] = {};  // lists 3, 4, 5, 6
    Array<uint8_t> lists[4];
    uint32_t pairCount = 0;
    Array<uint8_t> pairs;
    uint32_t visCount = 0;
    Array<uint8_t> vis;
};

// Records {u32; u32 m; m x item} (with lead more bytes before the items),
// stepped over and copied to out when there is one.
bool pList(ByteReader& r, uint32_t count, uint32_t lead, uint32_t item, Array<uint8_t>* out) {
    // Item counts vary per record, so the byte length is only known after stepping over them all.
    // PartialSkeleton passes no output and uses the walk purely as a bounds check.
    const size_t from = r.Pos();
    for (uint32_t i = 0; i < count; ++i) {
        r.U32();
        uint32_t m = r.U32();
        // The product is taken in 64 bits so that a huge m cannot wrap to a small skip.
        if (!r.Ok() || !r.Skip(lead + uint64_t(m) * item)) return false;
    }
    if (out) out->Append(r.Data() + from, uint32_t(r.Pos() - from));
    return true;
}

// A key array of count keys: coded times, then the values (vector keys
// copied, rotation keys decoded to quaternions).
bool pKeys(ByteReader& r, uint32_t count, bool rotation, ByteWriter& w) {
    // The variable-length codes are read through a raw cursor, since their total length is not
    // stored. The reader is moved past them afterwards, and the values start right behind the last
    // code.
    const uint8_t* c = r.Data() + r.Pos();
    const uint8_t* end = r.Data() + r.Size();
    // Both earlier times start at 0, so the first code is the first key time itself. From the
    // third key on, the prediction continues the last step.
    uint32_t p1 = 0, p0 = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t t;
        if (!ExpandUnsignedDeltaDeltaVLEToDword(&c, end, &t, p1, p0)) return false;
        w.U32(t);
        p0 = p1;
        p1 = t;
    }
    if (count) r.Seek(size_t(c - r.Data()));
    if (!rotation) {
        // A vector key takes 16 bytes in the output, 4 for its time and 12 for its value; a
        // rotation key takes 20. PartialSkeleton steps over key arrays with these sizes.
        const uint8_t* values = r.Take(12ull * count);
        if (!values && count) return false;
        w.Bytes(values, 12 * size_t(count));
        return true;
    }
    c = r.Data() + r.Pos();
    // Each angle is coded as a difference from the same angle of the previous key, so the keys can
    // only be decoded in order from the first.
    uint16_t prev[3] = {0, 0, 0};
    float last[4] = {0, 0, 0, 0};
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t word[3];
        for (uint32_t k = 0; k < 3; ++k) {
            if (!ExpandSignedDeltaVLEToWord(&c, end, &word[k], prev[k])) return false;
            prev[k] = word[k];
        }
        float q[4];
        MdlDecompAnglesToQuat(word[0], word[1], word[2], q);
        // q and -q are the same rotation. The first key is given a non-negative fourth component,
        // and each later key the sign that puts it on the same side as its predecessor, so that
        // neighbouring keys do not jump between the two forms.
        float dot =
            i == 0 ? q[3] : q[0] * last[0] + q[1] * last[1] + q[2] * last[2] + q[3] * last[3];
        if (dot < 0.0f)
            for (float& v : q) v = -v;
        for (uint32_t k = 0; k < 4; ++k) {
            w.F32(q[k]);
            // The stored value is the one after the sign change; comparing with the unflipped one
            // would break the chain.
            last[k] = q[k];
        }
    }
    if (count) r.Seek(size_t(c - r.Data()));
    return true;
}

// Bones: {u32 count; u32 word}, then per bone 16 bytes, u16 p, r, s and the keys.
bool pBones(ByteReader& r, Skeleton* s) {
    s->boneCount = r.U32();
    s->boneWord = r.U32();
    if (!r.Ok()) return false;
    // The packed form interleaves each bone's record with its keys, while the expanded form has
    // all 16-byte records first and then, per bone, the three key counts and the keys. Two buffers
    // are filled in one pass and joined at the end.
    Array<uint8_t> keys;
    ByteWriter table(&s->bones), kw(&keys);
    for (uint32_t i = 0; i < s->boneCount; ++i) {
        // 22 bytes are the 16 copied ones plus three u16 counts.
        ByteReader rec = r.Sub(22);
        if (!r.Ok()) return false;
        table.Bytes(rec.Take(16), 16);
        uint32_t p = rec.U16(), rot = rec.U16(), sc = rec.U16();
        kw.U16(p);
        kw.U16(rot);
        kw.U16(sc);
        if (!pKeys(r, p, false, kw) || !pKeys(r, rot, true, kw) || !pKeys(r, sc, false, kw))
            return false;
    }
    s->bones.Append(keys.Data(), keys.Count());
    return true;
}

// Texture animation records: {u32 n; u32 word}, n x {20 bytes; u16 p; u16 s; keys}.
bool pTexAnims(ByteReader& r, Skeleton* s) {
    // Same split as in pBones: the 20-byte records come first, then the counts and keys of each
    // record.
    s->texAnimCount = r.U32();
    s->texAnimWord = r.U32();
    if (!r.Ok()) return false;
    Array<uint8_t> keys;
    ByteWriter table(&s->texAnims), kw(&keys);
    for (uint32_t i = 0; i < s->texAnimCount; ++i) {
        ByteReader rec = r.Sub(24);
        if (!r.Ok()) return false;
        table.Bytes(rec.Take(20), 20);
        uint32_t p = rec.U16(), sc = rec.U16();
        kw.U16(p);
        kw.U16(sc);
        if (!pKeys(r, p, false, kw) || !pKeys(r, sc, false, kw)) return false;
    }
    s->texAnims.Append(keys.Data(), keys.Count());
    return true;
}

// Reads every section of the packed chunk in its packed order.
bool pRead(ByteReader& r, Skeleton* s) {
    // {u32 version, word; u32 flags at 8; model and vis signatures at 12 and
    //  16; bounds and sequence counts at 20 and 24; ...}
    ByteReader h = r.Sub(kPackedHeader);
    // A failed read is noticed through Ok(), so several reads can be followed by one check, as
    // long as it comes before the values are used.
    if (!r.Ok()) return false;
    s->header = h.Data();
    h.Skip(8);
    const uint32_t flags = h.U32();
    s->modelSignature = h.U32();
    s->visSignature = h.U32();
    s->boundsCount = h.U32();
    const uint32_t sequenceCount = h.U32();
    s->bounds = r.Take(16ull * s->boundsCount);
    if (!r.Ok()) return false;
    // Optional sections carry no tag or length of their own. Flag bits say which are present, and
    // the order of these tests is the storage order, so moving one would misread everything after
    // it.
    if (flags & 0x8) {
        s->linkCount = r.U32();
        const uint8_t* p = r.Take(24ull * s->linkCount);
        if (!r.Ok()) return false;
        s->links.Append(p, 24 * s->linkCount);
    }
    if ((flags & 0x10) && !pBones(r, s)) return false;
    if (flags & 0x100) {
        s->tagCount = r.U32();
        if (!r.Ok() || s->tagCount > 0xFFFF) return false;
        s->tagTicks = r.Take(4ull * s->tagCount);
        s->tagValues = r.Take(s->tagCount);
        if (!r.Ok()) return false;
    }
    // A skeleton without sequences is refused, even though other sections may be present.
    if (sequenceCount == 0) return false;
    ByteReader records = r.Sub(22ull * sequenceCount);
    if (!r.Ok()) return false;
    s->sequences.Reserve(sequenceCount);
    for (uint32_t i = 0; i < sequenceCount; ++i) {
        Sequence q{};
        q.animId = records.U32();
        q.start = records.U32();
        q.end = records.U32();
        q.firstTag = records.U8();
        q.endTag = records.U8();
        // The packed record has flags before word; the expanded one has them the other way round.
        // pMerge and the output loop use the expanded order.
        q.flags = records.U32();
        q.word = records.U32();
        s->sequences.Append(q);
    }
    if (flags & 0x4000) {
        s->boneListCount = r.U32();
        if (!r.Ok() || s->boneListCount == 0 || s->boneListCount > 0xFFFF) return false;
        const size_t from = r.Pos();
        // Each {12 bytes; u32 m; m x u32}.
        for (uint32_t i = 0; i < s->boneListCount; ++i) {
            ByteReader head = r.Sub(16);
            head.Skip(12);
            if (!r.Ok() || !r.Skip(4ull * head.U32())) return false;
        }
        s->boneLists.Append(r.Data() + from, uint32_t(r.Pos() - from));
    }
    if (flags & 0x200) {
        uint32_t word = r.U32();
        s->soundTargetCount = r.U32();
        // The low 16 bits are the count and bit 16 selects the wide record. For example, 0x10003
        // means three records of 21 bytes, 63 in all, where 0x3 would mean 60.
        s->soundCount = word & 0xFFFF;
        s->wideSounds = (word & 0x10000) ? 1 : 0;
        s->sounds = r.Take(uint64_t(s->soundCount) * (s->wideSounds ? 21 : 20));
        s->soundTargets = r.Take(12ull * s->soundTargetCount);
        if (!r.Ok()) return false;
    }
    if (flags & 0x40) {
        s->list1Count = r.U32();
        if (!r.Ok() || s->list1Count > 0xFFFF || !pList(r, s->list1Count, 0, 8, &s->list1))
            return false;
    }
    if ((flags & 0x20) && !pTexAnims(r, s)) return false;
    // Lists 4, 5 and 6; their counts are 8-bit fields of the expanded header.
    static const uint32_t kSmallLists[3][3] = {{0x800, 1, 8}, {0x2000, 2, 5}, {0x1000, 3, 20}};
    // Each row is the flag bit, the slot in lists and the item size. The rows follow the packed
    // order; slots 1 to 3 give the order in the expanded chunk.
    for (const auto& l : kSmallLists) {
        if (!(flags & l[0])) continue;
        uint32_t n = r.U32();
        // Counts above 255 are refused because MdlDecompSkeleton stores them in single bytes.
        if (!r.Ok() || n > 255 || !pList(r, n, 0, l[2], &s->lists[l[1]])) return false;
        s->listCounts[l[1]] = n;
    }
    if (flags & 0x8000) {
        s->pairCount = r.U32();
        if (!r.Ok() || s->pairCount > 0xFFFF) return false;
        const uint8_t* words = r.Take(4ull * s->pairCount);
        const uint8_t* a = r.Take(s->pairCount);
        const uint8_t* b = r.Take(s->pairCount);
        if (!r.Ok()) return false;
        ByteWriter w(&s->pairs);
        w.Bytes(words, 4 * size_t(s->pairCount));
        // The two byte columns become interleaved u32 pairs behind the words, so 6 packed bytes
        // per entry grow to 12: three entries take 18 bytes here and 36 in the output.
        for (uint32_t i = 0; i < s->pairCount; ++i) {
            w.U32(a[i]);
            w.U32(b[i]);
        }
    }
    if (flags & 0x80) {
        // The lead of 4 covers the extra u32 between the item count and the items.
        s->visCount = r.U32();
        if (!r.Ok() || !pList(r, s->visCount, 4, 4, &s->vis)) return false;
    }
    // Slot 0 is read last here but written first of the four lists.
    if (flags & 0x400) {
        uint32_t n = r.U32();
        if (!r.Ok() || n > 255 || !pList(r, n, 0, 8, &s->lists[0])) return false;
        s->listCounts[0] = n;
    }
    // Leftover bytes mean that some section was misread, so the chunk is refused.
    return r.AtEnd();
}

// ---- Combining ----------------------------------------------------------------

struct Source {
    // The handles depend on each other: the riff borrows the locked data, and layout points into
    // the locked chunk 4001. All stay held until pMerge has copied what it needs.
    HFile file = nullptr;
    const void* data = nullptr;
    HRiff riff = nullptr;
    MdlSkeletonSource layout;
};

// Collects the other models to merge, depth first. Walk reads one name list and WalkPacked fetches
// the list of a file just added, calling Walk again. Open sources belong to the combiner and are
// released in its destructor.
struct Combiner {
    const Skeleton* own;
    Array<Source> sources;  // sources 1, 2, ...
    Array<FileId> seen;
    MdlSkeletonOut* result;

    ~Combiner() {
        // Released in the reverse order of Open: chunk, riff, file data, file. This also runs when
        // the expansion gives up halfway.
        for (Source& s : sources) {
            RiffUnlockChunk(s.riff, 4001);
            HandleClose(s.riff);
            FileUnlockData(s.file, s.data);
            HandleClose(s.file);
        }
    }

    bool Seen(FileId id) const {
        for (FileId s : seen)
            if (s == id) return true;
        return false;
    }

    // Opens and checks the expanded skeleton of an archive model; logs and
    // returns false when it cannot be combined.
    bool Open(FileId id, Source* s) {
        uint32_t error = 0;
        s->file = FileOpenStream(nullptr, id, MDL_STREAM_BLOATED_MODEL, FILE_FLAG_READ, &error);
        if (!s->file) {
            LogPrintfA(kLogError, "MdlBloat: unable to find anim file 0x%x", id);
            return false;
        }
        uint32_t size = 0;
        s->data = FileLockData(s->file, &size);
        if (!s->data || size == 0) {
            LogPrintfA(kLogError, "MdlBloat: unable to lock file %x", id);
            return false;
        }
        s->riff = RiffOpen(RIFF_FLAG_BORROWED, size, s->data);
        if (!s->riff) {
            LogPrintfA(kLogError, "failed to create riff");
            return false;
        }
        uint32_t chunkSize = 0;
        const uint8_t* chunk = RiffLockChunk(s->riff, 4001, &chunkSize);
        // PartialSkeleton must accept the whole chunk before its counts and pointers are used by
        // pMerge.
        if (!chunk || !PartialSkeleton(chunk, chunk + chunkSize, &s->layout)) {
            if (chunk) RiffUnlockChunk(s->riff, 4001);
            LogPrintfA(kLogError, "MdlBloat: Parse error");
            return false;
        }
        const MdlSkeletonSource& l = s->layout;
        const char* differ = nullptr;
        // Sequences are only meaningful for the same bones, so both signatures and the bone count
        // have to agree with the model being expanded.
        if (l.modelSignature != own->modelSignature)
            differ = "MdlBloat: Model signatures differ";
        else if (l.boneCount != own->boneCount)
            differ = "MdlBloat: Animation counts differ";
        else if (l.visSignature != own->visSignature)
            differ = "MdlBloat: Vis signatures differ";
        if (differ) {
            RiffUnlockChunk(s->riff, 4001);
            LogPrintfA(kLogError, "%s", differ);
            return false;
        }
        return true;
    }

    static void Close(Source* s) {
        // Clears up after a failed Open, which may have stopped at any step. Chunk 4001 is not
        // unlocked here because Open has already done that on its failing paths.
        if (s->riff) HandleClose(s->riff);
        if (s->data) FileUnlockData(s->file, s->data);
        if (s->file) HandleClose(s->file);
        *s = Source{};
    }

    // The names of a chunk 3005 in order, each file followed by the files
    // its own chunk 3005 names. A file already combined (or the model
    // itself) is not taken again, so files that name each other end.
    bool Walk(const uint8_t* data, uint32_t size) {
        ByteReader r(data, size);
        // A list that is too short or does not begin with 1 counts as nothing to combine, not as
        // an error.
        if (r.U32() != 1 || !r.Ok()) return true;
        const uint32_t n = r.U32();
        const uint8_t* cursor = r.Cursor();
        const uint8_t* end = data + size;
        for (uint32_t i = 0; i < n && cursor; ++i) {
            const uint8_t* at = cursor;
            if (!RiffNextString(&cursor, end)) return false;
            // The name as 16-bit text (the chunk need not be aligned).
            ByteReader text(at, size_t(cursor - at));
            Array<char16_t> name;
            while (text.Left() >= 2) name.Append(char16_t(text.U16()));
            const FileId id = FileNameToId(name.Data());
            // A name without an id ends the whole expansion, whereas a file that has an id but
            // cannot be opened or does not fit is only logged and left out.
            if (!id) {
                // A disk path can only be joined to the folder of a model
                // on disk; an archive model has none.
                LogPrintfW(kLogError, u"failed to combine skeleton %s", name.Data());
                return false;
            }
            if (Seen(id)) continue;
            Source s;
            if (!Open(id, &s)) {
                Close(&s);
                LogPrintfA(kLogError, "failed to combine skeleton %#08x", id);
                continue;
            }
            // Recorded before WalkPacked, so that a file naming itself or a file further up finds
            // the entry and the recursion ends.
            seen.Append(id);
            // Ownership of the handles passes to the array here; s must not be closed after this.
            // The position decides priority in pMerge. If the list names A and B and A names D,
            // the numbers are A = 1, D = 2, B = 3, so D wins over B for an animation id both have.
            sources.Append(s);
            ++result->combinedCount;
            result->combinedNames.Append(at, uint32_t(cursor - at));
            // The source number is written as a single byte, so 255 is the highest possible.
            if (sources.Count() > 255) return false;
            if (!WalkPacked(id)) return false;
        }
        return true;
    }

    // The combination list of a combined file's packed stream.
    bool WalkPacked(FileId id) {
        uint32_t error = 0;
        HFile f = FileOpenStream(nullptr, id, MDL_STREAM_PACKED_MODEL, FILE_FLAG_READ, &error);
        // A missing stream, or one without a combination list, just ends this branch. Only a
        // failure inside Walk is passed up.
        if (!f) return true;
        uint32_t size = 0;
        const void* data = FileLockData(f, &size);
        bool ok = true;
        if (HRiff riff = data ? RiffOpen(RIFF_FLAG_BORROWED, size, data) : nullptr) {
            uint32_t n = 0;
            if (const uint8_t* list = RiffLockChunk(riff, MDL_PACKED_COMBINE, &n)) {
                ok = Walk(list, n);
                RiffUnlockChunk(riff, MDL_PACKED_COMBINE);
            }
            HandleClose(riff);
        }
        if (data) FileUnlockData(f, data);
        HandleClose(f);
        return ok;
    }
};

struct Tags {
    Array<uint8_t> ticks, values;
    uint32_t count = 0;
};

// Merges the sequences of every source: per animation id only those of the
// lowest source that has it, sorted by id. Tags are gathered in that order.
bool pMerge(const Skeleton& own, const Combiner& c, Array<Sequence>* out, Tags* tags) {
    Array<Sequence> all;
    // The model's own sequences keep source 0, so for any animation id they have they take
    // precedence over all combined files.
    for (const Sequence& q : own.sequences) all.Append(q);
    for (uint32_t k = 0; k < c.sources.Count(); ++k) {
        const MdlSkeletonSource& l = c.sources[k].layout;
        for (uint32_t i = 0; i < l.sequenceCount; ++i) {
            ByteReader r(l.sequences + kSequenceSize * i, kSequenceSize);
            if (r.U8() != 0) continue;  // combined by that file itself
            Sequence q{};
            // Shifted by one because 0 stands for the model itself.
            q.source = k + 1;
            q.animId = r.U32();
            q.start = r.U32();
            q.end = r.U32();
            q.firstTag = r.U8();
            q.endTag = r.U8();
            q.word = r.U32();
            q.flags = r.U32();
            all.Append(q);
        }
    }
    for (uint32_t i = 0; i < all.Count(); ++i) all[i].order = i;
    // std::sort does not keep equal elements in order, hence the final comparison by order.
    // pSounds needs this order too, as it addresses sequences by their place within an id.
    std::sort(all.begin(), all.end(), [](const Sequence& a, const Sequence& b) {
        if (a.animId != b.animId) return a.animId < b.animId;
        if (a.source != b.source) return a.source < b.source;
        return a.order < b.order;
    });
    // The lowest source of an id comes first in the sorted list.
    Array<uint8_t> keep;
    uint32_t survivors = 0, lowest = 0;
    for (uint32_t i = 0; i < all.Count(); ++i) {
        // Selection is per id, not per sequence. If the model has two sequences of an id and a
        // source has three, the model's two stay and the source's three all go.
        if (i == 0 || all[i].animId != all[i - 1].animId) lowest = all[i].source;
        keep.Append(all[i].source == lowest ? 1 : 0);
        survivors += keep[i];
    }
    uint32_t limit = all.Count();
    if (survivors > kMaxSequences) {
        LogPrintfA(kLogError, "skeleton exceeds maximum sequences after combination");
        limit = kMaxSequences;
    }
    ByteWriter ticks(&tags->ticks);
    for (uint32_t i = 0; i < limit; ++i) {
        if (!keep[i]) continue;
        Sequence q = all[i];
        const uint8_t* srcTicks = own.tagTicks;
        const uint8_t* srcValues = own.tagValues;
        uint32_t srcCount = own.tagCount;
        if (q.source) {
            const MdlSkeletonSource& l = c.sources[q.source - 1].layout;
            srcTicks = l.tagTicks;
            srcValues = l.tagValues;
            srcCount = l.tagCount;
        }
        // For combined sources PartialSkeleton has already tested this; for the model's own
        // records this is the first test before the tags are copied.
        if (q.firstTag > q.endTag || q.endTag > srcCount) return false;
        const uint32_t n = q.endTag - q.firstTag;
        // Tag positions are 8-bit fields of the sequence records.
        if (tags->count + n > 255) return false;
        // Each kept sequence gets its own copy of its tags, even if two shared a range before. The
        // range is then moved to the new table: 10 to 13 becomes 4 to 7 when four tags were
        // gathered earlier.
        ticks.Bytes(srcTicks + 4 * q.firstTag, 4 * n);
        tags->values.Append(srcValues + q.firstTag, n);
        q.firstTag = tags->count;
        q.endTag = tags->count + n;
        tags->count += n;
        out->Append(q);
    }
    return true;
}

// Resolves the sound effects against the final sequence table and writes them.
void pSounds(const Skeleton& s, const Array<Sequence>& seqs, const char16_t* name, ByteWriter& w,
             uint32_t* kept) {
    Array<Sound> list;
    const uint32_t recordSize = s.wideSounds ? 21 : 20;
    for (uint32_t i = 0; i < s.soundCount; ++i) {
        ByteReader r(s.sounds + recordSize * i, recordSize);
        Sound e{};
        e.a = r.U32();
        uint32_t animId = r.U32();
        uint32_t index = s.wideSounds ? r.U16() : r.U8();
        e.c = r.U8();
        e.d = r.U32();
        e.e = r.U16();
        e.f = r.U16();
        e.g = r.U16();
        // The binary search needs seqs ordered by animation id. index then counts within that id's
        // run: with the run starting at 5 and index 2, the effect belongs to entry 7.
        const Sequence* first =
            std::lower_bound(seqs.begin(), seqs.end(), animId,
                             [](const Sequence& q, uint32_t id) { return q.animId < id; });
        // Added in 64 bits, then checked against both the table size and the id, so an index past
        // the end of the run does not land on a neighbouring id.
        uint64_t at = uint64_t(first - seqs.begin()) + index;
        if (at < seqs.Count() && seqs[uint32_t(at)].animId == animId) {
            e.global = uint32_t(at);
        } else if (animId == kSoundAnyId) {
            // Past the largest position in a merged table, so these effects sort behind those tied
            // to a sequence.
            e.global = 0x10000;
            e.a = 0;
        } else {
            // A UTF-16 unit needs at most three bytes in UTF-8, plus one for the terminator.
            char text[3 * FILE_PATH_CHARS + 1];
            if (FileId id = FileNameToId(name))
                StrPrintfA(text, sizeof(text), "%#08x", id);
            else
                StrUtf16ToUtf8(text, name, sizeof(text));
            LogPrintfA(kLogError, "Model (%s): Sound effect missing sequence %u:%u", text, animId,
                       index);
            continue;
        }
        list.Append(e);
    }
    // Grouped by sequence and then by a, compared as signed, so negative values come first.
    // Effects equal in both keep their packed order.
    std::stable_sort(list.begin(), list.end(), [](const Sound& x, const Sound& y) {
        if (x.global != y.global) return x.global < y.global;
        return int32_t(x.a) < int32_t(y.a);
    });
    // All positions are written first as one u32 column, then the 18-byte rest of each effect, 22
    // bytes per effect together.
    for (const Sound& e : list) w.U32(e.global);
    for (const Sound& e : list) {
        w.U32(e.a);
        w.U32(e.c);
        w.U32(e.d);
        w.U16(e.e);
        w.U16(e.f);
        w.U16(e.g);
    }
    w.Bytes(s.soundTargets, 12 * size_t(s.soundTargetCount));
    *kept = list.Count();
}

}  // namespace

// The first byte holds a continue bit (0x80), an add bit (0x40) and the low 6 bits of the
// magnitude; later bytes add 7 bits each. With previous 100 and beforePrevious 70 the prediction
// is 130, so 0x45 gives 135 and 0x05 gives 125. On failure 0 is returned, with out and cursor left
// unchanged.
uint32_t ExpandUnsignedDeltaDeltaVLEToDword(const uint8_t** cursor, const uint8_t* end,
                                            uint32_t* out, uint32_t previous,
                                            uint32_t beforePrevious) {
    const uint8_t* c = *cursor;
    if (c >= end) return 0;
    uint32_t b = *c++;
    const bool add = (b & 0x40) != 0;
    uint32_t magnitude = b & 0x3F;
    for (uint32_t level = 0; level < 4 && (b & 0x80); ++level) {
        if (c >= end) {
            LogPrintfA(kLogError, "ExpandUnsignedDeltaDeltaVLEToDword() parse error lvl(%d)",
                       int(level));
            return 0;
        }
        b = *c++;
        if (level == 3) {
            // 6 + 7 + 7 + 7 bits are already used, so the fifth byte can supply only the top 5 of
            // the 32.
            if (b >= 32) {
                LogPrintfA(kLogError, "ExpandUnsignedDeltaDeltaVLEToDword() parse error lvl(%d)",
                           4);
                return 0;
            }
            magnitude |= b << 27;
            b = 0;
        } else {
            magnitude |= (b & 0x7F) << (6 + 7 * level);
        }
    }
    const uint32_t base = previous + (previous - beforePrevious);
    const uint32_t value = add ? base + magnitude : base - magnitude;
    // Key times may repeat but not run backwards. The comparison also catches a subtraction that
    // wrapped below the previous time.
    if (value < previous) {
        LogPrintfA(kLogError, "ExpandUnsignedDeltaDeltaVLEToDword() decomp error %u %u %u %u",
                   value, previous, beforePrevious, magnitude);
        LogPrintfA(kLogError, "ExpandUnsignedDeltaDeltaVLEToDword() parse error lvl(%d)", 5);
        return 0;
    }
    *out = value;
    *cursor = c;
    return 1;
}

// Same scheme as for the times, but relative to the previous value alone, and here bit 0x40 means
// subtract. 0x41 after 500 gives 499. On failure out and cursor stay unchanged.
uint32_t ExpandSignedDeltaVLEToWord(const uint8_t** cursor, const uint8_t* end, uint16_t* out,
                                    uint16_t previous) {
    const uint8_t* c = *cursor;
    auto fail = [](int level) {
        LogPrintfA(kLogError, "ExpandSignedDeltaVLEToWord() parse error lvl(%d)", level);
        return 0u;
    };
    if (c >= end) return fail(0);
    uint32_t b = *c++;
    const bool subtract = (b & 0x40) != 0;
    uint32_t magnitude = b & 0x3F;
    if (b & 0x80) {
        if (c >= end) return fail(1);
        b = *c++;
        magnitude |= (b & 0x7F) << 6;
        if (b & 0x80) {
            if (c >= end) return fail(2);
            b = *c++;
            // After 6 and 7 bits only 3 remain of a 16-bit magnitude, and nothing may follow the
            // third byte. The sum wraps at 16 bits: 0 minus 1 is 65535, which as an angle is the
            // same direction as 0.
            if (b >= 8) return fail(3);
            magnitude |= b << 13;
        }
    }
    *out = uint16_t(subtract ? previous - magnitude : previous + magnitude);
    *cursor = c;
    return 1;
}

void MdlDecompAnglesToQuat(uint16_t w0, uint16_t w1, uint16_t w2, float quat[4]) {
    // Maps 0 to 65535 onto -pi to pi, so 32768 is very nearly zero. Three words of 32768 therefore
    // give almost exactly the quaternion (0, 0, 0, 1).
    const float a0 = float(w0) * 9.5875264e-5f - 3.1415927f;
    const float a1 = float(w1) * 9.5875264e-5f - 3.1415927f;
    const float a2 = float(w2) * 9.5875264e-5f - 3.1415927f;
    const float c0 = std::cos(a0), s0 = std::sin(a0);
    const float c1 = std::cos(a1), s1 = std::sin(a1);
    const float c2 = std::cos(a2), s2 = std::sin(a2);
    const float ma[3][3] = {{1, 0, 0}, {0, c0, s0}, {0, -s0, c0}};
    const float mb[3][3] = {{c1, 0, -s1}, {0, 1, 0}, {s1, 0, c1}};
    const float mc[3][3] = {{c2, s2, 0}, {-s2, c2, 0}, {0, 0, 1}};
    // The three axis rotations are multiplied in the order first, second, third angle. The order
    // matters, as rotations about different axes do not commute.
    float ab[3][3], m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            ab[i][j] = ma[i][0] * mb[0][j] + ma[i][1] * mb[1][j] + ma[i][2] * mb[2][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = ab[i][0] * mc[0][j] + ab[i][1] * mc[1][j] + ab[i][2] * mc[2][j];
    float x, y, z, w;
    // The trace and diagonal select which component is computed from the square root. Taking a
    // large one keeps the divisor in factor away from zero, where the other components would lose
    // precision.
    const float t = m[0][0] + m[1][1] + m[2][2];
    auto factor = [](float s) { return s != 0.0f ? 0.5f / s : 0.0f; };
    if (t > 0.0f) {
        float s = std::sqrt(t + 1.0f), f = factor(s);
        w = s / 2;
        x = (m[1][2] - m[2][1]) * f;
        y = (m[2][0] - m[0][2]) * f;
        z = (m[0][1] - m[1][0]) * f;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        float s = std::sqrt(m[0][0] - m[1][1] - m[2][2] + 1.0f), f = factor(s);
        x = s / 2;
        w = (m[1][2] - m[2][1]) * f;
        y = (m[1][0] + m[0][1]) * f;
        z = (m[2][0] + m[0][2]) * f;
    } else if (!(m[1][1] > m[2][2])) {
        float s = std::sqrt(m[2][2] - m[1][1] - m[0][0] + 1.0f), f = factor(s);
        z = s / 2;
        w = (m[0][1] - m[1][0]) * f;
        x = (m[2][0] + m[0][2]) * f;
        y = (m[2][1] + m[1][2]) * f;
    } else {
        float s = std::sqrt(m[1][1] - m[0][0] - m[2][2] + 1.0f), f = factor(s);
        y = s / 2;
        w = (m[2][0] - m[0][2]) * f;
        z = (m[2][1] + m[1][2]) * f;
        x = (m[1][0] + m[0][1]) * f;
    }
    quat[0] = x;
    quat[1] = y;
    quat[2] = z;
    quat[3] = w;
}

// Walks a complete expanded chunk, checking every section against its bounds, and records the few
// parts that combining needs. The pointers in out refer to data, which must outlive them. After a
// return of 0, out may be partly filled and must not be used.
uint32_t PartialSkeleton(const uint8_t* data, const uint8_t* end, MdlSkeletonSource* out) {
    *out = MdlSkeletonSource{};
    if (!data || end <= data) return 0;
    ByteReader r(data, size_t(end - data));
    ByteReader h = r.Sub(kExpandedHeader);
    if (!r.Ok()) return 0;
    out->header = h.Data();
    // The counts of the expanded header, in its order.
    h.Skip(12);
    out->modelSignature = h.U32();
    out->visSignature = h.U32();
    const uint32_t boundsCount = h.U32(), sequenceCount = h.U32();
    h.Skip(16);
    out->boneCount = h.U32();
    h.U32();  // bone word
    const uint32_t linkCount = h.U32(), vis = h.U32();
    const uint32_t tagCount = h.U16(), pairCount = h.U16();
    const uint32_t soundCount = h.U32(), soundTargetCount = h.U32(), texAnims = h.U32();
    h.U32();  // texture animation word
    const uint32_t list1Count = h.U16(), boneListCount = h.U16();
    uint32_t lists[4];
    for (uint32_t& n : lists) n = h.U8();
    auto list = [&r](uint32_t count, uint32_t lead, uint32_t item) {
        return pList(r, count, lead, item, nullptr);
    };
    // From here the sections are stepped over in exactly the order in which MdlDecompSkeleton
    // writes them; a change to one side needs the same change to the other.
    if (!r.Skip(16ull * boundsCount) || !r.Skip(24ull * linkCount)) return 0;
    const uint32_t bones = out->boneCount;
    if (!r.Skip(16ull * bones)) return 0;
    for (uint32_t i = 0; i < bones; ++i) {
        // Widened to 64 bits for the size: 16 bytes per vector key and 20 per rotation key, the
        // time included.
        uint64_t p = r.U16(), rot = r.U16(), s = r.U16();
        if (!r.Ok() || !r.Skip((p + s) * 16 + rot * 20)) return 0;
    }
    for (uint32_t i = 0; i < vis; ++i) {
        r.U32();
        uint32_t m = r.U32();
        r.U32();
        if (m > 0xFFFF) LogPrintfA(kLogError, "PartialSkeleton decomp error");
        if (!r.Ok() || m > 0xFFFF || !r.Skip(4ull * m)) return 0;
    }
    out->tagCount = tagCount;
    out->tagTicks = r.Cursor();
    if (!r.Skip(4ull * out->tagCount)) return 0;
    out->tagValues = r.Cursor();
    if (!r.Skip(out->tagCount)) return 0;
    out->sequenceCount = sequenceCount;
    out->sequences = r.Cursor();
    ByteReader records = r.Sub(uint64_t(kSequenceSize) * sequenceCount);
    if (!r.Ok()) return 0;
    for (uint32_t i = 0; i < out->sequenceCount; ++i) {
        // The tag range (bytes 13 and 14) lies within the tag table.
        ByteReader q = records.Sub(kSequenceSize);
        // 13 is the source byte plus three u32. pMerge copies tags by these ranges, so a bad one
        // refuses the whole file.
        q.Skip(13);
        const uint32_t first = q.U8(), endTag = q.U8();
        if (first > endTag || endTag > out->tagCount) return 0;
    }
    for (uint32_t i = 0; i < boneListCount; ++i) {
        ByteReader head = r.Sub(16);
        head.Skip(12);
        if (!r.Ok() || !r.Skip(4ull * head.U32())) return 0;
    }
    if (!r.Skip(22ull * soundCount + 12ull * soundTargetCount)) return 0;
    if (!r.Skip(20ull * texAnims)) return 0;
    for (uint32_t i = 0; i < texAnims; ++i) {
        uint64_t p = r.U16(), s = r.U16();
        if (!r.Ok() || !r.Skip((p + s) * 16)) return 0;
    }
    if (!list(list1Count, 0, 8) || !list(lists[0], 0, 8) || !list(lists[1], 0, 8) ||
        !list(lists[2], 0, 5) || !list(lists[3], 0, 20))
        return 0;
    if (!r.Skip(12ull * pairCount)) return 0;
    // The sections must use up the chunk exactly.
    return r.AtEnd() ? 1 : 0;
}

uint32_t MdlDecompSkeleton(const uint8_t* data, const uint8_t* end, Array<uint8_t>* out,
                           const char16_t* name, HRiff packed, MdlSkeletonOut* result) {
    const size_t size = data && end > data ? size_t(end - data) : 0;
    // A missing or tiny chunk counts as success, with nothing appended to out.
    if (size < 5) return 1;
    ByteReader r(data, size);
    // The animation flags at 28 are reported even when the header is cut short.
    ByteReader flagsAt = r;
    // Works on a copy of the reader, so pRead still starts at the beginning.
    flagsAt.Skip(28);
    const uint32_t animFlags = flagsAt.U32();
    if (flagsAt.Ok()) result->animFlags = animFlags;
    Skeleton s;
    if (!pRead(r, &s)) return 0;

    // Combine the skeletons that chunk 3005 names.
    Combiner c;
    c.own = &s;
    c.result = result;
    // With the model itself marked as seen, a combined file that names it back does not add it as
    // a source.
    if (FileId self = FileNameToId(name)) c.seen.Append(self);
    uint32_t listSize = 0;
    if (const uint8_t* list = RiffLockChunk(packed, MDL_PACKED_COMBINE, &listSize)) {
        bool ok = c.Walk(list, listSize);
        RiffUnlockChunk(packed, MDL_PACKED_COMBINE);
        if (!ok) return 0;
    }
    Array<Sequence> seqs;
    Tags tags;
    // Without sources the sequences and tags pass through in their packed order, and the 255-tag
    // limit of a merge does not apply.
    if (c.sources.Empty()) {
        for (const Sequence& q : s.sequences) seqs.Append(q);
        tags.count = s.tagCount;
        tags.ticks.Append(s.tagTicks, 4 * s.tagCount);
        tags.values.Append(s.tagValues, s.tagCount);
    } else if (!pMerge(s, c, &seqs, &tags)) {
        return 0;
    }

    // out may already hold other data, so the header is found again by offset.
    const uint32_t start = out->Count();
    ByteWriter w(out);
    w.Bytes(s.header, kPackedHeader);
    // Placeholder for the counts, since the number of kept sound effects is not known until
    // pSounds has run.
    w.Zeros(kExpandedHeader - kPackedHeader);
    w.Bytes(s.bounds, 16 * size_t(s.boundsCount));
    w.Bytes(s.links.Data(), s.links.Count());
    w.Bytes(s.bones.Data(), s.bones.Count());
    w.Bytes(s.vis.Data(), s.vis.Count());
    w.Bytes(tags.ticks.Data(), tags.ticks.Count());
    w.Bytes(tags.values.Data(), tags.values.Count());
    for (const Sequence& q : seqs) {
        w.U8(q.source);
        w.U32(q.animId);
        w.U32(q.start);
        w.U32(q.end);
        w.U8(q.firstTag);
        w.U8(q.endTag);
        w.U32(q.word);
        w.U32(q.flags);
    }
    w.Bytes(s.boneLists.Data(), s.boneLists.Count());
    uint32_t kept = 0;
    pSounds(s, seqs, name, w, &kept);
    w.Bytes(s.texAnims.Data(), s.texAnims.Count());
    w.Bytes(s.list1.Data(), s.list1.Count());
    for (const Array<uint8_t>& l : s.lists) w.Bytes(l.Data(), l.Count());
    w.Bytes(s.pairs.Data(), s.pairs.Count());

    // Taken only after the last write, because growing the array may move its storage.
    uint8_t* h = out->Data() + start;
    // Overwrites the packed count at 24, which merging may have changed. Other fields of the first
    // 44 bytes, such as the bounds count at 20, stay as copied.
    ByteStore32(h + 24, seqs.Count());
    ByteStore32(h + 44, s.boneCount);
    ByteStore32(h + 48, s.boneWord);
    ByteStore32(h + 52, s.linkCount);
    ByteStore32(h + 56, s.visCount);
    ByteStore16(h + 60, tags.count);
    ByteStore16(h + 62, s.pairCount);
    ByteStore32(h + 64, kept);
    ByteStore32(h + 68, s.soundTargetCount);
    ByteStore32(h + 72, s.texAnimCount);
    ByteStore32(h + 76, s.texAnimWord);
    ByteStore16(h + 80, s.list1Count);
    ByteStore16(h + 82, s.boneListCount);
    for (uint32_t k = 0; k < 4; ++k) h[84 + k] = uint8_t(s.listCounts[k]);
    result->bounds.Append(s.bounds, 16 * s.boundsCount);
    return 1;
}
