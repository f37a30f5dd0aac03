#pragma once
// The command interface between the graphics engine and its device back
// ends, shared by the engine, the Direct3D back ends and the recording back
// end of the tests.
//
// The engine writes device command records (`DdiCommand`) into byte queues:
// little-endian words {u32 size in bytes, header included, a multiple of 4;
// u32 opcode; argument words}. A word that carries an address is a
// `uintptr_t` (4 bytes in the product, 8 in 64-bit builds), so the sizes
// below are given by DdiRecordSize. Records are written and read field by
// field (ByteWriter/ByteReader, or ByteLoad/ByteStore over a checked range).
// The back end reaches the engine only through `DdiCallbacks`, a table of 44
// function pointers whose address travels in the creation record (12).
//
// Where descriptions of this interface differ, these choices hold:
// - Slot 5 is DdiDeviceGetReserved: the engine keeps no parent window and
//   answers 0.
// - Slot 21/22: the graph's "labels" are the overlay's toggle names and its
//   back-end value the toggle mask, 0xFFFFFFFF when the graph is created.
// - The part palette that a back end passes to slot 13 comes from
//   DdiModelGetPartPalette, which the back ends call directly (as the 3x4
//   transforms); slot 40 is the part's transform count.
// - Record 30 points at f32 samples: frame times are fractional milliseconds.
// - Record 7 carries a 16-bit vendor name; record 25 is {material description
//   id, material flags}; word 7 of records 23/24 is the draw-flags word and
//   word 10 the light mask; result codes are the DDI_RESULT_* below.
// - The end of a frame queues the present, ends the scene (submitting it),
//   then runs the end-of-frame hooks.
// - The viewport record holds {left, bottom, right, top}: fractions of the
//   target with y measured upward from its bottom edge.
// - Slot 14 takes one plane per matrix index: a format with a matrix index
//   chooses its plane by the whole index word.
// - Slots 23, 26, 27, 28 and 35 take the argument lists of the modules that
//   serve them (materials, material files, material programs, textures);
//   those modules fill the slots. Slot 29 asks whether a material description
//   is built from material file data.

#include <cstddef>
#include <cstdint>

#include "Base/rtl/ByteIo.h"

struct GrTransform;
struct GrMatStage;

// ---- Opcodes and results ----------------------------------------------------

enum : uint32_t {
    DDI_OP_CLEAR = 0,
    DDI_OP_CLIP_PLANES = 1,
    DDI_OP_DESTROY_WINDOW = 2,
    DDI_OP_COPY_BACK_BUFFER = 3,
    DDI_OP_SET_CURSOR = 4,
    DDI_OP_DESTROY_DEVICE = 5,
    DDI_OP_CLEAR_DEVICE_FLAGS = 6,
    DDI_OP_DRIVER_STATUS = 7,
    DDI_OP_GET_WINDOW = 8,
    DDI_OP_FOG = 9,
    DDI_OP_FOG_HEIGHT = 10,
    DDI_OP_IME = 11,
    DDI_OP_CREATE_DEVICE = 12,
    DDI_OP_RESET = 13,
    DDI_OP_PERF_OVERLAY = 14,
    DDI_OP_PRESENT = 15,
    DDI_OP_READ_PIXELS = 16,
    DDI_OP_APPLY_SETTINGS = 17,
    DDI_OP_RENDER_TARGET = 18,
    DDI_OP_UNUSED_19 = 19,
    DDI_OP_VIEWPORT = 20,
    DDI_OP_DRAW_BATCH = 21,
    DDI_OP_TEXTURE_SET = 22,
    DDI_OP_DRAW_DYNAMIC = 23,
    DDI_OP_DRAW_GEOSET = 24,
    DDI_OP_MATERIAL = 25,
    DDI_OP_QUERY_ADAPTER = 26,
    DDI_OP_ENUM_MODE = 27,
    DDI_OP_RELEASE_ID = 28,
    DDI_OP_LIGHT = 29,
    DDI_OP_PERF_SAMPLE = 30,
    DDI_OP_UNUSED_31 = 31,
    DDI_OP_PRECACHE = 32,
    DDI_OP_USED_TEXTURES = 33,
    DDI_OP_TEXTURE_CHANGED = 34,
    DDI_OP_COUNT = 35,
};

