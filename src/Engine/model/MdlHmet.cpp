// Model-effect files: loading, the whole-file check and the stage conversion.
#include "Engine/model/MdlHmet.h"

#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Base/rtl/File.h"
#include "Base/rtl/Handle.h"
#include "Engine/model/MdlGeom.h"

namespace {

// Loads a model-effect file as one block of bytes, proves that the offsets and indexes it will be
// read through stay in range, and then rewrites its stage tables in place. pWellFormed is the
// common gate: HmetLoad reaches it through HmetCheck, and ModelEffectsConvertStages runs it again
// before it writes. CIChecker adds range and name tests to a CHmetView, which by itself turns
// reads outside the data into zeros. Nothing in the image records that the conversion has been
// done, so the caller has to run it once per loaded image.
constexpr uint32_t kNone = 0xFFFFFFFF;

// The checker's view: spans inside the data and names that end inside it.
// The end of every name is looked up in tables built once over the data, so
// a file whose entries all share long names still checks in linear time.
class CIChecker {
public:
    CIChecker(const uint8_t* data, uint32_t size) : v(data, size), m_size(size) {}

    // Start of `bytes` bytes that the offset field at `field` refers to, when
    // they lie inside the data; else -1.
    int64_t Span(uint64_t field, uint64_t bytes) const {
        // An offset that leads before the start of the data gives a negative position and is
        // refused before the unsigned sum. The sum is taken in 64 bits: position 90 with 12 bytes
        // passes for a size of 102 and fails for 101.
        const int64_t t = v.Target(field);
        if (t < 0 || uint64_t(t) + bytes > m_size) return -1;
        return t;
    }
    // The array of count u32 the field refers to (-1 when outside).
    int64_t Words(uint64_t field, uint32_t count) const { return Span(field, uint64_t(count) * 4); }

    // One lookup answers whether a name starting here reaches its terminator. The table is built
    // on the first call, so a file in the archive id form, which asks for no 16-bit names, does
    // not pay for it.
    bool Name16(int64_t at) {
        if (m_end16.empty()) pBuild(&m_end16, 2);
        return at >= 0 && uint64_t(at) < m_size && m_end16[size_t(at)] != kNone;
    }
    bool Name8(int64_t at) {
        if (m_end8.empty()) pBuild(&m_end8, 1);
        return at >= 0 && uint64_t(at) < m_size && m_end8[size_t(at)] != kNone;
    }

    CHmetView v;

private:
    // end[p]: the position of the first zero character at or after p in
    // steps of `width` bytes, kNone when there is none inside the data.
    void pBuild(std::vector<uint32_t>* end, uint32_t width) const {
        end->assign(m_size, kNone);
        ByteReader r(v.Data(), m_size);
        // Runs backwards so that the entry at p + width is final when p copies it. For the bytes
        // 41 00 00 00 and width 2, position 3 is skipped, positions 2 and 1 read zero and store
        // themselves, and position 0 copies the 2 stored at position 2.
        for (uint32_t p = m_size; p-- > 0;) {
            // A character cut off by the end of the data cannot be a terminator, so its entry
            // stays kNone.
            if (uint64_t(p) + width > m_size) continue;
            r.Seek(p);
            const uint32_t c = width == 2 ? r.U16() : r.U8();
            if (c == 0)
                (*end)[p] = p;
            else if (p + width < m_size)
                (*end)[p] = (*end)[p + width];
        }
    }

