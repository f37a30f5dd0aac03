#pragma once
// Path chunks written by tools/pathbuild and the answers the writer computed
// for them by brute force (trapezoids, point locations, routes, obstacles,
// the walk grid).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Engine/Map/Path.h"
#include "Engine/Map/PathData.h"
#include "TestFile.h"

inline std::vector<uint8_t> PathFixtureBytes(const std::string& name) {
    std::vector<uint8_t> bytes = TestReadFile(std::string(ZV_PATH_FIXTURES) + "/" + name);
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
}

inline const uint32_t* PathTestGuid() {
    static const uint32_t guid[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
    return guid;
}

// Imports <name>.path; the bytes are kept alive beside the context.
struct PathFixture {
    std::vector<uint8_t> bytes;
    PathContext* ctx = nullptr;

    explicit PathFixture(const std::string& name) {
        bytes = PathFixtureBytes(name + ".path");
        ctx = PathImport(PathTestGuid(), static_cast<uint32_t>(bytes.size()), bytes.data());
    }
    ~PathFixture() {
        if (ctx) PathDestroy(ctx);
    }
    const PathMap& Map(uint32_t plane) const { return ctx->data->maps[plane]; }
    // Index of a trapezoid within its plane, -1 for none.
    int32_t Index(uint32_t plane, const Trapezoid* t) const {
        if (t == nullptr) return -1;
        return static_cast<int32_t>(t - Map(plane).trapezoids);
    }
};

// Exact distance from a point to a trapezoid (0 inside or on its outline).
inline double PathTestDistance(const Trapezoid* t, double x, double y) {
    if (IPath::PointInTrapezoid(t, float(x), float(y))) return 0;
    const double c[4][2] = {{t->topLeftX, t->topY},
                            {t->topRightX, t->topY},
                            {t->bottomRightX, t->bottomY},
                            {t->bottomLeftX, t->bottomY}};
    double best = 1e300;
    for (int i = 0; i < 4; ++i) {
        double ax = c[i][0], ay = c[i][1], ex = c[(i + 1) % 4][0] - ax, ey = c[(i + 1) % 4][1] - ay;
        double ll = ex * ex + ey * ey;
        double f = ll > 0 ? ((x - ax) * ex + (y - ay) * ey) / ll : 0;
        f = f < 0 ? 0 : (f > 1 ? 1 : f);
        best = std::min(best, std::hypot(x - ax - f * ex, y - ay - f * ey));
    }
    return best;
}

struct PathAnswerTrap {
    uint32_t plane;
    double top, bottom, tlx, trx, blx, brx;
};
struct PathAnswerLocate {
    uint32_t plane;
    float x, y;
    int32_t expected;  // trapezoid index, or for "near" 1 = found within 50
};
struct PathAnswerRoute {
    float x0, y0, x1, y1;
    bool reachable;
    double shortest;
};
struct PathAnswerObst {
    float x, y;
    bool inside;
};
struct PathAnswerSweep {
    float ox, oy, dx, dy, radius;
    double t;  // -1 for none
    float cx, cy;
};

struct PathAnswers {
    std::vector<PathAnswerTrap> traps;
    std::vector<PathAnswerLocate> locate, nearby;
    std::vector<PathAnswerRoute> routes;
    std::vector<PathAnswerObst> obst;
    std::vector<PathAnswerSweep> sweeps;
    uint32_t entries = 0;
    uint32_t gridW = 0, gridH = 0;
    std::string grid;  // rows top down, '0' and '1'

    explicit PathAnswers(const std::string& name) {
        std::ifstream in(std::string(ZV_PATH_FIXTURES) + "/" + name + ".txt");
        EXPECT_TRUE(in.good()) << name;
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            std::string kind;
            s >> kind;
            if (kind == "trap") {
                PathAnswerTrap t;
                uint32_t index;
                s >> t.plane >> index >> t.top >> t.bottom >> t.tlx >> t.trx >> t.blx >> t.brx;
                traps.push_back(t);
            } else if (kind == "locate" || kind == "near") {
                PathAnswerLocate l;
                s >> l.plane >> l.x >> l.y >> l.expected;
                (kind == "locate" ? locate : nearby).push_back(l);
            } else if (kind == "route") {
                PathAnswerRoute r;
                uint32_t plane, reach;
                s >> plane >> r.x0 >> r.y0 >> r.x1 >> r.y1 >> reach >> r.shortest;
                r.reachable = reach != 0;
                routes.push_back(r);
            } else if (kind == "obst") {
                PathAnswerObst o;
                uint32_t inside;
                s >> o.x >> o.y >> inside;
                o.inside = inside != 0;
                obst.push_back(o);
            } else if (kind == "sweep") {
                PathAnswerSweep w;
                s >> w.ox >> w.oy >> w.dx >> w.dy >> w.radius >> w.t >> w.cx >> w.cy;
                sweeps.push_back(w);
            } else if (kind == "entries") {
                s >> entries;
            } else if (kind == "grid") {
                s >> gridW >> gridH;
                std::string row;
                while (s >> row) grid += row;
            }
        }
    }
};