// Result of one record; an entry returns the last record's, 2 and 3 as 0.
enum : uint32_t {
    DDI_RESULT_OK = 0,
    DDI_RESULT_SETTINGS_FAILED = 1,
    DDI_RESULT_LOST = 2,
    DDI_RESULT_DRIVER_ERROR = 3,
    DDI_RESULT_NO_DEVICE = 4,
    DDI_RESULT_NO_LIBRARY = 5,
    DDI_RESULT_BAD_MODE = 6,
    DDI_RESULT_NOT_POSSIBLE = 7,
    DDI_RESULT_OUT_OF_VIDEO_MEMORY = 8,
    DDI_RESULT_BAD_OPCODE = 9,
};

// Adapter capability flags that the back-end choice reads (record 26).
enum : uint32_t {
    DDI_ADAPTER_REFERENCE = 0x8000,
    DDI_ADAPTER_VERTEX_SHADERS = 0x100000,
};

// ---- Record sizes -----------------------------------------------------------

// Bytes of an address word in a record.
constexpr uint32_t kDdiPtrBytes = static_cast<uint32_t>(sizeof(uintptr_t));

// Size of a record with `words` 32-bit words after the header and `ptrs`
// address words.
constexpr uint32_t DdiRecordSize(uint32_t words, uint32_t ptrs) {
    return 8 + 4 * words + kDdiPtrBytes * ptrs;
}

constexpr uint32_t kDdiSizeClear = DdiRecordSize(2, 0);             // 16
constexpr uint32_t kDdiSizeCopyBackBuffer = DdiRecordSize(1, 0);    // 12
constexpr uint32_t kDdiSizeSetCursor = DdiRecordSize(3, 0);         // 20
constexpr uint32_t kDdiSizeDestroyDevice = DdiRecordSize(0, 0);     // 8
constexpr uint32_t kDdiSizeClearDeviceFlags = DdiRecordSize(1, 0);  // 12
constexpr uint32_t kDdiSizeDriverStatus = DdiRecordSize(1, 2);      // 20
constexpr uint32_t kDdiSizeGetWindow = DdiRecordSize(0, 1);         // 12
constexpr uint32_t kDdiSizeFog = DdiRecordSize(4, 0);               // 24
constexpr uint32_t kDdiSizeFogHeight = DdiRecordSize(3, 0);         // 20
constexpr uint32_t kDdiSizeIme = DdiRecordSize(3, 0);               // 20
constexpr uint32_t kDdiSizeCreateDevice = DdiRecordSize(1, 1);      // 16
constexpr uint32_t kDdiSizeReset = DdiRecordSize(0, 0);             // 8
constexpr uint32_t kDdiSizePerfOverlay = DdiRecordSize(1, 0);       // 12
constexpr uint32_t kDdiSizePresent = DdiRecordSize(1, 0);           // 12
constexpr uint32_t kDdiSizeReadPixels = DdiRecordSize(3, 2);        // 28
constexpr uint32_t kDdiSizeApplySettings = DdiRecordSize(1, 0);     // 12
constexpr uint32_t kDdiSizeRenderTarget = DdiRecordSize(2, 0);      // 16
constexpr uint32_t kDdiSizeViewport = DdiRecordSize(5, 0);          // 28
constexpr uint32_t kDdiSizeDrawBatch = DdiRecordSize(2, 0);         // 16
constexpr uint32_t kDdiSizeTextureSet = DdiRecordSize(2, 0);        // 16
constexpr uint32_t kDdiSizeDraw = DdiRecordSize(10, 1);             // 52
constexpr uint32_t kDdiSizeMaterial = DdiRecordSize(2, 0);          // 16
constexpr uint32_t kDdiSizeQueryAdapter = DdiRecordSize(2, 3);      // 28
constexpr uint32_t kDdiSizeEnumMode = DdiRecordSize(2, 4);          // 32
constexpr uint32_t kDdiSizeReleaseId = DdiRecordSize(2, 0);         // 16
constexpr uint32_t kDdiSizeLight = DdiRecordSize(13, 0);            // 60
constexpr uint32_t kDdiSizePerfSample = DdiRecordSize(1, 1);        // 16
constexpr uint32_t kDdiSizePrecache = DdiRecordSize(1, 0);          // 12
constexpr uint32_t kDdiSizeTextureChanged = DdiRecordSize(5, 0);    // 28
// Record 1 with n planes: (n + 1) x 16 bytes.
constexpr uint32_t DdiSizeClipPlanes(uint32_t n) { return DdiRecordSize(2 + 4 * n, 0); }
// Record 33 with n words: 12 + 4n bytes.
constexpr uint32_t DdiSizeUsedTextures(uint32_t n) { return DdiRecordSize(1 + n, 0); }