    uint32_t m_size;
    std::vector<uint32_t> m_end16, m_end8;
};

bool pEffectsOk(CIChecker& c, uint32_t keys, uint32_t textures, uint32_t colors) {
    const CHmetView& v = c.v;
    if (c.Words(MDL_HMET_AT_KEYS, keys) < 0 || c.Words(MDL_HMET_AT_EFFECTS, keys) < 0) return false;
    // Strictly ascending: an equal pair such as 5, 5 fails as well, so a key leads to one effect
    // entry at most.
    for (uint32_t i = 1; i < keys; ++i)
        if (v.Elem(MDL_HMET_AT_KEYS, i - 1) >= v.Elem(MDL_HMET_AT_KEYS, i)) return false;
    const int64_t table = v.Target(MDL_HMET_AT_EFFECTS);
    for (uint32_t i = 0; i < keys; ++i) {
        // 4 * i cannot wrap, because the Words test above proved that keys * 4 bytes fit into a
        // 32-bit size. The table element is an offset relative to its own position, not to the
        // start of the table.
        const int64_t e = c.Span(uint64_t(table) + 4 * i, MDL_HMET_EFFECT_SIZE);
        if (e < 0) return false;
        const uint32_t stages = v.U32(e + MDL_HMET_AT_STAGE_COUNT);
        // Without stages the five array offsets are not looked at and may hold anything; the
        // conversion skips such entries in the same way.
        if (stages == 0) continue;
        for (uint32_t field : {MDL_HMET_AT_TEX_OPS, MDL_HMET_AT_TEX_KINDS, MDL_HMET_AT_TEX_INDEXES,
                               MDL_HMET_AT_STAGE_FLAGS, MDL_HMET_AT_COORD_SOURCES})
            if (c.Words(e + field, stages) < 0) return false;
        for (uint32_t s = 0; s < stages; ++s) {
            const uint32_t kind = v.Elem(e + MDL_HMET_AT_TEX_KINDS, s);
            const uint32_t index = v.Elem(e + MDL_HMET_AT_TEX_INDEXES, s);
            // The kind picks the table that bounds the index. With 3 colours and 5 textures, index
            // 4 passes as MDL_HMET_KIND_TEXTURE and fails as MDL_HMET_KIND_COLOR;
            // MDL_HMET_KIND_NONE accepts any index, and an unknown kind fails.
            if (kind == MDL_HMET_KIND_COLOR     ? index >= colors
                : kind == MDL_HMET_KIND_TEXTURE ? index >= textures
                                                : kind != MDL_HMET_KIND_NONE)
                return false;
        }
    }
    return true;
}

// The caller has already proved that the 32 bytes at b lie inside the data. The last three
// arguments are the header's counts and serve as exclusive upper bounds for the indexes found
// here.
bool pBinaryEntryOk(CIChecker& c, int64_t b, bool ids, uint32_t textures, uint32_t names,
                    uint32_t values) {
    const CHmetView& v = c.v;
    if (ids ? v.U32(b + MDL_HMET_AT_BIN_FILE) > FILE_ID_MAX
            : !c.Name16(v.Target(b + MDL_HMET_AT_BIN_FILE)))
        return false;
    const uint32_t n = v.U32(b + MDL_HMET_AT_BIN_TEX_COUNT);
    if (n != 0) {
        if (c.Words(b + MDL_HMET_AT_BIN_TEX_KINDS, n) < 0 ||
            c.Words(b + MDL_HMET_AT_BIN_TEX_INDEXES, n) < 0)
            return false;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t kind = v.Elem(b + MDL_HMET_AT_BIN_TEX_KINDS, i);
            // An effect texture must index the file's texture table. For MDL_HMET_BIN_TEX_OWN the
            // index is not compared with that table.
            if (kind == MDL_HMET_BIN_TEX_EFFECT) {
                if (v.Elem(b + MDL_HMET_AT_BIN_TEX_INDEXES, i) >= textures) return false;
            } else if (kind != MDL_HMET_BIN_TEX_OWN) {
                return false;
            }
        }
    }
    const uint32_t k = v.U32(b + MDL_HMET_AT_BIN_VALUE_COUNT);
    if (k == 0) return true;
    for (uint32_t field :
         {MDL_HMET_AT_BIN_VALUE_NAMES, MDL_HMET_AT_BIN_VALUE_KINDS, MDL_HMET_AT_BIN_VALUE_INDEXES})
        if (c.Words(b + field, k) < 0) return false;
    for (uint32_t i = 0; i < k; ++i) {
        const uint32_t kind = v.Elem(b + MDL_HMET_AT_BIN_VALUE_KINDS, i);
        // A constant pairs a name with a value, so both indexes must be in range. For
        // MDL_HMET_VALUE_ANIM the kind alone is tested, and a reader cannot take its name and
        // index words as bounded.
        if (kind == MDL_HMET_VALUE_CONST) {
            if (v.Elem(b + MDL_HMET_AT_BIN_VALUE_NAMES, i) >= names ||
                v.Elem(b + MDL_HMET_AT_BIN_VALUE_INDEXES, i) >= values)
                return false;
        } else if (kind != MDL_HMET_VALUE_ANIM) {
            return false;
        }
    }
    return true;
}

