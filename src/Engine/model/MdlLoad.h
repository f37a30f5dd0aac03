#pragma once
// Loading of model files. A model file is an archive file whose stream 2
// holds the expanded model (a riff of type 2 or 5), or a file on disk named
// by path. Its two halves, the geometry record and the animation record,
// live in one process-wide cache keyed by kind and case-insensitive name,
// so a file is read once however many instances use it. Records enter the
// cache empty before the file is read and stay there whether or not the
// load succeeds; a record leaves the cache when its last reference goes.
//
//   CMdlGeomData* geom;
//   CMdlAnimData* anim;
//   ModelFileLoad(name, &geom, &anim, nullptr);
//   pMdlDataAddRef(geom);
//   pMdlDataAddRef(anim);
//   ...
//   pMdlDataRelease(geom, 1);
//   pMdlDataRelease(anim, 1);
//
// Failures are reported as load codes in "Model: load failed on '%S' (%u)"
// (MdlGeom.h, MdlAnim.h). Loading takes no lock: one thread loads at a time.

#include <cstdint>

#include "Base/rtl/File.h"
#include "Base/rtl/Riff.h"
#include "Engine/model/MdlData.h"

// Chunks of the expanded model.
enum : uint32_t {
    MDL_CHUNK_GEOMETRY = 4000,
    MDL_CHUNK_SKELETON = 4001,
    MDL_CHUNK_TEXTURE_NAMES = 4005,
    MDL_CHUNK_ANIM_NAMES = 4006,
    MDL_CHUNK_ANIM_FILES = 4008,
    MDL_CHUNK_MATERIAL_NAMES = 4013,
    MDL_CHUNK_ANIM_NAMES2 = 4014,
};

// Load codes of the file level.
constexpr uint32_t MDL_LOAD_NO_SEQUENCES = 2;    // an animation file without sequences (logged)
constexpr uint32_t MDL_LOAD_ANIM_FILE = 4;       // ... which fails its user with this code
constexpr uint32_t MDL_LOAD_ABSOLUTE_PATH = 35;  // an animation file named by an absolute disk path

// ModelFileOpenExpanded flag: do not expand or log when the stream is missing.
constexpr uint32_t MDL_OPEN_NO_EXPAND = 2;

// Gives each asked-for part slot the cached part of that kind, loading it
// now when it is new. *file (when given) receives the open expanded
// stream, which the caller closes; it is 0 when none was opened.
void ModelFileLoad(const char16_t* name, CMdlGeomData** geometry, CMdlAnimData** anim, HFile* file);
// The expanded stream of an archive model (expanding it when missing), or
// the disk file; 0 when it cannot be opened.
HFile ModelFileOpenExpanded(const char16_t* name, uint32_t flags);
// 1 when the cache holds a part of the kind and name.
uint32_t ModelFileIsCached(uint32_t kind, const char16_t* name);
// Fill one part from the open expanded riff; 0 or the load code.
uint32_t ModelGeometryLoad(CMdlGeomData* part, const char16_t* name, HRiff riff);
uint32_t ModelAnimLoad(CMdlAnimData* part, const char16_t* name, HRiff riff);

// Reads a file-name list (u32 count, count NUL-terminated 16-bit strings)
// into one block; a damaged list reads as empty. Returns the count.
uint32_t MdlNameListRead(const uint8_t* data, uint32_t size, MdlNameList* out);

// Empties the cache at exit: unreferenced records are destroyed, the rest
// leave the cache and belong to their holders.
void ModelFileCacheShutdown();
