#pragma once
// The convex collision pieces of a model's collision stream (the group
// chunk, 4011): per piece its flag word (the group's mapped kind: bits 0-1
// the blocker state it belongs to, bits 2-3 the kinds of blocking), its
// plane count and its planes {a, b, c, d}, a point q being inside when
// a*q.x + b*q.y + c*q.z + d <= 0 for every plane. The sight build reads
// them; the instance's debug flag that the props set; and the decal of a
// disc on one of the instance's collision surfaces (the ground overlays).
//
//   HFile f = ModelOpenCollisionStream(name, 0);
//   Array<uint32_t> flags, counts; Array<MdlPlane> planes;
//   if (f) { ModelReadCollisionPieces(f, &flags, &counts, &planes); HandleClose(f); }

#include <cstdint>

#include "Base/rtl/Array.h"
#include "Base/rtl/File.h"
#include "Engine/model/MdlInst.h"

struct MdlPlane {
    float a, b, c, d;
};

// Appends the pieces of the stream's group chunk; a damaged chunk gives the
// pieces read before the damage.
void ModelReadCollisionPieces(HFile file, Array<uint32_t>* flags, Array<uint32_t>* planeCounts,
                              Array<MdlPlane>* planes);

// Projects a disc of the radius around centre {x, y, altitude} onto the
// instance's collision surface (1-based) into *geometry: an unchanged hash
// keeps the set (*changed 0); an empty result closes it.
void ModelBuildDecal(HModel model, const Vector3* centre, uint32_t surface, float radius,
                     HHandle* geometry, uint32_t* hash, uint32_t* changed);

// The instance's debug flag (the props pass 0 and 2).
void ModelSetDebugFlag(HModel model, uint32_t value);
uint32_t ModelGetDebugFlag(HModel model);
