// A stand-in path-finding library. Its mesh ("tok" data, little-endian):
//   "TOK1", i32 cell count, cells {i32 x0, y0, x1, y1, height},
//   i32 wall count, walls {i32 x0, y0, x1, y1}.
// A position is the cell holding the point, or the nearest cell within the
// search range (the point moved onto it); the height is the cell's; a move
// is blocked by the nearest wall it crosses; a path is the straight line, or
// goes by the first end of the wall that blocks it.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__i386__)
// On 32-bit x86 these functions are called as C++ member functions, with the object in a register;
// a mismatch would corrupt the arguments or the stack.
#define PE_THISCALL __attribute__((thiscall))
#else
#define PE_THISCALL
#endif

namespace {

// A cell of -1 means that no cell was found; otherwise it is an index into the mesh's cells.
struct Position {
    int32_t x, y, cell;
};
struct Request {
    int32_t x, y, range;
};
struct Cell {
    int32_t x0, y0, x1, y1, height;
};
struct Wall {
    int32_t x0, y0, x1, y1;
};

// The table pointer comes first, so a caller can use these structs as C++ objects with virtual
// methods, picking each method by its slot number.
struct Object {
    void* const* vtable;
};
struct Mesh : Object {
    std::vector<Cell> cells;
    std::vector<Wall> walls;
};
struct Collision : Object {
    Wall wall;
};
struct Path : Object {
    std::vector<Position> points;
};

// State shared by the whole library. As a global it starts zeroed: no calls, no failure, no
// handler and no mesh.
struct Log {
    int calls[256];
    int count;
    int released;
    int fail;
    void* handler;
    Mesh* mesh;
};
Log g_log;

// Operations after the 256th are dropped, so the log keeps the earliest ones.
void pLog(int op) {
    if (g_log.count < 256) g_log.calls[g_log.count++] = op;
}

// Fills the slots that have no implementation, so calling one stops the program at once instead of
// jumping through a wild pointer.
PE_THISCALL void pUnexpected(Object*) { std::abort(); }

template <size_t N>
struct Table {
    void* slots[N];
    Table() {
        for (void*& s : slots) s = reinterpret_cast<void*>(&pUnexpected);
    }
};

// ---- Collision and path objects

PE_THISCALL void pCollisionRelease(Collision* c) {
    ++g_log.released;
    delete c;
}
PE_THISCALL void pCollisionEdge(Collision* c, int32_t* out) {
    out[0] = c->wall.x0, out[1] = c->wall.y0, out[2] = c->wall.x1, out[3] = c->wall.y1;
}
PE_THISCALL void pPathRelease(Path* p) {
    ++g_log.released;
    delete p;
}
PE_THISCALL uint32_t pPathCount(Path* p) { return uint32_t(p->points.size()); }
// Points into the path's own storage: valid until the path is released, with its length given by
// slot 1.
PE_THISCALL const Position* pPathPoints(Path* p) { return p->points.data(); }

// Built on the first call and kept for the program's life, so objects can hold a pointer to its
// slots.
const Table<2>& pCollisionTable() {
    static Table<2> t = [] {
        Table<2> v;
        v.slots[0] = reinterpret_cast<void*>(&pCollisionRelease);
        v.slots[1] = reinterpret_cast<void*>(&pCollisionEdge);
        return v;
    }();
    return t;
}
const Table<5>& pPathTable() {
    static Table<5> t = [] {
        Table<5> v;
        v.slots[0] = reinterpret_cast<void*>(&pPathRelease);
        v.slots[1] = reinterpret_cast<void*>(&pPathCount);
        v.slots[4] = reinterpret_cast<void*>(&pPathPoints);
        return v;
    }();
    return t;
}

// ---- The mesh

// The parameter t along a -> b where it crosses the wall, or -1.
double pCross(double ax, double ay, double bx, double by, const Wall& w) {
    // Solves a + t*r = w0 + u*s with cross products. From (0,0) to (10,0) against a wall
    // (4,-5)-(4,5): d = 100, t = 40/100 = 0.4 and u = 50/100 = 0.5, so the move meets the wall's
    // middle after 40% of its way.
    const double rx = bx - ax, ry = by - ay, sx = w.x1 - w.x0, sy = w.y1 - w.y0;
    const double d = rx * sy - ry * sx;
    // Parallel lines count as no crossing, even when the move runs along the wall.
    if (d == 0) return -1;
    const double qx = w.x0 - ax, qy = w.y0 - ay;
    const double t = (qx * sy - qy * sx) / d, u = (qx * ry - qy * rx) / d;
    // A move that starts on a wall (t = 0) is not blocked by it and can leave; one that ends on it
    // (t = 1) is blocked.
    return t > 0 && t <= 1 && u >= 0 && u <= 1 ? t : -1;
}

const Wall* pBlocking(const Mesh* m, double ax, double ay, double bx, double by) {
    const Wall* best = nullptr;
    // Above the largest possible t of 1, so the first crossing found is taken.
    double bestT = 2;
    for (const Wall& w : m->walls) {
        const double t = pCross(ax, ay, bx, by, w);
        if (t >= 0 && t < bestT) bestT = t, best = &w;
    }
    return best;
}

PE_THISCALL Position* pMeshPosition(Mesh* m, Position* out, const Request* r) {
    *out = {r->x, r->y, -1};
    // Starting from the range rejects cells farther away; a range of 0 accepts only cells that
    // hold the point.
    double best = double(r->range);
    for (size_t i = 0; i < m->cells.size(); ++i) {
        const Cell& c = m->cells[i];
        // Clamping gives the cell's nearest point. For x0 = 0, x1 = 100 and a request at 130 it is
        // 100, a distance of 30: accepted with range 30, refused with 20.
        const int32_t x = r->x < c.x0 ? c.x0 : (r->x > c.x1 ? c.x1 : r->x);
        const int32_t y = r->y < c.y0 ? c.y0 : (r->y > c.y1 ? c.y1 : r->y);
        const double d = std::hypot(double(x) - r->x, double(y) - r->y);
        // On equal distances the later cell wins, as on an edge that two cells share.
        if (d <= best) {
            best = d;
            *out = {x, y, int32_t(i)};
        }
    }
    return out;
}
PE_THISCALL double pMeshHeight(Mesh* m, const Position* p) {
    // at() throws for a position without a cell, since -1 becomes a huge index.
    return double(m->cells.at(size_t(p->cell)).height);
}
PE_THISCALL void pMeshPrepareCollision(Mesh*, void*, int32_t) { pLog(44); }
PE_THISCALL void pMeshPreparePathfind(Mesh*, void*, int32_t) { pLog(45); }
// Returns a collision object that the caller releases through its slot 0, or null when the way is
// clear. Only the clear case writes *cell.
PE_THISCALL Object* pMeshFirstCollision(Mesh* m, void*, int32_t, const Position* from, int32_t x,
                                        int32_t y, int32_t* cell) {
    const Wall* w = pBlocking(m, from->x, from->y, x, y);
    if (!w) {
        Position p;
        // With range 0 the end point is never moved: outside every cell, *cell becomes -1.
        const Request r = {x, y, 0};
        pMeshPosition(m, &p, &r);
        *cell = p.cell;
        return nullptr;
    }
    auto* c = new Collision;
    c->vtable = pCollisionTable().slots;
    // A copy, so the collision stays valid after the mesh is gone.
    c->wall = *w;
    return c;
}
PE_THISCALL Object* pMeshFindPath(Mesh* m, void*, int32_t, const Position* from,
                                  const Position* to) {
    auto* p = new Path;
    p->vtable = pPathTable().slots;
    p->points.push_back(*from);
    // At most one corner is added and the detour is not tested again, so a path has two or three
    // points.
    if (const Wall* w = pBlocking(m, from->x, from->y, to->x, to->y))
        p->points.push_back({w->x0, w->y0, 0});
    p->points.push_back(*to);
    return p;
}

// The slot numbers are the caller's interface and must not shift. For the two preparation calls
// they are also the numbers written to the log.
const Table<67>& pMeshTable() {
    static Table<67> t = [] {
        Table<67> v;
        v.slots[18] = reinterpret_cast<void*>(&pMeshPosition);
        v.slots[30] = reinterpret_cast<void*>(&pMeshHeight);
        v.slots[44] = reinterpret_cast<void*>(&pMeshPrepareCollision);
        v.slots[45] = reinterpret_cast<void*>(&pMeshPreparePathfind);
        v.slots[63] = reinterpret_cast<void*>(&pMeshFirstCollision);
        v.slots[66] = reinterpret_cast<void*>(&pMeshFindPath);
        return v;
    }();
    return t;
}

// ---- The root

int32_t pRead(const uint8_t*& p, const uint8_t* end, bool* ok) {
    // ok is only ever cleared here, so a caller can read several values and test once; p stays put
    // on failure.
    if (end - p < 4) {
        *ok = false;
        return 0;
    }
    int32_t v;
    // Copied bytewise because the data may be unaligned.
    std::memcpy(&v, p, 4);
    p += 4;
    return v;
}

// Calls slot 1 of the handler's own table, so PeStandInEntry must have stored a valid handler
// before.
void pReport(const char* type, const char* text) {
    using Report = int32_t(PE_THISCALL*)(void*, const char*, const char*, const void*);
    void* const* table = *static_cast<void* const* const*>(g_log.handler);
    reinterpret_cast<Report>(table[1])(g_log.handler, type, text, nullptr);
}

Object g_shape = {nullptr};
int32_t g_shapeVertices[12];

PE_THISCALL Object* pRootCreateShape(Object*, int32_t count, const int32_t* coords) {
    // Six points of two coordinates fill the 12 stored values exactly; another count would not
    // match the copy below.
    if (count != 6) std::abort();
    std::memcpy(g_shapeVertices, coords, sizeof(g_shapeVertices));
    return &g_shape;
}
PE_THISCALL Object* pRootLoadMesh(Object*, const char* format, uint32_t size, const uint8_t* data,
                                  int32_t) {
    // Logged before any test, so refused loads show up as well.
    pLog(9);
    if (g_log.fail) {
        pReport("Fatal", "stand-in refused the mesh");
        return nullptr;
    }
    // The size test comes before memcmp, which would otherwise read past very short data.
    if (std::strcmp(format, "tok") != 0 || size < 4 || std::memcmp(data, "TOK1", 4) != 0)
        return nullptr;
    const uint8_t* p = data + 4;
    const uint8_t* end = data + size;
    bool ok = true;
    auto* m = new Mesh;
    m->vtable = pMeshTable().slots;
    const int32_t cells = pRead(p, end, &ok);
    // A count larger than the data stops at the first failed read, and a negative one reads no
    // cells. One cell and one wall take 4 + 4 + 20 + 4 + 16 = 48 bytes.
    for (int32_t i = 0; ok && i < cells; ++i) {
        Cell c;
        c.x0 = pRead(p, end, &ok), c.y0 = pRead(p, end, &ok);
        c.x1 = pRead(p, end, &ok), c.y1 = pRead(p, end, &ok);
        c.height = pRead(p, end, &ok);
        m->cells.push_back(c);
    }
    const int32_t walls = pRead(p, end, &ok);
    for (int32_t i = 0; ok && i < walls; ++i) {
        Wall w;
        w.x0 = pRead(p, end, &ok), w.y0 = pRead(p, end, &ok);
        w.x1 = pRead(p, end, &ok), w.y1 = pRead(p, end, &ok);
        m->walls.push_back(w);
    }
    // Leftover bytes refuse the mesh just as missing ones do; a half-read cell or wall goes with
    // it.
    if (!ok || p != end) {
        delete m;
        return nullptr;
    }
    // The release call receives the root, not the mesh, so the mesh is remembered here. Only one
    // is tracked: release it before loading the next.
    g_log.mesh = m;
    return m;
}
PE_THISCALL void pRootMeshReleased(Object*) {
    pLog(18);
    delete g_log.mesh;
    // Cleared so that a repeated release deletes null, which does nothing.
    g_log.mesh = nullptr;
}

const Table<19>& pRootTable() {
    static Table<19> t = [] {
        Table<19> v;
        v.slots[8] = reinterpret_cast<void*>(&pRootCreateShape);
        v.slots[9] = reinterpret_cast<void*>(&pRootLoadMesh);
        v.slots[18] = reinterpret_cast<void*>(&pRootMeshReleased);
        return v;
    }();
    return t;
}

Object g_root = {nullptr};

}  // namespace

