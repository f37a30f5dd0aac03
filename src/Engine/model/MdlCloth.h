#pragma once
// Cloth of model files: meshes whose free vertices the graphics engine
// simulates while the locked ones (vertices 0 to k - 1) stay on the model.
// Expansion (ClothExpand) turns the packed records of a geometry chunk into
// the expanded records that loading keeps: vertices ordered for the
// simulation, distance constraints with rest lengths, weights as floats and,
// unless the record asks otherwise, a reduced simulation mesh to which the
// other render vertices are bound by three weights each. Loading reads the
// expanded records with MdlClothParse into MdlClothRecord, which holds the
// record's fields and arrays and no engine handle: the model instances make
// the engine's cloth of it.
//
//   // geometry chunk loader, at the cloth section (section flag 0x20):
//   Array<MdlClothRecord> cloth;
//   if (!MdlClothParse(&reader, &cloth)) return 16;
//
//   // geometry expansion, at the packed cloth section {u32 size; u32 count}:
//   if (!ClothExpand(size, count, records, &expanded)) { /* chunk fails */ }
//
// Records that break the layout (arrays past the section, indices past the
// vertices, weights of locked vertices, zero-length constraints, a reduced
// cloth without locked vertices) are rejected, never trusted.

#include <cstdint>
#include <cstring>

#include "Base/rtl/Array.h"
#include "Base/rtl/ByteIo.h"
#include "Engine/model/MeshReduce.h"

enum : uint32_t {
    // Cloth flags: no reduced simulation mesh (given, or none could be made).
    MDL_CLOTH_NO_REDUCTION = 0x2,
    // Cloth flags: a binding word for every vertex, else for the locked ones.
    MDL_CLOTH_BIND_ALL = 0x40,
    MDL_CLOTH_PACKED_HEAD = 31,
    MDL_CLOTH_EXPANDED_HEAD = 46,
    MDL_CLOTH_ANCHOR_WORDS = 9,  // 36-byte anchor records, word 0 a bone index
};

// An expanded cloth record. Vertices are 3 + 2 * texSets floats each
// (position, then the texture coordinate pairs).
struct MdlClothRecord {
    uint32_t boneSetCount = 0;
    uint32_t boneTotal = 0;
    uint32_t material = 0;
    uint8_t flags = 0;
    uint32_t weightBits = 0;  // f32 bits: the simulation weight (MdlClothGetWeight)
    uint8_t iterations = 0;   // constraint passes a step, 1 to 31 in sound records
    uint8_t bend = 0;
    uint8_t texSets = 0;
    uint16_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint32_t lockedCount = 0;
    uint32_t anchorCount = 0;
    uint16_t weightCount = 0;     // vertexCount - lockedCount, or 0
    uint16_t edgeCount = 0;       // constraints of the full mesh
    uint16_t simEdgeCount = 0;    // constraints of the simulation mesh
    uint16_t simVertexCount = 0;  // 0 without reduction
    uint32_t simIndexCount = 0;   // 0 without reduction

    Array<uint32_t> boneSetCounts;
    Array<uint32_t> bones;
    Array<uint32_t> bindings;
    Array<float> vertices;
    Array<uint16_t> indices;
    Array<uint32_t> anchors;  // anchorCount * 9 words
    Array<float> weights;     // free vertex k + i at i
    Array<uint16_t> edges;    // pairs
    Array<float> restLengths;
    Array<uint16_t> simEdges;  // pairs
    Array<float> simRestLengths;
    Array<uint16_t> simIndices;
    // Per render vertex (vertexCount - simVertexCount of them, from
    // simVertexCount on): three weights and the three simulation vertices.
    Array<float> bindWeights;
    Array<uint16_t> bindTriangles;
};

// The simulation weight of a record: it divides the wind and scales gravity.
inline float MdlClothGetWeight(const MdlClothRecord& cloth) {
    float w;
    std::memcpy(&w, &cloth.weightBits, 4);
    return w;
}

// Floats a vertex of a record with t texture sets.
inline uint32_t MdlClothVertexFloats(uint32_t texSets) { return 3 + 2 * texSets; }

// Expands count packed records (packedSize bytes from records) and appends
// the expanded records to out. Returns 1, or 0 with out as it was when a
// record does not fit the packed size or breaks the layout.
uint32_t ClothExpand(uint32_t packedSize, uint32_t count, const void* records, Array<uint8_t>* out);

// Distance constraints of a mesh: every triangle edge (as {smaller, larger})
// and, with bend, the pair of vertices across each edge shared by two
// triangles, in insertion order; kept when the larger index is at least
// lockedCount, with the distance of the two positions. Returns 0 (pairs and
// lengths partly filled) when a kept pair has length 0.001 or less.
uint32_t ClothBuildConstraints(const float* vertices, uint32_t stride, uint32_t vertexCount,
                               uint32_t indexCount, const uint16_t* indices, uint32_t lockedCount,
                               const MeshAdjacency* adjacency, uint32_t bend,
                               Array<uint16_t>* pairs, Array<float>* lengths);

// Builds the reduced simulation mesh of cloth (whose vertices, indices,
// bindings and flags are those of the packed record), reorders the vertices
// (locked ones, then those of the reduced mesh, then the rest), binds the
// render vertices to the reduced triangles and sets the weights from the
// 3-byte weight records {u16 vertex; u8 weight} of the reader. Returns 0 when
// the record cannot be reduced soundly (an unused vertex, a weight of a
// locked vertex, a render vertex no triangle can hold).
uint32_t ClothReduce(MdlClothRecord* cloth, const MeshAdjacency* adjacency,
                     ByteReader weightRecords);

// 1 when every locked vertex is used by the simulation mesh and every edge
// can be reached from a locked vertex; else 0 (an unreached edge is logged).
// indexCount must be a nonzero multiple of 3 and lockedCount nonzero.
uint32_t ClothValidate(uint32_t simVertexCount, uint32_t indexCount, const uint16_t* indices,
                       uint32_t lockedCount);

// Reads the cloth section of a geometry chunk ({u32 byte size; u32 count}
// and count expanded records) from the reader into out. Returns 0 when a
// record runs past the reader or breaks the layout.
uint32_t MdlClothParse(ByteReader* reader, Array<MdlClothRecord>* out);

// Appends the expanded form of a record.
void MdlClothWrite(const MdlClothRecord& cloth, Array<uint8_t>* out);