bool pWellFormed(const uint8_t* data, uint32_t size) {
    // The size is tested before any field is read, since the view returns zeros past the end and a
    // cut-off header would otherwise look like a file with empty tables.
    if (data == nullptr || size < MDL_HMET_HEADER_SIZE) return false;
    CIChecker c(data, size);
    const CHmetView& v = c.v;
    if (v.U32(0) != MDL_HMET_MAGIC || v.U32(4) != MDL_HMET_VERSION) return false;
    if (v.U32(MDL_HMET_AT_LIMIT) >= size) return false;
    const bool ids = v.U32(MDL_HMET_AT_FLAGS) & MDL_HMET_TEXTURE_IDS;
    const uint32_t keys = v.U32(MDL_HMET_AT_EFFECT_COUNT);
    const uint32_t binaries = v.U32(MDL_HMET_AT_BINARY_COUNT);
    const uint32_t names = v.U32(MDL_HMET_AT_CONST_NAME_COUNT);
    const uint32_t textures = v.U32(MDL_HMET_AT_TEXTURE_COUNT);
    const uint32_t colors = v.U32(MDL_HMET_AT_COLOR_COUNT);
    const uint32_t values = v.U32(MDL_HMET_AT_CONST_VALUE_COUNT);

    // Throughout this check a count of zero means that its offset field is not looked at, so an
    // empty table may carry any offset.
    if (keys != 0 && !pEffectsOk(c, keys, textures, colors)) return false;

    if (binaries != 0) {
        if (c.Words(MDL_HMET_AT_BINARY_NAMES, binaries) < 0) return false;
        for (uint32_t i = 0; i < binaries && !ids; ++i)
            if (!c.Name16(v.ElemTarget(MDL_HMET_AT_BINARY_NAMES, i))) return false;
        // The tables of binary entries are per key; without keys there is none to check.
        if (keys != 0) {
            if (c.Words(MDL_HMET_AT_BINARY_TABLES, keys) < 0) return false;
            const int64_t tables = v.Target(MDL_HMET_AT_BINARY_TABLES);
            for (uint32_t k = 0; k < keys; ++k) {
                // The whole table of a key is proved as one block, which lets the loop below step
                // through its entries without further range tests. With 3 binaries a table at
                // position 200 has to end at 296 or earlier.
                const int64_t t =
                    c.Span(uint64_t(tables) + 4 * k, uint64_t(binaries) * MDL_HMET_BINARY_SIZE);
                if (t < 0) return false;
                for (uint32_t j = 0; j < binaries; ++j)
                    if (!pBinaryEntryOk(c, t + int64_t(j) * MDL_HMET_BINARY_SIZE, ids, textures,
                                        names, values))
                        return false;
            }
        }
    }

    if (names != 0) {
        if (c.Words(MDL_HMET_AT_CONST_NAMES, names) < 0) return false;
        for (uint32_t i = 0; i < names; ++i)
            if (!c.Name8(v.ElemTarget(MDL_HMET_AT_CONST_NAMES, i))) return false;
    }

    if (textures != 0) {
        if (c.Words(MDL_HMET_AT_TEXTURES, textures) < 0) return false;
        for (uint32_t i = 0; i < textures; ++i)
            if (ids ? v.Elem(MDL_HMET_AT_TEXTURES, i) > FILE_ID_MAX
                    : !c.Name16(v.ElemTarget(MDL_HMET_AT_TEXTURES, i)))
                return false;
    }

    if (colors != 0 && c.Words(MDL_HMET_AT_COLORS, colors) < 0) return false;
    if (values != 0 && c.Span(MDL_HMET_AT_CONST_VALUES, uint64_t(values) * 16) < 0) return false;
    return true;
}

// Rewrites count u32 values at data through f.
template <class F>
void pTranslate(uint8_t* data, uint32_t count, F f) {
    // Reader and writer share one buffer and advance together. Word i is read before it is
    // overwritten, and the words after it are still unchanged.
    ByteReader r(data, size_t(count) * 4);
    ByteWriter w(data, size_t(count) * 4);
    for (uint32_t i = 0; i < count; ++i) w.U32(f(r.U32()));
}

}  // namespace

uint32_t CHmetView::U32(uint64_t at) const {
    ByteReader r(m_data, m_size);
    // Compared in 64 bits before the cast: a negative position passed by a caller arrives here as
    // a huge unsigned value and reads as 0.
    if (at > m_size || !r.Seek(size_t(at))) return 0;
    return r.U32();
}

float CHmetView::F32(uint64_t at) const {
    ByteReader r(m_data, m_size);
    if (at > m_size || !r.Seek(size_t(at))) return 0.0f;
    return r.F32();
}

// The word is signed, so an offset can lead backwards: field 20 holding 56 gives 76, and holding
// -8 gives 12. A field outside the data reads as 0 and therefore refers to itself.
int64_t CHmetView::Target(uint64_t field) const { return int64_t(field) + int32_t(U32(field)); }

uint32_t CHmetView::Elem(uint64_t field, uint32_t i) const {
    const int64_t t = Target(field);
    return t < 0 ? 0 : U32(uint64_t(t) + 4 * uint64_t(i));
}