extern "C" {

// Must come before any use of the root, whose table is null until then. Each call returns the same
// root and replaces the handler.
__declspec(dllexport) void* PeStandInEntry(void* handler) {
    g_log.handler = handler;
    g_root.vtable = pRootTable().slots;
    return &g_root;
}

// The operations called so far (9 load, 44 and 45 preparation, 18 release).
__declspec(dllexport) int PeStandInCallLog(int* out, int capacity) {
    // The result is the number copied, so a full buffer may mean that more were logged.
    const int n = g_log.count < capacity ? g_log.count : capacity;
    std::memcpy(out, g_log.calls, sizeof(int) * size_t(n));
    return n;
}

// Forgets the log and the counts; the next load fails through the error handler when fail is set.
__declspec(dllexport) void PeStandInReset() {
    // Handler and mesh are kept, so a mesh loaded before the reset can still be released.
    g_log.count = 0;
    g_log.released = 0;
    g_log.fail = 0;
}
// Stays in force for every load until set to 0 or reset, so set it after PeStandInReset.
__declspec(dllexport) void PeStandInSetFailure(int fail) { g_log.fail = fail; }

// Collision and path objects released so far; the shape's vertices into out[12].
__declspec(dllexport) int PeStandInReleased(int32_t* shape) {
    if (shape) std::memcpy(shape, g_shapeVertices, sizeof(g_shapeVertices));
    return g_log.released;
}
}
