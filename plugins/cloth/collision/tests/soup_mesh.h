#pragma once
// A triangle-soup collision mesh for the detector's tests: it answers from
// plain arrays and records every correction the detector applies.

#include <array>
#include <random>
#include <vector>

#include "plugins/cloth/collision/collision_mesh.h"

struct AppliedCorrection {
    char where;  // 'v', 'e' or 'f'
    int32_t index;
    float a, b;
    Vec3 dPos, dVel, dForce, normal;
};

class SoupMesh : public VUtils::CollisionMesh {
public:
    SoupMesh() = default;
    // Edges are derived from the faces: every vertex pair once, in the
    // order the faces first name them.
    SoupMesh(std::vector<Vec3> positions, std::vector<std::array<int32_t, 3>> faces, int32_t flags = 0x7);
    virtual ~SoupMesh() = default;

    void SetAllFlags(int32_t flags) { flags_.assign(positions.size(), flags); }
    void AddEdge(int32_t a, int32_t b) { edges.push_back({a, b}); }
    void Translate(const Vec3 &by) {
        for (Vec3 &p : positions) p += by;
    }

    float Friction() override { return friction; }
    int32_t VertexCount() override { return static_cast<int32_t>(positions.size()); }
    int32_t EdgeCount() override { return static_cast<int32_t>(edges.size()); }
    void GetEdge(int32_t e, int32_t out[2]) override;
    int32_t FaceCount() override { return static_cast<int32_t>(faces.size()); }
    void GetFace(int32_t f, int32_t out[3]) override;
    void BeginCollisionPass() override { ++passes; }
    Vec3 *VertexPosition(Vec3 *out, int32_t i) override;
    int32_t VertexFlags(int32_t i) override { return flags_[static_cast<size_t>(i)]; }
    Vec3 *VertexPosition2(Vec3 *out, int32_t i) override { return VertexPosition(out, i); }
    Vec3 *VertexVelocity(Vec3 *out, int32_t i) override;
    Vec3 *VertexAcceleration(Vec3 *out, int32_t) override;
    Vec3 *EdgePoint(Vec3 *out, int32_t e, float t) override;
    Vec3 *EdgeVelocity(Vec3 *out, int32_t e, float t) override;
    Vec3 *EdgeAcceleration(Vec3 *out, int32_t, float) override;
    Vec3 *FacePoint(Vec3 *out, int32_t f, float u, float v) override;
    Vec3 *FaceVelocity(Vec3 *out, int32_t f, float u, float v) override;
    Vec3 *FaceAcceleration(Vec3 *out, int32_t, float, float) override;
    void ApplyAtVertex(int32_t i, const Vec3 *dPos, const Vec3 *dVel, const Vec3 *dForce, const Vec3 *normal) override;
    void ApplyAtEdge(int32_t e, float t, const Vec3 *dPos, const Vec3 *dVel, const Vec3 *dForce,
                     const Vec3 *normal) override;
    void ApplyAtFace(int32_t f, float u, float v, const Vec3 *dPos, const Vec3 *dVel, const Vec3 *dForce,
                     const Vec3 *normal) override;
    float VertexResponse(int32_t) override { return 1.0f; }
    float EdgeResponse(int32_t, float) override { return 1.0f; }
    float FaceResponse(int32_t, float, float) override { return 1.0f; }

    Vec3 Velocity(int32_t i) const { return velocities.empty() ? Vec3{0, 0, 0} : velocities[static_cast<size_t>(i)]; }

    std::vector<Vec3> positions;
    std::vector<Vec3> velocities;  // empty: all at rest
    std::vector<std::array<int32_t, 3>> faces;
    std::vector<std::array<int32_t, 2>> edges;
    std::vector<AppliedCorrection> applied;
    float friction = 0.0f;
    int passes = 0;

private:
    std::vector<int32_t> flags_;
};

// Test meshes built in code.
SoupMesh MakeGrid(int nx, int ny, float edge, const Vec3 &origin, int32_t flags = 0x7);
SoupMesh MakeUVSphere(float radius, int segments, int rings, int32_t flags = 0x1 | 0x4 | 0x8);
// Folds an n x n grid of edge 1 over itself four times, with a seeded jitter.
void CrumpleCloth(SoupMesh &cloth, int n, std::mt19937 &rng);
// Drapes a grid centred over a sphere at the origin onto it, gap outside it
// and crossing none of its faces.
void DrapeOverSphere(SoupMesh &cloth, float radius, float gap);
