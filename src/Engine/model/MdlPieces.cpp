// Convex collision pieces of a collision stream, and the debug flag.
#include "Engine/model/MdlPieces.h"

#include <cstring>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Engine/model/MdlCollide.h"

// The planes go into one flat run with no index per piece: a piece starts at the sum of the plane
// counts before it. With counts 6 and 4 in arrays that began empty, the second piece owns planes 6
// to 9.
void ModelReadCollisionPieces(HFile file, Array<uint32_t>* flags, Array<uint32_t>* planeCounts,
                              Array<MdlPlane>* planes) {
    ASSERT(flags && planeCounts && planes);
    Array<MdlCollideRecord> records;
    ModelReadGroupChunk(file, flags, planeCounts, &records);
    // Flags and counts are paired by index, so arrays passed in with content must already be of
    // equal length.
    ASSERT(flags->Count() == planeCounts->Count());
    for (uint32_t i = 0; i < records.Count(); ++i) {
        // A record is four packed floats, read in the order a, b, c, d.
        ByteReader r(records[i].bytes, 16);
        MdlPlane p;
        p.a = r.F32();
        p.b = r.F32();
        p.c = r.F32();
        p.d = r.F32();
        planes->Append(p);
    }
}

void ModelBuildDecal(HModel model, const Vector3* centre, uint32_t surface, float radius,
                     HHandle* geometry, uint32_t* hash, uint32_t* changed) {
    ModelBuildCollisionMesh(model, centre, surface, radius, geometry, hash, changed);
}

void ModelSetDebugFlag(HModel model, uint32_t value) { MDL_RESOLVE(model)->debugFlag = value; }

uint32_t ModelGetDebugFlag(HModel model) { return MDL_RESOLVE(model)->debugFlag; }