// ---- Address words ----------------------------------------------------------

inline void DdiPutAddr(ByteWriter& w, uintptr_t v) {
    if constexpr (kDdiPtrBytes == 8)
        w.U64(static_cast<uint64_t>(v));
    else
        w.U32(static_cast<uint32_t>(v));
}

inline void DdiPutPtr(ByteWriter& w, const void* p) {
    DdiPutAddr(w, reinterpret_cast<uintptr_t>(p));
}

inline uintptr_t DdiGetPtr(ByteReader& r) {
    if constexpr (kDdiPtrBytes == 8)
        return static_cast<uintptr_t>(r.U64());
    else
        return static_cast<uintptr_t>(r.U32());
}

// ---- Read-pixels converter (record 16) --------------------------------------

// Called by the back end with the locked back buffer (src null when it read
// none): fills dst (dstSize pixels of dstFormat, packed rows).
using DdiReadPixelsProc = void (*)(void* dst, uint32_t dstFormat, const uint32_t dstSize[2],
                                   const void* src, uint32_t srcFormat, const uint32_t srcSize[2],
                                   uint32_t srcPitch);

// ---- Callback table ---------------------------------------------------------

// A slot whose argument list belongs to a module that fills it.
using DdiOpaqueProc = void (*)();

struct DdiCallbacks {
    // 0
    void (*textureSetGetTextures)(uint32_t textureSetId, uint32_t* count,
                                  const uint32_t** textureIds);
    // 1
    void (*noOp)();
    // 2
    void (*deviceGetConstants)(uint32_t deviceId, uint32_t* count, const float (**values)[4]);
    // 3
    uint32_t (*deviceGetSetting)(uint32_t deviceId, uint32_t settingId, uint32_t* value);
    // 4
    uint32_t (*deviceGetMode)(uint32_t deviceId, uint32_t* mode);
    // 5
    uintptr_t (*deviceGetParentWindow)(uint32_t deviceId);
    // 6
    const char* (*deviceGetName)(uint32_t deviceId);
    // 7
    void (*deviceSetSetting)(uint32_t deviceId, uint32_t mode, uint32_t settingId, uint32_t value,
                             uint32_t markPending);
    // 8
    void (*deviceSelectMode)(uint32_t deviceId, uint32_t mode, uint32_t markPending);
    // 9
    void (*deviceNotifyReset)(uint32_t deviceId);
    // 10
    uint32_t (*geometryGetFvf)(uint32_t geometryId);
    // 11
    uint32_t (*geometryGetIndexCount)(uint32_t geometryId);
    // 12
    uint32_t (*geometryGetVertexCount)(uint32_t geometryId);
    // 13
    void (*geometryCopy)(uint32_t vertexCount, void* vertexDestination, uint32_t fvf,
                         uint32_t indexCount, uint16_t* indexDestination, uint32_t geometryId,
                         uint32_t cameraId, const GrTransform* palette, uint32_t* outPreTransformed,
                         uint32_t drawFlags);
    // 14
    void (*vertexPlaneDistances)(float* out, const void* vertices, uint32_t fvf, uint32_t count,
                                 const float (*planes)[4]);
    // 15
    void (*vertexConvert)(void* destination, uint32_t destinationFvf, const void* source,
                          uint32_t sourceFvf, uint32_t count, const GrTransform* matrices);
    // 16
    void (*geosetGetIndices)(uint32_t geosetId, uint32_t* indexCount, const uint16_t** indices,
                             uint32_t* vertexCount);
    // 17
    void (*vertexBlockGet)(uint32_t blockId, uint32_t* vertexCount, const void** vertices,
                           uint32_t* fvf);
    // 18
    void (*idSetResident)(uint32_t deviceId, uint32_t type, uint32_t id);
    // 19
    uint32_t (*modelGetTag)(uint32_t modelId);
    // 20
    void (*perfAddCounter)(uint32_t counter, uint32_t amount);
    // 21
    void (*perfGraphGetInfo)(uint32_t graphId, const char16_t** name, uint32_t* seriesCount,
                             const char16_t* const** seriesNames, const uint32_t** colours,
                             float range[2], uint32_t* toggleCount,
                             const char16_t* const** toggleNames, uint32_t* toggleMask);
    // 22
    void (*perfGraphSetMask)(uint32_t graphId, uint32_t mask);
    // 23: the stage records of one pass of a material description (the
    // fallback pass and 0 when it cannot be built)
    uint32_t (*materialBuildPass)(uint32_t descriptionId, uint32_t pass, uint32_t* recordCounts,
                                  GrMatStage* out, uint32_t* descriptionFlags, uint32_t* isLast);
    // 24
    uint32_t (*matConstRegister)(const char* name, uint32_t registers);
    // 25
    const char* (*matConstGetName)(uint32_t constantId);
    // 26: a chunk of a file description's material image (tag word first) or null
    const void* (*materialFindChunk)(uint32_t descriptionId, uint32_t tag,
                                     uint32_t* descriptionFlags, uint32_t* transformMapCount,
                                     const uint32_t** transformMap);
    // 27, 28: a program's tokens and constant names
    void (*pixelProgramGet)(uint32_t programId, uint32_t* byteCount, const uint8_t** tokens,
                            uint32_t* constantCount, const char* const** names);
    void (*vertexProgramGet)(uint32_t programId, uint32_t* byteCount, const uint8_t** tokens,
                             uint32_t* constantCount, const char* const** names);
    // 29
    uint32_t (*materialIsFileBased)(uint32_t descriptionId);
    // 30
    void (*textureReleaseImage)(uint32_t textureId);
    // 31
    void (*textureBlt)(uint32_t textureId, void* dst, uint32_t dstFormat, uint32_t dstPitch,
                       uint32_t level);
    // 32
    void (*textureBltRect)(uint32_t textureId, void* const* dstLevels, uint32_t dstFormat,
                           const uint32_t dstPoint[2], const uint32_t dstSize[2],
                           const uint32_t* dstPitches, const uint32_t rect[4], uint32_t levelCount);
    // 33
    DdiOpaqueProc textureCubeBlt;
    // 34
    void (*textureGetDesc)(uint32_t textureId, uint32_t size[2], uint32_t* levels, uint32_t* flags);
    // 35: the index-th upload format candidate; 0 (format 23) past the last
    uint32_t (*textureGetUploadFormat)(uint32_t textureId, uint32_t index, uint32_t* format,
                                       uint32_t* bitsPerPixel);
    // 36
    uint32_t (*textureGetKind)(uint32_t textureId);
    // 37
    uint32_t (*textureExists)(uint32_t textureId);
    // 38
    void (*cameraGetView)(uint32_t cameraId, float view[16], float projection[16],
                          float position[3]);
    // 39
    void (*cameraGetDepthRows)(uint32_t cameraId, uint32_t modelId, uint32_t part,
                               const float (**rows)[4]);
    // 40
    void (*modelGetTransformCount)(uint32_t modelId, uint32_t part, uint32_t* count);
    // 41
    void (*modelGetTransforms)(uint32_t modelId, uint32_t part, uint32_t* count,
                               const float (**matrices)[16]);
    // 42
    void (*modelGetStageTransforms)(uint32_t modelId, uint32_t count, const uint32_t* slots,
                                    const float (**rows)[4]);
    // 43
    void (*modelGetTextureTransforms)(uint32_t modelId, uint32_t count, const uint32_t* slots,
                                      const uint32_t* full, const float (**matrices)[16]);
};

static_assert(sizeof(DdiCallbacks) == 44 * sizeof(void (*)()), "the callback table has 44 slots");

// The engine's table (the address that record 12 carries). The modules of
// the engine fill their slots at start-up (GrDdiCallbacksInit and the
// modules that serve the remaining slots); a back end calls any slot
// directly.
DdiCallbacks& GrDdiCallbackTable();

// Fills the slots that the device front end, the id tables, the display
// settings, the transforms, the performance counters, the vertex formats and
// the dynamic geometry serve, and registers the vertex converters.
void GrDdiCallbacksInit();
