// Damaged meshes and settings a host or a stored scene can hand the
// detector: it refuses what it cannot index, makes no contact of a
// distance that is no distance, and never hands back a non-finite
// correction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "plugins/cloth/collision/collision_detector.h"
#include "plugins/cloth/collision/tests/soup_mesh.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

bool Finite(const Vec3 &v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void ExpectFiniteCorrections(const SoupMesh &m) {
    for (const AppliedCorrection &c : m.applied) {
        EXPECT_TRUE(Finite(c.dPos) && Finite(c.dVel) && Finite(c.dForce) && Finite(c.normal))
            << c.where << c.index << " dPos " << c.dPos.x << " dForce " << c.dForce.x;
    }
}

TEST(HostileInput, ElementsNamingVerticesOutsideTheMeshAreRefusedAtRegistration) {
    const int32_t big = std::numeric_limits<int32_t>::max();
    struct Case {
        const char *name;
        std::vector<Vec3> positions;
        std::vector<std::array<int32_t, 3>> faces;
        std::vector<std::array<int32_t, 2>> edges;
    } cases[] = {
        {"a face past the count", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 3}}, {}},
        {"a face naming -1", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{-1, 1, 2}}, {}},
        {"an edge naming 2^31 - 1", {{0, 0, 0}, {1, 0, 0}}, {}, {{0, big}}},
        {"an edge naming INT32_MIN", {{0, 0, 0}, {1, 0, 0}}, {}, {{std::numeric_limits<int32_t>::min(), 1}}},
        {"a face of a mesh with no vertex", {}, {{0, 0, 0}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SoupMesh good({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
        SoupMesh bad;
        bad.positions = c.positions;
        bad.faces = c.faces;
        bad.edges = c.edges;
        bad.SetAllFlags(0x7);
        std::unique_ptr<DefaultCollisionDetector> d(static_cast<DefaultCollisionDetector *>(CreateCollisionDetector()));
        d->AddMesh(&good);
        try {
            d->AddMesh(&bad);
            ADD_FAILURE() << "registered";
        } catch (const std::invalid_argument &e) {
            EXPECT_NE(std::string(e.what()).find("names vertex"), std::string::npos) << e.what();
        }
        // The refused mesh left nothing behind: the detector runs on.
        EXPECT_EQ(d->MeshCount(), 1);
        d->Update(1);
        d->CollectContacts(1.0f, kTestAll, kTestAll);
        EXPECT_EQ(d->CheckIntersections(1), 0);
    }
}

// Two long edges of different meshes crossing 0.177 apart, their boxes
// overlapping by far more than any margin below: within a margin of 1 they
// make one edge-edge contact.
int32_t CrossingEdgeContacts(float margin, SoupMesh &a, SoupMesh &b) {
    a = SoupMesh({{-5, -5, -4.75f}, {5, 5, 5.25f}}, {}, 0x1);
    a.AddEdge(0, 1);
    b = SoupMesh({{-5, 5, -5}, {5, -5, 5}}, {}, 0x1);
    b.AddEdge(0, 1);
    std::unique_ptr<VUtils::CollisionDetector> d(CreateCollisionDetector());
    d->AddMesh(&a);
    d->AddMesh(&b);
    d->Update(1);
    d->CollectContacts(margin, kTestAll, kTestAll);
    d->ResolveContacts();
    int32_t n = 0;
    d->Contacts()->StartIteration();
    while (d->Contacts()->Next()) ++n;
    return n;
}

TEST(HostileInput, ACollisionDistanceThatIsNoDistanceMakesNoContact) {
    SoupMesh a, b;
    ASSERT_EQ(CrossingEdgeContacts(1.0f, a, b), 1);
    for (const float margin : {0.0f, -1.0f, -1e30f, kNaN, kInf, -kInf, 1e30f}) {
        SCOPED_TRACE(margin);
        EXPECT_EQ(CrossingEdgeContacts(margin, a, b), 0);
        EXPECT_TRUE(a.applied.empty() && b.applied.empty());
    }
}

// A vertex 0.5 above the middle of a face of another mesh, sliding along it
// and sinking towards it; the face mesh has the friction given.
struct SlidingVertex {
    SoupMesh face{{{-2, -2, 0}, {2, -2, 0}, {0, 2, 0}}, {{0, 1, 2}}, 0x1};
    SoupMesh point{{{0, 0, 0.5f}}, {}, 0x1};

    void Run(float friction, float margin = 1.0f) {
        face.friction = friction;
        point.velocities = {{3, 0, -1}};
        std::unique_ptr<VUtils::CollisionDetector> d(CreateCollisionDetector());
        d->AddMesh(&face);
        d->AddMesh(&point);
        d->Update(1);
        d->CollectContacts(margin, kTestAll, kTestAll);
        d->ResolveContacts();
    }
};

TEST(HostileInput, AFrictionThatIsNoNumberGivesNoneAndNoNaNForce) {
    {
        SlidingVertex s;
        s.Run(0.5f);
        ASSERT_EQ(s.point.applied.size(), 1u);
        EXPECT_NE(s.point.applied[0].dForce.x, 0.0f);
    }
    for (const float friction : {kNaN, kInf, -kInf, -1.0f}) {
        SCOPED_TRACE(friction);
        SlidingVertex s;
        s.Run(friction);
        ASSERT_EQ(s.point.applied.size(), 1u);
        ExpectFiniteCorrections(s.point);
        ExpectFiniteCorrections(s.face);
        // The normal response still acts; only the friction is dropped.
        EXPECT_EQ(s.point.applied[0].dForce, (Vec3{0, 0, 0}));
        EXPECT_GT(s.point.applied[0].dVel.z, 0.0f);
    }
}

TEST(HostileInput, NonFinitePositionsMakeNoContactNoCorrectionAndNoCrossing) {
    // The unit face, with an edge from below it to a vertex with a
    // coordinate that is no number or infinite, listed first so that the
    // edge's box still reaches the face.
    for (const Vec3 wild : {Vec3{kNaN, kNaN, kNaN}, Vec3{0.25f, 0.25f, kNaN}, Vec3{kNaN, 0.25f, 1},
                            Vec3{0.25f, 0.25f, kInf}}) {
        SCOPED_TRACE(std::to_string(wild.x) + " " + std::to_string(wild.z));
        SoupMesh face({{0, 0, -1}, {1, 0, 1}, {0, 1, 1}}, {{0, 1, 2}}, 0x7);
        SoupMesh edge({wild, {0.1f, 0.1f, 0.5f}}, {}, 0x7);
        edge.AddEdge(0, 1);
        std::unique_ptr<VUtils::CollisionDetector> d(CreateCollisionDetector());
        d->AddMesh(&face);
        d->AddMesh(&edge);
        for (const int32_t rebuild : {1, 0}) {
            d->Update(rebuild);
            d->CollectContacts(1.0f, kTestAll, kTestAll);
            d->ResolveContacts();
            EXPECT_EQ(d->CheckIntersections(1), 0);
        }
        ExpectFiniteCorrections(face);
        ExpectFiniteCorrections(edge);
    }
}

TEST(HostileInput, DegenerateMeshesBuildQueryAndCheckWithoutFault) {
    // Every vertex at one point, repeated and zero-area faces, a mesh of
    // one vertex and one of none, all beside a plain face.
    std::vector<Vec3> same(200, Vec3{0.5f, 0.5f, 0.2f});
    std::vector<std::array<int32_t, 3>> faces;
    for (int32_t i = 0; i + 2 < 200; ++i) faces.push_back({i, i + 1, i + 2});
    faces.push_back({0, 0, 0});
    faces.push_back({0, 1, 2});
    faces.push_back({0, 1, 2});
    SoupMesh collapsed(same, faces, 0x7);
    SoupMesh plain({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, 0x7);
    SoupMesh single({{0.25f, 0.25f, 0.1f}}, {}, 0x7);
    SoupMesh none;
    std::unique_ptr<DefaultCollisionDetector> d(static_cast<DefaultCollisionDetector *>(CreateCollisionDetector()));
    for (SoupMesh *m : {&collapsed, &plain, &single, &none}) d->AddMesh(m);
    for (const int32_t rebuild : {1, 0}) {
        d->Update(rebuild);
        d->CollectContacts(0.5f, kTestAll, kTestAll);
        d->ResolveContacts();
        EXPECT_EQ(d->CheckIntersections(1), 0);
    }
    // Every face of the collapsed mesh is degenerate, with a zero frame.
    Sequence<FaceItem> &items = d->Record(0)->faceTree.items;
    items.StartIteration();
    while (FaceItem *f = items.Next()) {
        EXPECT_EQ(f->flags, CollisionFlags::kDegenerateFace);
        EXPECT_EQ(f->normal, (Vec3{0, 0, 0}));
    }
    // The lone vertex and the collapsed point each sit above the plain face.
    EXPECT_GT(d->Contacts()->count, 0);
    for (SoupMesh *m : {&collapsed, &plain, &single}) ExpectFiniteCorrections(*m);
}

}  // namespace
