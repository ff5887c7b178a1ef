/*
 * Supplies the detector tests with a plain triangle mesh that answers queries from its arrays and
 * logs the corrections it is given. Points and velocities on edges and faces are blended linearly
 * from the corners. Corrections do not move the mesh; they pile up in a list that a test reads,
 * applies or clears itself. Further functions build a flat grid and a sphere, and reshape a cloth
 * by changing its positions while its faces and edges stay as they were.
 */
#include "plugins/cloth/collision/tests/soup_mesh.h"

#include <cmath>
#include <set>
#include <utility>

// Derives the edges from the faces, each pair of vertices once, in the direction of the first face
// that names it. Faces {0, 1, 2} and {1, 3, 2} give 0-1, 1-2, 2-0, 1-3 and 3-2; the second face's
// 2-1 is already there as 1-2. Edge numbers therefore depend on the order of the faces.
SoupMesh::SoupMesh(std::vector<Vec3> p, std::vector<std::array<int32_t, 3>> f, int32_t flags)
    : positions(std::move(p)), faces(std::move(f)) {
    SetAllFlags(flags);
    std::set<std::pair<int32_t, int32_t>> seen;
    for (const auto &face : faces) {
        for (int k = 0; k < 3; ++k) {
            const int32_t a = face[static_cast<size_t>(k)], b = face[static_cast<size_t>((k + 1) % 3)];
            if (seen.insert({std::min(a, b), std::max(a, b)}).second) edges.push_back({a, b});
        }
    }
}

// The index must be in range; nothing here checks it.
void SoupMesh::GetEdge(int32_t e, int32_t out[2]) {
    out[0] = edges[static_cast<size_t>(e)][0];
    out[1] = edges[static_cast<size_t>(e)][1];
}

void SoupMesh::GetFace(int32_t f, int32_t out[3]) {
    for (size_t k = 0; k < 3; ++k) out[k] = faces[static_cast<size_t>(f)][k];
}

Vec3 *SoupMesh::VertexPosition(Vec3 *out, int32_t i) {
    *out = positions[static_cast<size_t>(i)];
    return out;
}

Vec3 *SoupMesh::VertexVelocity(Vec3 *out, int32_t i) {
    *out = Velocity(i);
    return out;
}

// The mesh has no accelerations, so this and its edge and face counterparts report zero
// everywhere.
Vec3 *SoupMesh::VertexAcceleration(Vec3 *out, int32_t) {
    *out = {0, 0, 0};
    return out;
}

// t runs from the first stored end to the second: t = 0.25 weighs them 0.75 and 0.25.
Vec3 *SoupMesh::EdgePoint(Vec3 *out, int32_t e, float t) {
    const auto &ed = edges[static_cast<size_t>(e)];
    *out = positions[static_cast<size_t>(ed[0])] * (1 - t) + positions[static_cast<size_t>(ed[1])] * t;
    return out;
}

Vec3 *SoupMesh::EdgeVelocity(Vec3 *out, int32_t e, float t) {
    const auto &ed = edges[static_cast<size_t>(e)];
    *out = Velocity(ed[0]) * (1 - t) + Velocity(ed[1]) * t;
    return out;
}

Vec3 *SoupMesh::EdgeAcceleration(Vec3 *out, int32_t, float) {
    *out = {0, 0, 0};
    return out;
}

// u belongs to the second corner and v to the third, the first taking the rest: u = v = 0.25 gives
// weights 0.5, 0.25 and 0.25.
Vec3 *SoupMesh::FacePoint(Vec3 *out, int32_t f, float u, float v) {
    const auto &fc = faces[static_cast<size_t>(f)];
    *out = positions[static_cast<size_t>(fc[0])] * (1 - u - v) + positions[static_cast<size_t>(fc[1])] * u +
           positions[static_cast<size_t>(fc[2])] * v;
    return out;
}

// Uses the weights of FacePoint, so both describe the same point of the face.
Vec3 *SoupMesh::FaceVelocity(Vec3 *out, int32_t f, float u, float v) {
    const auto &fc = faces[static_cast<size_t>(f)];
    *out = Velocity(fc[0]) * (1 - u - v) + Velocity(fc[1]) * u + Velocity(fc[2]) * v;
    return out;
}

Vec3 *SoupMesh::FaceAcceleration(Vec3 *out, int32_t, float, float) {
    *out = {0, 0, 0};
    return out;
}

// Copies the values into the log, so the caller's vectors need not outlive the call. The two zeros
// fill the weights, which a vertex does not need.
void SoupMesh::ApplyAtVertex(int32_t i, const Vec3 *dPos, const Vec3 *dVel, const Vec3 *dForce, const Vec3 *n) {
    applied.push_back({'v', i, 0, 0, *dPos, *dVel, *dForce, *n});
}