// Two offsets are followed. If the field at 56 holds 40, the array starts at 96; element 1 lies at
// 100, and if it holds -20 the result is 80.
int64_t CHmetView::ElemTarget(uint64_t field, uint32_t i) const {
    const int64_t t = Target(field);
    return t < 0 ? -1 : Target(uint64_t(t) + 4 * uint64_t(i));
}

// The buffer needs room for the terminator, so a name of 3 characters takes a size of 4. A
// negative start or one past the end returns false with out untouched; a name that does not end in
// time leaves an empty string instead of a cut-off one.
bool CHmetView::Name16(int64_t at, char16_t* out, uint32_t size) const {
    if (at < 0 || out == nullptr || size == 0) return false;
    ByteReader r(m_data, m_size);
    if (uint64_t(at) > m_size || !r.Seek(size_t(at))) return false;
    for (uint32_t i = 0; i < size; ++i) {
        const uint16_t ch = r.U16();
        if (!r.Ok()) break;
        out[i] = char16_t(ch);
        if (ch == 0) return true;
    }
    out[0] = 0;
    return false;
}

bool CHmetView::Name8(int64_t at, char* out, uint32_t size) const {
    if (at < 0 || out == nullptr || size == 0) return false;
    ByteReader r(m_data, m_size);
    if (uint64_t(at) > m_size || !r.Seek(size_t(at))) return false;
    for (uint32_t i = 0; i < size; ++i) {
        const uint8_t ch = r.U8();
        if (!r.Ok()) break;
        out[i] = char(ch);
        if (ch == 0) return true;
    }
    out[0] = 0;
    return false;
}

uint32_t HmetIsWellFormed(const uint8_t* data, uint32_t size) {
    return pWellFormed(data, size) ? 1 : 0;
}

// The returned header points into the array's own storage, so it is valid for as long as the array
// keeps that storage.
uint32_t HmetCheck(Array<uint8_t>* data, uint8_t** header) {
    ASSERT(data != nullptr && header != nullptr);
    *header = nullptr;
    if (!pWellFormed(data->Data(), data->Count())) return 0;
    *header = data->Data();
    return 1;
}

// The bytes are appended, but the check starts at the array's first byte, so data has to be empty
// on entry.
uint32_t HmetLoad(const char16_t* name, Array<uint8_t>* data, uint8_t** header) {
    ASSERT(name != nullptr && data != nullptr && header != nullptr);
    *header = nullptr;
    HFile file = FileOpen(name, FILE_FLAG_READ | FILE_FLAG_READ_ONLY, nullptr);
    if (file == nullptr) return 0;
    uint32_t size = 0;
    const void* bytes = FileLockData(file, &size);
    // An empty file or a failed lock adds nothing and needs no exit of its own: the unlock and
    // close still run, and HmetCheck then refuses the empty array by its size.
    if (bytes != nullptr && size != 0) data->Append(static_cast<const uint8_t*>(bytes), size);
    FileUnlockData(file, bytes);
    HandleClose(file);
    return HmetCheck(data, header);
}

uint32_t ModelEffectsConvertStages(uint8_t* header, uint32_t size) {
    if (!pWellFormed(header, size)) return 0;
    // Every array is located before any is converted: a stage array may lie
    // over offset fields that later lookups would read.
    struct Span {
        uint32_t ops, flags, coords, stages;
    };
    std::vector<Span> spans;
    const CHmetView v(header, size);
    const uint32_t effects = v.U32(MDL_HMET_AT_EFFECT_COUNT);
    const int64_t table = v.Target(MDL_HMET_AT_EFFECTS);
    for (uint32_t i = 0; i < effects; ++i) {
        const int64_t e = v.Target(uint64_t(table) + 4 * i);
        const uint32_t stages = v.U32(e + MDL_HMET_AT_STAGE_COUNT);
        if (stages == 0) continue;
        // The positions fit into 32 bits because the check above proved that these arrays lie
        // inside the data.
        spans.push_back({uint32_t(v.Target(e + MDL_HMET_AT_TEX_OPS)),
                         uint32_t(v.Target(e + MDL_HMET_AT_STAGE_FLAGS)),
                         uint32_t(v.Target(e + MDL_HMET_AT_COORD_SOURCES)), stages});
    }
    // The texture kind and index arrays are not translated and keep their file values.
    for (const Span& s : spans) {
        pTranslate(header + s.ops, s.stages, [](uint32_t x) { return MdlTexOpFromFile(x); });
        pTranslate(header + s.flags, s.stages, [](uint32_t x) { return MdlStageFlagsFromFile(x); });
        pTranslate(header + s.coords, s.stages,
                   [](uint32_t x) { return uint32_t(MdlCoordSourceFromFile(int32_t(x))); });
    }
    return 1;
}
