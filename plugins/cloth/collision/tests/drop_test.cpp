// The detector in the loop the substep integrator runs it in, with a
// minimal explicit integrator standing in for the engine: the cloth takes
// every correction in full, the deflector none.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "plugins/cloth/collision/collision_detector.h"
#include "plugins/cloth/collision/tests/brute_force.h"

namespace {

struct Drop {
    SoupMesh sphere = MakeUVSphere(50, 32, 16, 0x1 | 0x4 | 0x8);
    SoupMesh cloth = MakeGrid(50, 50, 4.0f, {-100, 70, -100}, 0x1 | 0x4);
    std::unique_ptr<VUtils::CollisionDetector> detector{CreateCollisionDetector()};

    Drop() {
        cloth.velocities.assign(cloth.positions.size(), Vec3{0, 0, 0});
        detector->AddMesh(&sphere);
        detector->AddMesh(&cloth);
    }

    // Corrections recorded at an edge or face point go to its corners by
    // their weights.
    void Spread(const AppliedCorrection &c, std::vector<Vec3> &dPos, std::vector<Vec3> &dVel) const {
        auto add = [&](int32_t v, float w) {
            dPos[static_cast<size_t>(v)] += c.dPos * w;
            dVel[static_cast<size_t>(v)] += c.dVel * w;
        };
        if (c.where == 'v') {
            add(c.index, 1);
        } else if (c.where == 'e') {
            const auto &e = cloth.edges[static_cast<size_t>(c.index)];
            add(e[0], 1 - c.a);
            add(e[1], c.a);
        } else {
            const auto &f = cloth.faces[static_cast<size_t>(c.index)];
            add(f[0], 1 - c.a - c.b);
            add(f[1], c.a);
            add(f[2], c.b);
        }
    }

    // One frame of `substeps` steps, 1/24 s long.
    void Frame(int substeps) {
        const float h = 1.0f / 24 / static_cast<float>(substeps);
        for (int i = 0; i < substeps; ++i) {
            detector->Update(i == 0);
            detector->CollectContacts(3.0f, kTestAll, kTestAll);
            cloth.applied.clear();
            detector->ResolveContacts();
            std::vector<Vec3> dPos(cloth.positions.size(), Vec3{0, 0, 0}), dVel = dPos;
            for (const AppliedCorrection &c : cloth.applied) Spread(c, dPos, dVel);
            for (size_t k = 0; k < cloth.positions.size(); ++k) {
                cloth.velocities[k] += Vec3{0, -500, 0} * h + dVel[k];
                cloth.positions[k] += cloth.velocities[k] * h + dPos[k];
            }
        }
        detector->Update(0);
    }
};

TEST(DetectorInTheLoop, ClothDroppedOnASphereStaysOutsideAndNeverCrossesIt) {
    Drop drop;
    const std::vector<Vec3> sphereBefore = drop.sphere.positions;
    // The inscribed radius of the sphere mesh: no face comes closer to the centre.
    float inscribed = 50;
    for (const auto &f : drop.sphere.faces) {
        const Vec3 &a = drop.sphere.positions[static_cast<size_t>(f[0])];
        const Vec3 n = (drop.sphere.positions[static_cast<size_t>(f[1])] - a)
                           .Cross(drop.sphere.positions[static_cast<size_t>(f[2])] - a)
                           .Normalized();
        inscribed = std::min(inscribed, std::fabs(a.Dot(n)));
    }
    std::vector<BruteMesh> brute{{&drop.sphere, drop.sphere.positions}, {&drop.cloth, drop.cloth.positions}};
    float lowestTop = 1e9f;
    // Free fall reaches the margin in about seven frames.
    for (int frame = 0; frame < 16; ++frame) {
        drop.Frame(3);
        for (const Vec3 &p : drop.cloth.positions) {
            ASSERT_GE(p.Length(), inscribed) << "frame " << frame;
        }
        ASSERT_EQ(BruteForceIntersects(brute, 0), 0) << "frame " << frame;
        EXPECT_EQ(drop.detector->CheckIntersections(1), 0) << "frame " << frame;
        lowestTop = std::min(lowestTop, drop.cloth.positions[25 * 51 + 25].y);
    }
    // The cloth's centre came down onto the sphere's pole and rests near the
    // collision distance above it.
    EXPECT_LT(lowestTop, 50 + 4.5f);
    EXPECT_GT(drop.cloth.positions[25 * 51 + 25].y, 50.0f);
    EXPECT_EQ(drop.sphere.positions, sphereBefore);
}

TEST(DetectorInTheLoop, TwoRunsGiveIdenticalPositions) {
    Drop a, b;
    for (int frame = 0; frame < 10; ++frame) {
        a.Frame(3);
        b.Frame(3);
    }
    ASSERT_EQ(a.cloth.positions.size(), b.cloth.positions.size());
    EXPECT_EQ(std::memcmp(a.cloth.positions.data(), b.cloth.positions.data(), a.cloth.positions.size() * sizeof(Vec3)), 0);
    EXPECT_NE(a.cloth.positions[0], (Vec3{-100, 70, -100}));
}

}  // namespace
