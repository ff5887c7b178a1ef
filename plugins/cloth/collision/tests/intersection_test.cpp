/*
 * Counts the crossings between a triangle and an edge where the answer can be worked out by hand.
 * The table test hands each row to a helper that builds two meshes and a detector of its own, so
 * no row affects the next. The other tests cover crossings inside one mesh and input that must
 * give none. Each scene goes through Update before its crossings are counted.
 */
#include <gtest/gtest.h>

#include <memory>

#include "plugins/cloth/collision/collision_detector.h"
#include "plugins/cloth/collision/tests/soup_mesh.h"

namespace {

struct Case {
    const char *name;
    Vec3 from, to;
    int32_t edgeFlags, faceFlags;
    int32_t expected;
};

// The face lies in z = 0 with unit legs along x and y, so a point on it has u = x and v = y.
int32_t Check(const Case &c) {
    SoupMesh face({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, c.faceFlags);
    SoupMesh edge({c.from, c.to}, {}, c.edgeFlags);
    edge.AddEdge(0, 1);
    std::unique_ptr<VUtils::CollisionDetector> d(CreateCollisionDetector());
    d->AddMesh(&face);
    d->AddMesh(&edge);
    d->Update(1);
    return d->CheckIntersections(1);
}

TEST(IntersectionCheck, AnEdgeThroughTheUnitFaceOfAnotherMesh) {
    // The border of the face counts as inside, while an edge that only touches the plane with one
    // end does not cross. 0xD is 0x5 plus 0x8, and the pair is left out only when both sides carry
    // 0x8.
    const Case cases[] = {
        {"through the middle", {0.25f, 0.25f, 1}, {0.25f, 0.25f, -1}, 0x5, 0x5, 1},
        {"the other way", {0.25f, 0.25f, -1}, {0.25f, 0.25f, 1}, 0x5, 0x5, 1},
        {"outside: u + v = 1.5", {0.75f, 0.75f, 1}, {0.75f, 0.75f, -1}, 0x5, 0x5, 0},
        {"ending on the plane", {0.25f, 0.25f, 1}, {0.25f, 0.25f, 0}, 0x5, 0x5, 0},
        {"starting on the plane", {0.25f, 0.25f, 0}, {0.25f, 0.25f, -1}, 0x5, 0x5, 0},
        {"on the border u = 0", {0, 0.25f, 1}, {0, 0.25f, -1}, 0x5, 0x5, 1},
        {"on the border u + v = 1", {0.5f, 0.5f, 1}, {0.5f, 0.5f, -1}, 0x5, 0x5, 1},
        {"in the plane", {-1, 0.25f, 0}, {2, 0.25f, 0}, 0x5, 0x5, 0},
        {"no check flag", {0.25f, 0.25f, 1}, {0.25f, 0.25f, -1}, 0x1, 0x5, 0},
        {"not colliding", {0.25f, 0.25f, 1}, {0.25f, 0.25f, -1}, 0x4, 0x5, 0},
        {"both immovable", {0.25f, 0.25f, 1}, {0.25f, 0.25f, -1}, 0xD, 0xD, 0},
        {"one immovable", {0.25f, 0.25f, 1}, {0.25f, 0.25f, -1}, 0x5, 0xD, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Check(c), c.expected) << c.name;
    }
}

TEST(IntersectionCheck, CrossingsWithinOneMeshCountOnlyWithSelf) {
    // One mesh: the unit face and a separate edge through it.
    SoupMesh m({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.25f, 0.25f, 1}, {0.25f, 0.25f, -1}}, {{0, 1, 2}}, 0x7);
    // The constructor derives edges from faces only, so this one is added by hand. The expected
    // count of 1 also means that the face's own three edges add nothing.
    m.AddEdge(3, 4);
    std::unique_ptr<VUtils::CollisionDetector> d(CreateCollisionDetector());
    d->AddMesh(&m);
    d->Update(1);
    EXPECT_EQ(d->CheckIntersections(1), 1);
    EXPECT_EQ(d->CheckIntersections(0), 0);
    // Without the self-collision flag the mesh is not tested against itself.
    m.SetAllFlags(0x5);
    d->Update(0);
    EXPECT_EQ(d->CheckIntersections(1), 0);
}

TEST(IntersectionCheck, DegenerateFacesAndEmptyDetectors) {
    std::unique_ptr<VUtils::CollisionDetector> empty(CreateCollisionDetector());
    empty->Update(1);
    EXPECT_EQ(empty->CheckIntersections(1), 0);

    // The three corners lie on one line and enclose no area. The edge passes through (0.5, 0, 0)
    // on that line and still must not count.
    SoupMesh flat({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 2}}, 0x5);
    SoupMesh edge({{0.5f, 0, 1}, {0.5f, 0, -1}}, {}, 0x5);
    edge.AddEdge(0, 1);
    std::unique_ptr<VUtils::CollisionDetector> d(CreateCollisionDetector());
    d->AddMesh(&flat);
    d->AddMesh(&edge);
    d->Update(1);
    EXPECT_EQ(d->CheckIntersections(1), 0);
}

}  // namespace
