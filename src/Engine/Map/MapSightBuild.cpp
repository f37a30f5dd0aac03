// Line of sight: the build of the expanded Sight chunk from the collision
// pieces of the map's props and zone models, when a map is expanded.
#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Base/rtl/ByteIo.h"
#include "Base/rtl/EdAssert.h"
#include "Engine/Map/MapPropData.h"
#include "Engine/Map/MapSection.h"
#include "Engine/Map/MapSight.h"
#include "Engine/Map/Zn.h"
#include "Engine/model/MdlPieces.h"
#include "Engine/model/Model.h"

namespace {

// A node deeper than this keeps what reaches it (many instances on one
// spot would split it without end).
constexpr uint32_t kMaxDepth = 24;

// A point is inside where a * x + b * y + c * z + d is not positive for each plane. The vertices
// are derived by pVertices and serve only the bounding boxes; the chunk stores the planes.
struct Piece {
    uint32_t flags;
    std::vector<MdlPlane> planes;
    std::vector<Vector3> vertices;
};

// Shared by all placements of the same name. An unusable model stays in the table too, so a name
// that failed is not loaded again. The offset is -1 until the piece list has been written.
struct Model {
    std::vector<Piece> pieces;
    bool usable = false;
    std::vector<Vector3> vertices;  // every piece's vertices
    int64_t offset = -1;            // of its piece list in the piece blob
};

// One placement: rows maps local to world, and the box is its extent in world x and y. StBuildWith
// owns the instances; the nodes hold plain pointers, and several nodes may point to the same one.
// entry is -1 until the blocker has its number.
struct Instance {
    Model* model;
    float minX, minY, maxX, maxY;
    float rows[3][4];
    uint32_t propId;
    int64_t entry = -1;
};

// Both children exist or neither does. A node with children can still hold instances, namely those
// whose boxes are too large to pass down.
struct Node {
    std::unique_ptr<Node> first, second;
    float split;
    float x0, y0, x1, y1;
    uint32_t axis;
    uint32_t depth;
    std::vector<Instance*> instances;
    uint32_t offset = 0;
};

float pPlane(const MdlPlane& p, const Vector3& v) {
    return p.a * v.x + p.b * v.y + p.c * v.z + p.d;
}

// The corners of a convex piece: the meeting points of every three planes
// that lie inside (within 0.01 of) all its planes.
void pVertices(Piece* piece) {
    const std::vector<MdlPlane>& p = piece->planes;
    const size_t n = p.size();
    // Tries each triple of planes once. A box has 6 planes and so 20 triples; 12 of them contain
    // an opposite pair and are skipped by the determinant test, which leaves the 8 corners.
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            for (size_t k = j + 1; k < n; ++k) {
                const MdlPlane &a = p[i], &b = p[j], &c = p[k];
                // Cramer's rule over the normals' rows.
                const float det = a.a * (b.b * c.c - b.c * c.b) - a.b * (b.a * c.c - b.c * c.a) +
                                  a.c * (b.a * c.b - b.b * c.a);
                // Normals that are parallel or lie in one plane, or nearly so, give no single
                // meeting point, and the division below would blow up.
                if (det > -0.01f && det < 0.01f) continue;
                // A plane's equation is n * v + d = 0, so the right-hand side of the system is -d.
                const float da = -a.d, db = -b.d, dc = -c.d;
                Vector3 v;
                v.x = (da * (b.b * c.c - b.c * c.b) - a.b * (db * c.c - b.c * dc) +
                       a.c * (db * c.b - b.b * dc)) /
                      det;
                v.y = (a.a * (db * c.c - b.c * dc) - da * (b.a * c.c - b.c * c.a) +
                       a.c * (b.a * dc - db * c.a)) /
                      det;
                v.z = (a.a * (b.b * dc - db * c.b) - a.b * (b.a * dc - db * c.a) +
                       da * (b.a * c.b - b.b * c.a)) /
                      det;
                // A corner evaluates to about 0 on its own three planes, so the test needs the
                // slack to keep it. The negated comparison also rejects NaN. Where more than three
                // planes meet, the corner is stored repeatedly, which does not change a bounding
                // box.
                bool inside = true;
                for (const MdlPlane& q : p)
                    if (!(pPlane(q, v) < 0.01f)) inside = false;
                if (inside) piece->vertices.push_back(v);
            }
}

// All or nothing: usable is set only after the last piece, so each early return leaves the whole
// model out of sight tests, even when some pieces were already stored.
void pLoadModel(Model* m, const char16_t* name) {
    HFile f = ModelOpenCollisionStream(name, 0);
    if (!f) return;
    Array<uint32_t> flags, counts;
    Array<MdlPlane> planes;
    ModelReadCollisionPieces(f, &flags, &counts, &planes);
    HandleClose(f);
    if (flags.Count() != counts.Count() || flags.Count() == 0) return;
    uint32_t at = 0;
    for (uint32_t i = 0; i < flags.Count(); ++i) {
        // at never exceeds the plane count, so this subtraction cannot wrap, whereas at +
        // counts[i] could. With 10 planes of which 6 are used, a count of 6 fails against the
        // remaining 4.
        if (planes.Count() - at < counts[i]) return;
        Piece piece;
        // Keeps the four bits that the trace reads, the ST_PIECE_ flags.
        piece.flags = flags[i] & 15;
        for (uint32_t k = 0; k < counts[i]; ++k) piece.planes.push_back(planes[at + k]);
        at += counts[i];
        if (piece.planes.empty()) return;
        pVertices(&piece);
        if (piece.vertices.empty()) return;
        m->vertices.insert(m->vertices.end(), piece.vertices.begin(), piece.vertices.end());
        m->pieces.push_back(std::move(piece));
    }
    m->usable = true;
}

float pArea(float x0, float y0, float x1, float y1) { return (x1 - x0) * (y1 - y0); }

void pInsert(Node* node, Instance* inst);

// Sends the instance to the side its box lies on, or to both when the split cuts it: a box from 4
// to 6 with the split at 5 goes into both halves. A box that only touches the split stays on its
// own side. Nothing is rejected for lying beyond the map rectangle; it goes down the nearer side.
void pInsertChildren(Node* node, Instance* inst) {
    const float lo = node->axis == 0 ? inst->minX : inst->minY;
    const float hi = node->axis == 0 ? inst->maxX : inst->maxY;
    if (lo >= node->split) {
        pInsert(node->second.get(), inst);
    } else if (hi <= node->split) {
        pInsert(node->first.get(), inst);
    } else {
        pInsert(node->first.get(), inst);
        pInsert(node->second.get(), inst);
    }
}

std::unique_ptr<Node> pChild(const Node* parent, float x0, float y0, float x1, float y1) {
    auto c = std::make_unique<Node>();
    c->x0 = x0;
    c->y0 = y0;
    c->x1 = x1;
    c->y1 = y1;
    c->axis = parent->axis ^ 1;
    c->depth = parent->depth + 1;
    // Halves the child's own rectangle across its axis. Only this value is written to the chunk;
    // the trace works out the axis from the level.
    c->split = c->axis == 0 ? (x0 + x1) * 0.5f : (y0 + y1) * 0.5f;
    return c;
}

void pInsert(Node* node, Instance* inst) {
    // The first five instances stay whatever their size. Once there are children the node counts
    // as full even if its own list is empty, so that small boxes keep going down.
    const bool full = node->first || node->instances.size() >= 5;
    const float area = pArea(inst->minX, inst->minY, inst->maxX, inst->maxY);
    const float nodeArea = pArea(node->x0, node->y0, node->x1, node->y1);
    // Only a box of at most a quarter of the node's area goes down; a larger one would mostly land
    // in both children. In a 100 x 100 node the limit is 2500: a 40 x 40 box (1600) descends and a
    // 60 x 50 box (3000) stays, so a node can hold more than five.
    if (full && area <= nodeArea * 0.25f && node->depth < kMaxDepth) {
        if (!node->first) {
            if (node->axis == 0) {
                node->first = pChild(node, node->x0, node->y0, node->split, node->y1);
                node->second = pChild(node, node->split, node->y0, node->x1, node->y1);
            } else {
                node->first = pChild(node, node->x0, node->y0, node->x1, node->split);
                node->second = pChild(node, node->x0, node->split, node->x1, node->y1);
            }
            std::vector<Instance*> held;
            held.swap(node->instances);
            // The held instances go down without the area test of this node; pInsert applies the
            // test again at each child once that is full.
            for (Instance* h : held) pInsertChildren(node, h);
        }
        pInsertChildren(node, inst);
        return;
    }
    node->instances.push_back(inst);
}

// Pre-order, the second child before the first.
void pOrder(Node* node, std::vector<Node*>* out) {
    // Parents precede their children, so the root lands at offset 0 and child offsets are larger
    // than their parent's, as pCheckNodes demands. The piece and blocker tables are numbered by
    // the same order.
    out->push_back(node);
    if (node->second) pOrder(node->second.get(), out);
    if (node->first) pOrder(node->first.get(), out);
}

void pF32(ByteWriter& w, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    w.U32(bits);
}

// The inverse of an affine 3 x 4 placement; a matrix whose determinant is
// at most 1e-8 is kept as it is.
void pInverse(const float m[3][4], float out[3][4]) {
    const float det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                      m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                      m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (det <= 1e-8f) {
        std::memcpy(out, m, sizeof(float) * 12);
        return;
    }
    // The 3 x 3 part is inverted as the adjugate over the determinant.
    const float inv = 1.0f / det;
    float r[3][3];
    r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) * inv;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * inv;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * inv;
    r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) * inv;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * inv;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * inv;
    r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) * inv;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * inv;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * inv;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out[i][j] = r[i][j];
        // The inverse translation is the old one taken through the inverted 3 x 3 part and
        // negated. With scale 2 and an x offset of 10 the row becomes 0.5 and -5, so world x = 14
        // maps to 7 - 5 = 2.
        out[i][3] = -(r[i][0] * m[0][3] + r[i][1] * m[1][3] + r[i][2] * m[2][3]);
    }
}

}  // namespace