void SoupMesh::ApplyAtEdge(int32_t e, float t, const Vec3 *dPos, const Vec3 *dVel, const Vec3 *dForce,
                           const Vec3 *n) {
    applied.push_back({'e', e, t, 0, *dPos, *dVel, *dForce, *n});
}

void SoupMesh::ApplyAtFace(int32_t f, float u, float v, const Vec3 *dPos, const Vec3 *dVel, const Vec3 *dForce,
                           const Vec3 *n) {
    applied.push_back({'f', f, u, v, *dPos, *dVel, *dForce, *n});
}

// nx and ny count cells, so there are (nx + 1) * (ny + 1) vertices, stored row by row along x.
// With 50 by 50 cells, the centre is vertex 25 * 51 + 25 = 1300.
SoupMesh MakeGrid(int nx, int ny, float edge, const Vec3 &origin, int32_t flags) {
    std::vector<Vec3> p;
    std::vector<std::array<int32_t, 3>> f;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) p.push_back(origin + Vec3{i * edge, 0, j * edge});
    const int w = nx + 1;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            const int a = j * w + i;
            // Both triangles share the diagonal from a + 1 to a + w and are wound alike, with
            // their normals towards -y.
            f.push_back({a, a + 1, a + w});
            f.push_back({a + 1, a + w + 1, a + w});
        }
    return SoupMesh(std::move(p), std::move(f), flags);
}

// Each pole is a single vertex, with rings - 1 circles between them: 32 segments and 16 rings make
// 2 + 15 * 32 = 482 vertices. All faces are wound so that their normals point outwards.
SoupMesh MakeUVSphere(float radius, int segments, int rings, int32_t flags) {
    std::vector<Vec3> p;
    std::vector<std::array<int32_t, 3>> f;
    const double pi = 3.14159265358979323846;
    p.push_back({0, radius, 0});
    for (int r = 1; r < rings; ++r) {
        const double th = pi * r / rings;
        for (int s = 0; s < segments; ++s) {
            const double ph = 2 * pi * s / segments;
            p.push_back({static_cast<float>(radius * std::sin(th) * std::cos(ph)),
                         static_cast<float>(radius * std::cos(th)),
                         static_cast<float>(radius * std::sin(th) * std::sin(ph))});
        }
    }
    p.push_back({0, -radius, 0});
    const int bottom = static_cast<int>(p.size()) - 1;
    // The modulo closes each circle: with 32 segments, at(1, 32) is at(1, 0), vertex 1.
    auto at = [&](int r, int s) { return 1 + (r - 1) * segments + (s % segments); };
    for (int s = 0; s < segments; ++s) f.push_back({0, at(1, s + 1), at(1, s)});
    for (int r = 1; r < rings - 1; ++r)
        for (int s = 0; s < segments; ++s) {
            f.push_back({at(r, s), at(r, s + 1), at(r + 1, s)});
            f.push_back({at(r, s + 1), at(r + 1, s + 1), at(r + 1, s)});
        }
    for (int s = 0; s < segments; ++s) f.push_back({bottom, at(rings - 1, s), at(rings - 1, s + 1)});
    return SoupMesh(std::move(p), std::move(f), flags);
}

// Folds the cloth four times, along x and z in turn, then shakes every vertex. The fold lines fall
// between 0.3 n and 0.7 n, so the cloth should span about 0 to n on both axes. The result depends
// on the state of the generator passed in.
void CrumpleCloth(SoupMesh &cloth, int n, std::mt19937 &rng) {
    std::uniform_real_distribution<float> line(0.3f * n, 0.7f * n), jitter(-0.08f, 0.08f);
    for (int fold = 0; fold < 4; ++fold) {
        const float c = line(rng);
        const bool alongX = fold % 2 == 0;
        for (Vec3 &p : cloth.positions) {
            float &u = alongX ? p.x : p.z;
            if (u > c) {
                // Mirrors the part beyond the line: with c = 5, u = 7 lands on 3. The height is
                // mirrored too, so the first fold lifts y = 0 to 0.45.
                u = 2 * c - u;
                p.y = 0.45f * static_cast<float>(fold + 1) - p.y;
            }
        }
    }
    for (Vec3 &p : cloth.positions) p += Vec3{jitter(rng), jitter(rng), jitter(rng)};
}

// Replaces only the heights and takes the sphere to be centred at the origin.
void DrapeOverSphere(SoupMesh &cloth, float radius, float gap) {
    // Every vertex within reach lies gap out along its radius, the rest hang
    // down and out at 45 degrees: a vertical drop beside the sphere would
    // make chords across its silhouette that cut into it.
    const float outer = radius + gap;
    for (Vec3 &p : cloth.positions) {
        const float r = std::sqrt(p.x * p.x + p.z * p.z);
        // Both branches give 0 at r = outer, so the sheet has no step there. With radius 50 and
        // gap 2, r = 20 gives sqrt(2704 - 400) = 48 and r = 60 gives -8.
        p.y = r < outer ? std::sqrt(outer * outer - r * r) : outer - r;
    }
}
