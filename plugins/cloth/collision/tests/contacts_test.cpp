/*
 * Places points, segments, faces and small grids at chosen distances, then checks which contacts
 * the detector generates and which corrections it hands back. A test registers its meshes through
 * Detector, may move them, and calls Collect, which updates, collects and returns copies.
 * ResolveContacts works on the detector's own list, not on those copies, and its corrections
 * gather in each SoupMesh's applied list. The detector refers to the meshes by address, so they
 * must stay in place while it is used. Two tests run in a child process, because their failure
 * would be a hang or an abort.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "plugins/cloth/collision/collision_detector.h"
#include "plugins/cloth/collision/tests/soup_mesh.h"
#include "plugins/cloth/collision/tests/tree_support.h"

namespace {

using Meshes = std::vector<SoupMesh *>;

// Update must come first, since it brings positions, velocities and flags from the meshes into the
// detector. A further call starts a new contact list instead of adding to the last one.
std::vector<CollisionContact> Collect(DefaultCollisionDetector &d, float margin, int32_t pair = kTestAll,
                                      int32_t self = kTestAll) {
    d.Update(1);
    d.CollectContacts(margin, pair, self);
    std::vector<CollisionContact> out;
    d.contacts.StartIteration();
    while (CollisionContact *c = d.contacts.Next()) out.push_back(*c);
    return out;
}

// The meshes stay with the caller. Their positions at this moment become the rest shape, so a test
// that needs another rest shape moves vertices after this call.
std::unique_ptr<DefaultCollisionDetector> Detector(const Meshes &meshes) {
    auto d = std::unique_ptr<DefaultCollisionDetector>(static_cast<DefaultCollisionDetector *>(CreateCollisionDetector()));
    for (SoupMesh *m : meshes) d->AddMesh(m);
    return d;
}

SoupMesh Point(const Vec3 &p, int32_t flags = 0x1) { return SoupMesh({p}, {}, flags); }

// The edge has to be added by hand, as there is no face to bring one. Both end points remain
// vertices of the mesh and make contacts of their own.
SoupMesh Segment(const Vec3 &a, const Vec3 &b, int32_t flags = 0x1) {
    SoupMesh m({a, b}, {}, flags);
    m.AddEdge(0, 1);
    return m;
}

// Needed because one pair of meshes can make several kinds at once: a point near a face may also
// be near its corners and edges.
std::vector<CollisionContact> OfKind(const std::vector<CollisionContact> &all, int32_t kind) {
    std::vector<CollisionContact> out;
    for (const auto &c : all)
        if (c.kind == kind) out.push_back(c);
    return out;
}

// Rebuilds a contact's point on one side from the element index and s, t. Side A is an edge for
// edge-edge and a vertex otherwise; side B is a vertex, an edge or a face depending on the kind.
Vec3 PointOf(VUtils::CollisionMesh *m, int32_t kind, bool sideA, const CollisionContact &c) {
    Vec3 p{};
    const int32_t e = sideA ? c.elementA : c.elementB;
    // The conditional binds looser than ||, so both comparisons after the colon belong to side B.
    // On side B the edge parameter is t for edge-edge but s for vertex-edge, where the vertex
    // needs no parameter.
    if (sideA ? kind == kContactEdgeEdge : kind == kContactVertexEdge || kind == kContactEdgeEdge)
        m->EdgePoint(&p, e, sideA ? c.s : (kind == kContactEdgeEdge ? c.t : c.s));
    else if (!sideA && kind == kContactVertexFace)
        m->FacePoint(&p, e, c.s, c.t);
    else
        m->VertexPosition(&p, e);
    return p;
}

// The normal always points from side B's point to side A's.
void ExpectNormalFromBToA(const CollisionContact &c) {
    // The two points must be apart: a zero length would give NaN, which fails the comparisons
    // below.
    const Vec3 d = PointOf(c.meshA, c.kind, true, c) - PointOf(c.meshB, c.kind, false, c);
    const Vec3 n = d / d.Length();
    EXPECT_NEAR(c.normal.x, n.x, 1e-5);
    EXPECT_NEAR(c.normal.y, n.y, 1e-5);
    EXPECT_NEAR(c.normal.z, n.z, 1e-5);
}

TEST(ContactGeneration, PrimitivePairsBetweenTwoMeshes) {
    struct Case {
        const char *name;
        SoupMesh a, b;
        float margin;
        int32_t kind;
        size_t count;  // contacts of that kind
        // Expected parameters, compared only for a single contact of a kind that has them;
        // elsewhere the zeros are fillers.
        float s, t;
    };
    const Vec3 o{0, 0, 0};
    std::vector<Case> cases;
    // The margin is a strict bound: a distance of 1.0 makes nothing, while 0.999 in the next case
    // does.
    cases.push_back({"vertices exactly the margin apart", Point({1, 0, 0}), Point(o), 1.0f, kContactVertexVertex, 0, 0, 0});
    cases.push_back({"vertices just inside", Point({0.999f, 0, 0}), Point(o), 1.0f, kContactVertexVertex, 1, 0, 0});
    // An edge's ends count for vertex-edge: s = 0 here and s = 1 in the next case both give a
    // contact. At x = 2.1 on an edge of length 2, s would be 1.05 and there is none.
    cases.push_back({"vertex over an edge's first end", Point({0, 0.5f, 0}), Segment(o, {2, 0, 0}), 1.0f,
                     kContactVertexEdge, 1, 0, 0});
    cases.push_back({"vertex over an edge's second end", Point({2, 0.5f, 0}), Segment(o, {2, 0, 0}), 1.0f,
                     kContactVertexEdge, 1, 1, 0});
    cases.push_back({"vertex beyond an edge's end", Point({2.1f, 0.5f, 0}), Segment(o, {2, 0, 0}), 1.0f,
                     kContactVertexEdge, 0, 0, 0});
    cases.push_back({"vertex over a face", Point({0.25f, 0.25f, 0.5f}),
                     SoupMesh({o, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, 0x1), 1.0f, kContactVertexFace, 1, 0.25f, 0.25f});
    // Unlike an edge's ends, a face's borders are outside: u = 0, v = 0 and u + v = 1 each give no
    // vertex-face contact, although the vertex is only 0.5 above the plane.
    cases.push_back({"vertex over a face's border u = 0", Point({0, 0.25f, 0.5f}),
                     SoupMesh({o, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, 0x1), 1.0f, kContactVertexFace, 0, 0, 0});
    cases.push_back({"vertex over a face's border v = 0", Point({0.25f, 0, 0.5f}),
                     SoupMesh({o, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, 0x1), 1.0f, kContactVertexFace, 0, 0, 0});
    cases.push_back({"vertex over a face's border u + v = 1", Point({0.5f, 0.5f, 0.5f}),
                     SoupMesh({o, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, 0x1), 1.0f, kContactVertexFace, 0, 0, 0});
    cases.push_back({"crossing edges at their middles", Segment({-1, 0, 0}, {1, 0, 0}),
                     Segment({0, -1, 0.5f}, {0, 1, 0.5f}), 1.0f, kContactEdgeEdge, 1, 0.5f, 0.5f});
    // The closest point lies at s = 0 of the first edge. Edge-edge needs both closest points
    // strictly inside their edges.
    cases.push_back({"closest point at an edge's end", Segment({0, 0, 0}, {2, 0, 0}),
                     Segment({0, -1, 0.5f}, {0, 1, 0.5f}), 1.0f, kContactEdgeEdge, 0, 0, 0});
    cases.push_back({"parallel edges", Segment({-1, 0, 0}, {1, 0, 0}), Segment({-1, 0.5f, 0}, {1, 0.5f, 0}), 1.0f,
                     kContactEdgeEdge, 0, 0, 0});
    // The edge is 0.4 long against a margin of 1.0. Its middle crosses the other edge at 0.5, so
    // the length alone rules the contact out.
    cases.push_back({"edge shorter than the margin: no edge-edge", Segment({-0.2f, 0, 0}, {0.2f, 0, 0}),
                     Segment({0, -1, 0.5f}, {0, 1, 0.5f}), 1.0f, kContactEdgeEdge, 0, 0, 0});
    // Both ends of the short edge are sqrt(0.2 * 0.2 + 0.5 * 0.5) = 0.54 from the long one, giving
    // two contacts. The long edge's ends are 1.12 from the short one, beyond the margin.
    cases.push_back({"edge shorter than the margin: still vertex-edge", Segment({-0.2f, 0, 0}, {0.2f, 0, 0}),
                     Segment({0, -1, 0.5f}, {0, 1, 0.5f}), 1.0f, kContactVertexEdge, 2, 0, 0});
    // Bit 0x8 makes a mesh passive and bit 0x1 lets it collide. Two passive meshes make no
    // contact, one passive mesh still does, and a mesh without 0x1 makes none.
    cases.push_back({"both passive", Point({0.5f, 0, 0}, 0x9), Point(o, 0x9), 1.0f, kContactVertexVertex, 0, 0, 0});
    cases.push_back({"one passive", Point({0.5f, 0, 0}, 0x9), Point(o, 0x1), 1.0f, kContactVertexVertex, 1, 0, 0});
    cases.push_back({"one side does not collide", Point({0.5f, 0, 0}, 0x1), Point(o, 0x8), 1.0f, kContactVertexVertex, 0, 0, 0});
    // Taken by reference and only after the vector is complete: the detector and the side checks
    // use the addresses of c.a and c.b, which a copy or a reallocation would change.
    for (Case &c : cases) {
        auto d = Detector({&c.a, &c.b});
        const auto all = Collect(*d, c.margin);
        const auto got = OfKind(all, c.kind);
        ASSERT_EQ(got.size(), c.count) << c.name;
        for (const CollisionContact &k : got) {
            ExpectNormalFromBToA(k);
            // Between two meshes the target is the margin itself; a rest distance lowers it only
            // within one mesh.
            EXPECT_EQ(k.targetDistance, c.margin) << c.name;
            EXPECT_EQ(k.active, 1);
            EXPECT_EQ(k.responseScale, 1.0f);
            if (c.count == 1 && c.kind != kContactVertexVertex) {
                // Side A is the vertex (or the first mesh's edge for edge-edge).
                if (c.kind == kContactEdgeEdge) {
                    // Either edge may end up as side A, and s and t swap with the sides.
                    const bool aFirst = k.meshA == &c.a;
                    EXPECT_NEAR(aFirst ? k.s : k.t, c.s, 1e-6) << c.name;
                    EXPECT_NEAR(aFirst ? k.t : k.s, c.t, 1e-6) << c.name;
                } else {
                    EXPECT_EQ(k.meshA, &c.a) << c.name;
                    EXPECT_NEAR(k.s, c.s, 1e-6) << c.name;
                    if (c.kind == kContactVertexFace) {
                        EXPECT_NEAR(k.t, c.t, 1e-6) << c.name;
                    }
                }
            }
        }
    }
}

TEST(ContactGeneration, PairsWithinOneMeshUseTheRestShape) {
    struct Case {
        const char *name;
        float restGap, nowGap;
        int32_t flags;
        size_t count;
        float target;
    };
    // With margin 1.0, a rest gap of 0.5 gives a target of 0.25, so a gap of 0.3 makes nothing and
    // 0.2 makes a contact. A rest gap of 5.0 leaves the target at 1.0. Nearly coincident points,
    // 0.001 apart, make no contact even though they are below the target.
    const Case cases[] = {
        {"rest 0.5 margin, now 0.3 margin", 0.5f, 0.3f, 0x3, 0, 0},
        {"rest 0.5 margin, now 0.2 margin", 0.5f, 0.2f, 0x3, 1, 0.25f},
        {"rest far, now 0.6 margin", 5.0f, 0.6f, 0x3, 1, 1.0f},
        {"rest far, now coincident", 5.0f, 0.001f, 0x3, 0, 0},
        {"no self-collision flag", 5.0f, 0.6f, 0x1, 0, 0},
    };
    for (const Case &c : cases) {
        SoupMesh m({{0, 0, 0}, {c.restGap, 0, 0}}, {}, c.flags);
        auto d = Detector({&m});
        // Must follow registration, which fixed the rest gap, and precede Collect, whose Update
        // reads the new position.
        m.positions[1].x = c.nowGap;
        const auto got = OfKind(Collect(*d, 1.0f), kContactVertexVertex);
        ASSERT_EQ(got.size(), c.count) << c.name;
        if (c.count) {
            EXPECT_NEAR(got[0].targetDistance, c.target, 1e-6) << c.name;
            EXPECT_EQ(got[0].meshA, &m);
            EXPECT_EQ(got[0].meshB, &m);
        }
    }
}

TEST(ContactGeneration, ClassifyByTheRelativeVelocity) {
    struct Case {
        const char *name;
        Vec3 velocityA;
        size_t count;
        // The mean 0.4 times the cosine between relative velocity and normal, without its sign:
        // (-1, 1, 0) gives 0.4 * 0.707 = 0.283. A velocity of 1e-13 is too short to have a
        // direction and counts as rest.
        float friction;
    };
    // A is at +x of B; the normal is (1, 0, 0); mean friction (0.2 + 0.6) / 2.
    const Case cases[] = {
        {"at rest: friction 0", {0, 0, 0}, 1, 0.0f},
        {"head-on: full friction", {-2, 0, 0}, 1, 0.4f},
        {"oblique 45 degrees", {-1, 1, 0}, 1, 0.4f * std::sqrt(0.5f)},
        {"tangential sliding: no friction", {0, 3, 0}, 1, 0.0f},
        {"separating slowly", {5e-5f, 0, 0}, 1, 0.4f},
        {"separating faster than 1e-4", {2e-4f, 0, 0}, 0, 0},
        {"below 1e-12 in length", {1e-13f, 0, 0}, 1, 0.0f},
    };
    for (const Case &c : cases) {
        SoupMesh a = Point({0.5f, 0, 0}), b = Point({0, 0, 0});
        a.friction = 0.2f;
        b.friction = 0.6f;
        a.velocities = {c.velocityA};
        auto d = Detector({&a, &b});
        const auto got = Collect(*d, 1.0f);
        ASSERT_EQ(got.size(), c.count) << c.name;
        // The list's own count is checked too, so a candidate that was rejected must not remain
        // counted.
        EXPECT_EQ(d->contacts.count, static_cast<int32_t>(c.count)) << c.name;
        if (!c.count) continue;
        // Whichever side the walk made A, friction is the mean times |cosine|.
        EXPECT_NEAR(got[0].friction, c.friction, 1e-6) << c.name;
    }
}

// The fold puts the rows at z = 3 and z = 4 over rows 1 and 0 at height 0.3. They were 2 and 4
// apart at rest, so the margin of 1.0 finds them as soon as self-collision is allowed.
TEST(ContactGeneration, NoSelfTestsWithoutTheSelfCollisionFlagOrWithEmptyMasks) {
    SoupMesh cloth = MakeGrid(4, 4, 1.0f, {0, 0, 0}, 0x1);
    auto d = Detector({&cloth});
    // Registered flat, then folded onto itself.
    for (Vec3 &p : cloth.positions)
        if (p.z > 2) p = {p.x, 0.3f, 4 - p.z};
    EXPECT_TRUE(Collect(*d, 1.0f).empty());
    // The flags change after registration and still take effect, because Update reads them again.
    cloth.SetAllFlags(0x3);
    EXPECT_FALSE(Collect(*d, 1.0f).empty());
    // An empty self mask wins over the mesh's flag.
    EXPECT_TRUE(Collect(*d, 1.0f, kTestAll, 0).empty());

    SoupMesh a = Point({0.5f, 0, 0}), b = Point({0, 0, 0});
    auto d2 = Detector({&a, &b});
    EXPECT_TRUE(Collect(*d2, 1.0f, 0, 0).empty());
    EXPECT_EQ(Collect(*d2, 1.0f, kTestVertexVertex, 0).size(), 1u);
}

// Fails only blocks of the contact list's capacity, which detector_test.cpp checks to be 20000;
// blocks of other sizes are allocated as usual.
void FailContactBlocks(int32_t capacity) {
    if (capacity == 20000) throw std::bad_alloc();
}

TEST(ContactGeneration, AnAllocationFailureReleasesTheContactLock) {
    // In a child process: a lock left held would hang the second pass.
    const int code = RunWithSmallStack(8 << 20, 30, [] {
        SoupMesh a = Point({0.5f, 0, 0}), b = Point({0, 0, 0});
        auto d = Detector({&a, &b});
        // Runs before the hook is set, so that the failure strikes inside CollectContacts.
        d->Update(1);
        g_sequenceBlockAllocHook = FailContactBlocks;
        bool threw = false;
        try {
            d->CollectContacts(1.0f, kTestAll, kTestAll);
        } catch (const SequenceAllocError &) {
            threw = true;
        }
        // The hook is global; left in place it would make the second pass fail as well.
        g_sequenceBlockAllocHook = nullptr;
        if (!threw) return 1;
        d->contacts.FreeAll();  // the failed Sequence is only freed, then refilled
        d->CollectContacts(1.0f, kTestAll, kTestAll);
        return d->contacts.count == 1 ? 0 : 2;
    });
    EXPECT_EQ(code, 0);
}

TEST(ContactGeneration, AZeroLengthEdgeBesideAVertexMakesNoContactAndNoNaN) {
    // The library divides by e . e only when the edge has a length; the
    // sanitizer build aborts on a division by zero.
    const int code = RunWithSmallStack(8 << 20, 30, [] {
        // The point is 0.22 from the zero-length edge, well inside the margin of 1.0, so distance
        // is not what prevents the contact.
        SoupMesh v = Point({0.2f, 0.1f, 0});
        SoupMesh e = Segment({0, 0, 0}, {0, 0, 0});
        SoupMesh self({{0.3f, 0, 0}, {1, 1, 1}, {1, 1, 1}}, {}, 0x3);
        self.AddEdge(1, 2);
        auto d = Detector({&v, &e, &self});
        d->Update(1);
        d->CollectContacts(1.0f, kTestVertexEdge, kTestVertexEdge);
        d->contacts.StartIteration();
        while (CollisionContact *c = d->contacts.Next())
            if (c->kind == kContactVertexEdge) return 1;
        // Looks at the edge items of each mesh as well, since a NaN there would make box
        // comparisons false without producing a visible contact.
        for (int i = 0; i < d->MeshCount(); ++i) {
            CollisionMeshRecord *r = d->Record(i);
            r->edgeTree.items.StartIteration();
            while (EdgeItem *it = r->edgeTree.items.Next())
                if (!std::isfinite(it->direction.x) || !std::isfinite(it->header.box.min.x)) return 2;
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(ContactResponse, CorrectionsOnBothSides) {
    SoupMesh a = Point({0.8f, 0, 0}), b = Point({0, 0, 0});
    auto d = Detector({&a, &b});
    ASSERT_EQ(Collect(*d, 1.0f).size(), 1u);
    // Points into the detector's list, unlike Collect's copies, so that clearing active further
    // down reaches ResolveContacts.
    CollisionContact &c = *[&] { d->contacts.StartIteration(); return d->contacts.Next(); }();
    // The walk decides which mesh becomes side A, so the sides are read from the contact.
    SoupMesh *sideA = static_cast<SoupMesh *>(c.meshA), *sideB = static_cast<SoupMesh *>(c.meshB);
    const Vec3 n = c.normal;
    d->ResolveContacts();
    ASSERT_EQ(sideA->applied.size(), 1u);
    ASSERT_EQ(sideB->applied.size(), 1u);
    const AppliedCorrection ca = sideA->applied[0], cb = sideB->applied[0];
    // The points are 0.8 apart with a target of 1.0. Each side gets the full missing 0.2, not half
    // of it, in opposite directions.
    EXPECT_NEAR((ca.dPos - n * 0.2f).Length(), 0, 1e-6);
    EXPECT_NEAR((cb.dPos + n * 0.2f).Length(), 0, 1e-6);
    for (const AppliedCorrection &side : {ca, cb}) {
        EXPECT_EQ(side.dVel, (Vec3{0, 0, 0}));
        EXPECT_EQ(side.dForce, (Vec3{0, 0, 0}));
    }
    // The normal is passed unchanged to both sides, not flipped for side B.
    EXPECT_EQ(ca.normal, n);
    EXPECT_EQ(cb.normal, n);

    // Twice without clearing: the same contributions again.
    d->ResolveContacts();
    ASSERT_EQ(sideA->applied.size(), 2u);
    EXPECT_EQ(sideA->applied[1].dPos, ca.dPos);

    // An inactive contact changes nothing.
    c.active = 0;
    d->ResolveContacts();
    EXPECT_EQ(sideA->applied.size(), 2u);
    EXPECT_EQ(sideB->applied.size(), 2u);
}

TEST(ContactResponse, ANormalApproachIsCancelledWithoutFriction) {
    SoupMesh a = Point({0.5f, 0, 0}), b = Point({0, 0, 0});
    // Friction is nonzero, so a zero dForce below must come from the lack of sliding and not from
    // the coefficient.
    a.friction = b.friction = 1.0f;
    a.velocities = {{-3, 0, 0}};
    auto d = Detector({&a, &b});
    ASSERT_EQ(Collect(*d, 1.0f).size(), 1u);
    d->ResolveContacts();
    // a approaches b at 3 along the normal: dV = -vn n cancels it, with
    // the opposite sign on the other side.
    const AppliedCorrection &ca = a.applied.at(0), &cb = b.applied.at(0);
    EXPECT_NEAR(ca.dVel.x, 3.0f, 1e-5);
    EXPECT_NEAR(cb.dVel.x, -3.0f, 1e-5);
    EXPECT_NEAR(ca.dVel.y, 0.0f, 1e-6);
    EXPECT_NEAR(ca.dForce.Length(), 0, 1e-6);
    EXPECT_NEAR(cb.dForce.Length(), 0, 1e-6);
    // Sliding as well: the friction opposes the tangential part.
    a.velocities = {{-3, 2, 0}};
    // Makes at(0) the correction of the second pass; ca refers to the erased element and must not
    // be used from here on.
    a.applied.clear();
    // The contact stores the friction computed when it was collected, so new velocities need a new
    // collection.
    ASSERT_EQ(Collect(*d, 1.0f).size(), 1u);
    d->ResolveContacts();
    EXPECT_LT(a.applied.at(0).dForce.y, 0.0f);
    EXPECT_NEAR(a.applied.at(0).dForce.x, 0.0f, 1e-6);
}

TEST(ContactResponse, EdgeAndFaceSidesGetTheirParameters) {
    SoupMesh v = Point({0.25f, 0.25f, 0.5f});
    SoupMesh f({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, 0x1);
    auto d = Detector({&v, &f});
    // The mask keeps other kinds out: the vertex is also 0.61 from the corner at the origin, and
    // such contacts would add further entries to f.applied.
    const auto got = OfKind(Collect(*d, 1.0f, kTestVertexFace, 0), kContactVertexFace);
    ASSERT_EQ(got.size(), 1u);
    d->ResolveContacts();
    ASSERT_EQ(f.applied.size(), 1u);
    EXPECT_EQ(f.applied[0].where, 'f');
    EXPECT_FLOAT_EQ(f.applied[0].a, 0.25f);
    EXPECT_FLOAT_EQ(f.applied[0].b, 0.25f);
    EXPECT_NEAR(f.applied[0].dPos.z, -0.5f, 1e-6);  // B is pushed down by target - 0.5
    EXPECT_EQ(v.applied.at(0).where, 'v');
}

TEST(ContactResponse, NoMeshesOrNoSelfFlagsMakeNothing) {
    auto empty = Detector({});
    empty->Update(1);
    // With no meshes there is no tree to walk; collecting and resolving must cope with that.
    empty->CollectContacts(3.0f, kTestAll, kTestAll);
    EXPECT_EQ(empty->contacts.count, 0);
    empty->ResolveContacts();

    // The margin of 3.0 spans many cells of 0.5, so only the missing 0x2 bit keeps the list empty.
    SoupMesh cloth = MakeGrid(3, 3, 0.5f, {0, 0, 0}, 0x1);
    auto d = Detector({&cloth});
    EXPECT_TRUE(Collect(*d, 3.0f).empty());
    d->ResolveContacts();
    EXPECT_TRUE(cloth.applied.empty());
}

}  // namespace