uint32_t StBuild(const MapRect* rect, uint32_t size, const uint8_t* packed, Props* props,
                 Zones* zones, Array<uint8_t>* out) {
    // The zone population's models that have collision pieces.
    Array<ZnPlacement> zoneModels{ArrayStep{16384}};
    if (zones) ZnCollectPlacements(zones, 1, 1, &zoneModels);
    return StBuildWith(rect, size, packed, props, zoneModels.Count(), zoneModels.Data(), out);
}

// Gathers placements, turns those with a usable model into instances with world boxes, inserts
// them into the tree, and then flattens pieces, blockers and nodes into three blobs. The blob
// order matters: blockers store piece offsets and nodes store blocker numbers, so each must be
// settled before the next is written.
uint32_t StBuildWith(const MapRect* rect, uint32_t size, const uint8_t* packed, Props* props,
                     uint32_t zoneCount, const ZnPlacement* zoneModels, Array<uint8_t>* out) {
    ASSERT(rect != nullptr && out != nullptr && (size == 0 || packed != nullptr));
    ASSERT(zoneCount == 0 || zoneModels != nullptr);
    ByteReader r(packed, size);
    const uint32_t magic = r.U32(), version = r.U32();
    if (!r.Ok() || magic != ST_MAGIC || version != ST_VERSION) return 0;
    // Nothing has been written to out up to here, so a rejected chunk leaves it as it was.
    if (!MsChunkReadEnd(MS_CHUNK_MODE_STRIPPED, r)) return 0;

    // Instances: the props not excluded from sight (flag bit 7), then the
    // zone population's models (facing +y, no prop id).
    std::unordered_map<std::u16string, std::unique_ptr<Model>, IProps::NameHash, IProps::NameEqual>
        models;
    std::vector<std::unique_ptr<Instance>> instances;
    Array<PropPlacement> placements{ArrayStep{16384}};
    if (props) PropsEnumPlacements(props, &placements);
    // Runs from the back, so that a removal does not shift the entries still to be looked at.
    for (uint32_t i = placements.Count(); i-- > 0;)
        if (placements[i].flags & 0x80) placements.RemoveOrdered(i);
    for (uint32_t k = 0; k < zoneCount; ++k) {
        const ZnPlacement& z = zoneModels[k];
        if (!z.name) continue;
        PropPlacement& p = placements.AppendNew();
        p = PropPlacement{};
        p.name = z.name;
        p.position = {z.x, z.y, z.z};
        p.forward = {0.0f, 1.0f, 0.0f};
        p.up = {z.up[0], z.up[1], z.up[2]};
        p.scale = z.scale;
        // Equal to ST_NO_PROP, which keeps StImport from listing the blocker by prop id.
        p.propId = 0xFFFFFFFFu;
    }
    for (uint32_t i = 0; i < placements.Count(); ++i) {
        const PropPlacement& p = placements[i];
        auto it = models.find(p.name);
        // Each name is loaded once. The models are held by pointer, so the addresses kept in the
        // instances survive growth of the table.
        if (it == models.end()) {
            auto m = std::make_unique<Model>();
            pLoadModel(m.get(), p.name);
            it = models.emplace(std::u16string(p.name), std::move(m)).first;
        }
        Model* m = it->second.get();
        if (!m->usable) continue;
        auto inst = std::make_unique<Instance>();
        inst->model = m;
        inst->propId = p.propId;
        ModelPlacementMatrix(&p.position, &p.forward, &p.up, p.scale, inst->rows[0], inst->rows[1],
                             inst->rows[2]);
        // Only the x and y rows are needed, as the tree is flat. A usable model has at least one
        // vertex, so the box is always set.
        bool firstVertex = true;
        for (const Vector3& v : m->vertices) {
            float w[2];
            for (int row = 0; row < 2; ++row)
                w[row] = inst->rows[row][0] * v.x + inst->rows[row][1] * v.y +
                         inst->rows[row][2] * v.z + inst->rows[row][3];
            if (firstVertex) {
                inst->minX = inst->maxX = w[0];
                inst->minY = inst->maxY = w[1];
                firstVertex = false;
            }
            inst->minX = std::fmin(inst->minX, w[0]);
            inst->maxX = std::fmax(inst->maxX, w[0]);
            inst->minY = std::fmin(inst->minY, w[1]);
            inst->maxY = std::fmax(inst->maxY, w[1]);
        }
        instances.push_back(std::move(inst));
    }

    Node root;
    root.x0 = rect->minX;
    root.y0 = rect->minY;
    root.x1 = rect->maxX;
    root.y1 = rect->maxY;
    root.axis = 0;
    root.depth = 0;
    root.split = (rect->minX + rect->maxX) * 0.5f;
    for (auto& inst : instances) pInsert(&root, inst.get());
    std::vector<Node*> order;
    pOrder(&root, &order);

    // Piece blob.
    Array<uint8_t> pieces, entries, nodes;
    ByteWriter pw(&pieces);
    for (Node* n : order)
        for (Instance* inst : n->instances) {
            Model* m = inst->model;
            // Instances of one model share a single copy of its pieces.
            if (m->offset >= 0) continue;
            m->offset = pieces.Count();
            pw.U32(uint32_t(m->pieces.size()));
            const uint32_t table = pieces.Count();
            // Room for the piece offsets, filled in once each piece's position is known. For two
            // pieces in a list at offset 0, the count takes 4 bytes and the table 8, so the first
            // piece starts at 12; with 6 planes it takes 8 + 96 bytes and the second starts at
            // 116.
            for (size_t k = 0; k < m->pieces.size(); ++k) pw.U32(0);
            for (size_t k = 0; k < m->pieces.size(); ++k) {
                // The data pointer is fetched anew each time, since the writes below can grow and
                // move the array.
                ByteStore32(pieces.Data() + table + 4 * k, pieces.Count());
                const Piece& piece = m->pieces[k];
                pw.U32(piece.flags);
                pw.U32(uint32_t(piece.planes.size()));
                for (const MdlPlane& pl : piece.planes) {
                    pF32(pw, pl.a);
                    pF32(pw, pl.b);
                    pF32(pw, pl.c);
                    pF32(pw, pl.d);
                }
            }
        }
    // Blocker table.
    ByteWriter ew(&entries);
    uint32_t nextEntry = 0;
    for (Node* n : order)
        for (Instance* inst : n->instances) {
            // An instance listed in several nodes gets one entry, so the nodes share its number
            // and the trace can recognise it by its stamp.
            if (inst->entry >= 0) continue;
            inst->entry = nextEntry++;
            // An entry is 4 bytes of piece list offset, 48 of inverse matrix and 4 of prop id, 56
            // in all; StImport and pLocal rely on this layout.
            ew.U32(uint32_t(inst->model->offset));
            float inv[3][4];
            pInverse(inst->rows, inv);
            for (auto& row : inv)
                for (float v : row) pF32(ew, v);
            ew.U32(inst->propId);
        }
    // Node blob, then the child offsets.
    ByteWriter nw(&nodes);
    for (Node* n : order) {
        n->offset = nodes.Count();
        // Both child offsets start at 0, meaning none, because children are written after their
        // parent. A node takes 16 bytes plus 4 per blocker: a root with 3 blockers ends at 28,
        // where its second child would begin.
        nw.U32(0);
        nw.U32(0);
        pF32(nw, n->split);
        nw.U32(uint32_t(n->instances.size()));
        for (Instance* inst : n->instances) nw.U32(uint32_t(inst->entry));
    }
    for (Node* n : order) {
        if (n->first) ByteStore32(nodes.Data() + n->offset, n->first->offset);
        if (n->second) ByteStore32(nodes.Data() + n->offset + 4, n->second->offset);
    }

    ByteWriter w(out);
    w.U32(ST_MAGIC);
    w.U32(ST_VERSION);
    const Array<uint8_t>* sections[3] = {&nodes, &entries, &pieces};
    for (uint32_t id = 0; id < 3; ++id) {
        MsChunkWriteTag(MS_CHUNK_MODE_BLOATED, id, sections[id]->Count(), nullptr, *out);
        // An empty section still gets its tag, since StImport expects all three; a map without
        // blockers has empty blocker and piece sections but still a root node.
        if (!sections[id]->Empty()) out->Append(sections[id]->Data(), sections[id]->Count());
    }
    MsChunkWriteTag(MS_CHUNK_MODE_BLOATED, MS_CHUNK_TAG_END, 0, nullptr, *out);
    return 1;
}
