/*
 * Registers small meshes and reads the detector's records, item sequences, trees and boxes
 * directly. The first group covers AddMesh and Clear: order, growth, rest positions and reuse. The
 * second covers what Update writes into the items: face frames, flags and boxes. AddMesh creates
 * the items and stores the rest positions; Update(1) then builds the trees, and Update(0) refits
 * the existing ones to the current positions. The records point to the meshes, which must
 * therefore outlive their use by the detector.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "plugins/cloth/collision/collision_detector.h"
#include "plugins/cloth/collision/tests/soup_mesh.h"

namespace {

// The cast is unchecked and relies on the factory making a DefaultCollisionDetector; the tests
// need that type to reach its members.
std::unique_ptr<DefaultCollisionDetector> NewDetector() {
    return std::unique_ptr<DefaultCollisionDetector>(static_cast<DefaultCollisionDetector *>(CreateCollisionDetector()));
}

SoupMesh OneFace(const Vec3 &a, const Vec3 &b, const Vec3 &c, int32_t flags = 0x7) {
    return SoupMesh({a, b, c}, {{0, 1, 2}}, flags);
}

// Returns pointers to the items themselves, in sequence order, so they show later updates but end
// with the sequence's contents. The iteration position belongs to the sequence, so this must not
// be called inside another walk over it.
template <typename T>
std::vector<T *> Items(Sequence<T> &s) {
    std::vector<T *> out;
    s.StartIteration();
    while (T *t = s.Next()) out.push_back(t);
    return out;
}

TEST(DetectorSetUp, ClearOnAnEmptyDetectorLeavesItUsable) {
    auto d = NewDetector();
    d->Clear();
    EXPECT_EQ(d->MeshCount(), 0);
    // A null mesh is ignored and adds no record.
    d->AddMesh(nullptr);
    EXPECT_EQ(d->MeshCount(), 0);
    SoupMesh m = OneFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    d->AddMesh(&m);
    d->Update(1);
    EXPECT_EQ(d->MeshCount(), 1);
    EXPECT_NE(d->meshTree.root, nullptr);
    // Contacts hands out the member itself, not a copy.
    EXPECT_EQ(d->Contacts(), &d->contacts);
    // The allocation failure test in contacts_test.cpp picks out contact blocks by this number, so
    // the two must change together.
    EXPECT_EQ(d->contacts.BlockCapacity(), 20000);
}

TEST(DetectorSetUp, RegistrationMakesOneItemPerElementInIndexOrder) {
    auto d = NewDetector();
    // Two cells by one: 3 * 2 = 6 vertices and two triangles per cell, so 4 faces.
    SoupMesh a = MakeGrid(2, 1, 1.0f, {0, 0, 0});
    SoupMesh b = OneFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    SoupMesh c({{1, 1, 1}, {2, 2, 2}}, {});  // vertices only
    // The integrator registers its objects last to first.
    for (SoupMesh *m : {&c, &b, &a}) d->AddMesh(m);
    // Records follow the order of the AddMesh calls, and the mesh items follow the records.
    ASSERT_EQ(d->MeshCount(), 3);
    EXPECT_EQ(d->Record(0)->mesh, &c);
    EXPECT_EQ(d->Record(1)->mesh, &b);
    EXPECT_EQ(d->Record(2)->mesh, &a);
    const auto meshItems = Items(d->meshTree.items);
    ASSERT_EQ(meshItems.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(meshItems[static_cast<size_t>(i)]->header.owner, d->Record(i));
    }

    CollisionMeshRecord *ra = d->Record(2);
    EXPECT_EQ(ra->vertexCount, 6);
    const auto edges = Items(ra->edgeTree.items);
    ASSERT_EQ(edges.size(), a.edges.size());
    for (size_t i = 0; i < edges.size(); ++i) {
        EXPECT_EQ(edges[i]->index, static_cast<int32_t>(i));
        EXPECT_EQ(edges[i]->vertexA, a.edges[i][0]);
        EXPECT_EQ(edges[i]->vertexB, a.edges[i][1]);
        EXPECT_EQ(edges[i]->header.owner, ra);
        // The mask starts at zero on a fresh item.
        EXPECT_EQ(edges[i]->header.mask, 0u);
    }
    const auto faces = Items(ra->faceTree.items);
    ASSERT_EQ(faces.size(), 4u);
    EXPECT_EQ(faces[3]->vertexA, a.faces[3][0]);
    EXPECT_EQ(faces[3]->vertexC, a.faces[3][2]);
    // A mesh without edges or faces still has those trees, with no items in them.
    EXPECT_EQ(d->Record(0)->edgeTree.items.count, 0);
    EXPECT_EQ(d->Record(0)->faceTree.items.count, 0);
    EXPECT_EQ(d->Record(0)->vertexTree.items.count, 2);
}

TEST(DetectorSetUp, TheHundredAndFirstMeshGrowsTheArrayKeepingTheFirstHundred) {
    auto d = NewDetector();
    std::vector<std::unique_ptr<SoupMesh>> meshes;
    std::vector<void *> first;
    for (int i = 0; i < 101; ++i) {
        meshes.push_back(std::make_unique<SoupMesh>(std::vector<Vec3>{{float(i), 0, 0}}, std::vector<std::array<int32_t, 3>>{}));
        d->AddMesh(meshes.back().get());
        // The array is full at this point, so the next mesh forces it to grow from 100 to 200.
        if (i == 99) {
            EXPECT_EQ(d->meshes.capacity, 100);
            for (int k = 0; k < 100; ++k) first.push_back(d->meshes[k]);
        }
    }
    EXPECT_EQ(d->meshes.capacity, 200);
    // Growth may move the array but not the records it points to: the mesh items hold their
    // record's address as owner.
    for (int k = 0; k < 100; ++k) {
        EXPECT_EQ(d->meshes[k], first[static_cast<size_t>(k)]);
    }
    EXPECT_EQ(d->Record(100)->mesh, meshes[100].get());
}

TEST(DetectorSetUp, RestPositionsAreThoseAtRegistration) {
    auto d = NewDetector();
    SoupMesh m = OneFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    d->AddMesh(&m);
    // Moved after registration but before the first Update, so a rest shape taken in Update would
    // show (6, 0, 0) for vertex 1.
    m.Translate({5, 0, 0});
    d->Update(1);
    const CollisionMeshRecord *r = d->Record(0);
    EXPECT_EQ(r->positions[1], (Vec3{6, 0, 0}));
    EXPECT_EQ(r->restPositions[1], (Vec3{1, 0, 0}));
    m.Translate({0, 3, 0});
    d->Update(0);
    EXPECT_EQ(r->restPositions[2], (Vec3{0, 1, 0}));
    // Both moves add up: (0, 1, 0) + (5, 0, 0) + (0, 3, 0), while the rest position above stays as
    // registered.
    EXPECT_EQ(r->positions[2], (Vec3{5, 4, 0}));
}

TEST(DetectorSetUp, AfterClearANewMeshIsRecordZeroWithAFreshMeshItem) {
    auto d = NewDetector();
    SoupMesh a = OneFace({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    SoupMesh b = OneFace({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    d->AddMesh(&a);
    d->AddMesh(&b);
    d->Update(1);
    // Gives Clear trees, items and a used contact list to empty, not just records.
    d->CollectContacts(1.0f, kTestAll, kTestAll);
    d->Clear();
    EXPECT_EQ(d->MeshCount(), 0);
    // Clear gives up the pointer array too, so the next AddMesh starts from no capacity.
    EXPECT_EQ(d->meshes.capacity, 0);
    EXPECT_EQ(d->meshTree.root, nullptr);
    EXPECT_EQ(d->meshTree.items.count, 0);
    EXPECT_EQ(d->contacts.count, 0);
    d->AddMesh(&b);
    EXPECT_EQ(d->Record(0)->mesh, &b);
    EXPECT_EQ(d->meshTree.items.count, 1);
    const auto items = Items(d->meshTree.items);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->header.owner, d->Record(0));
    d->Update(1);
    // With one mesh the root is a leaf that carries the item directly; an item left from before
    // Clear would show up here.
    EXPECT_EQ(d->meshTree.root->item, &items[0]->header);
}

// Face frames: (u, v, w) of q with q - p0 = u A + v B + w n.
TEST(CollisionUpdate, FaceFramesMapPointsToFaceCoordinates) {
    struct Case {
        Vec3 p0, p1, p2;
        Vec3 normal;
        // Rows stand for a point's x, y, z and columns for u, v, w. In the second case column 0
        // holds 0.5 in row y, so u = 1 * 0.5; column 1 gives v = 2 * 0.25 = 0.5; column 2 with the
        // offset gives w = 3 - 1 = 2.
        float frame[3][3];
        Vec3 offset;
        Vec3 q, uvw;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}, {0.3f, -2, 7},
         {0.3f, -2, 7}},
        {{1, 0, 0}, {1, 2, 0}, {1, 0, 4}, {1, 0, 0}, {{0, 0, 1}, {0.5f, 0, 0}, {0, 0.25f, 0}}, {0, 0, -1},
         {3, 1, 2}, {0.5f, 0.5f, 2}},
    };
    for (const Case &c : cases) {
        auto d = NewDetector();
        SoupMesh m = OneFace(c.p0, c.p1, c.p2);
        d->AddMesh(&m);
        d->Update(1);
        const FaceItem *f = Items(d->Record(0)->faceTree.items)[0];
        EXPECT_EQ(f->normal, c.normal);
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_FLOAT_EQ(f->frame[r][k], c.frame[r][k]) << r << k;
            }
        }
        EXPECT_EQ(f->offset, c.offset);
        const Vec3 got = f->FaceCoordinates(c.q);
        EXPECT_FLOAT_EQ(got.x, c.uvw.x);
        EXPECT_FLOAT_EQ(got.y, c.uvw.y);
        EXPECT_FLOAT_EQ(got.z, c.uvw.z);
        // A valid face carries its vertices' flags; the degenerate faces in the next tests carry
        // 0x10 in their place.
        EXPECT_EQ(f->flags, 0x7u);
    }
}

TEST(CollisionUpdate, ACollinearFaceIsFlaggedDegenerateWithAFiniteZeroFrame) {
    auto d = NewDetector();
    // The first face is collinear from the start; the second is valid until vertex 3 moves onto
    // the same line.
    SoupMesh m({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 1, 0}}, {{0, 1, 2}, {0, 1, 3}}, 0x7);
    d->AddMesh(&m);
    d->Update(1);
    // Made valid first, then collapsed: the old frame must not survive either.
    m.positions[3] = {3, 3, 3};
    d->Update(0);
    for (const FaceItem *f : Items(d->Record(0)->faceTree.items)) {
        // The whole value is compared: 0x10 replaces the vertices' 0x7, so the colliding bit is
        // gone as well.
        EXPECT_EQ(f->flags, 0x10u) << f->index;
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_TRUE(std::isfinite(f->frame[r][k]));
                EXPECT_EQ(f->frame[r][k], 0.0f);
            }
        }
        EXPECT_EQ(f->offset, (Vec3{0, 0, 0}));
        EXPECT_EQ(f->header.box.min, (Vec3{0, 0, 0}));
    }
    // The box is still computed for a degenerate face, and it includes the moved vertex.
    EXPECT_EQ(Items(d->Record(0)->faceTree.items)[1]->header.box.max, (Vec3{3, 3, 3}));
}

TEST(CollisionUpdate, AFaceTooLargeForItsNormalIsFlaggedDegenerateWithAFiniteZeroFrame) {
    // Legs of 1e10 give a normal of 1e20, whose square overflows; legs of
    // 1e20 overflow the normal itself.
    for (const float leg : {1e10f, 1e20f}) {
        SCOPED_TRACE(leg);
        auto d = NewDetector();
        SoupMesh m = OneFace({0, 0, 0}, {leg, 0, 0}, {0, leg, 0});
        d->AddMesh(&m);
        d->Update(1);
        const FaceItem *f = Items(d->Record(0)->faceTree.items)[0];
        EXPECT_EQ(f->flags, 0x10u);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) EXPECT_EQ(f->frame[r][k], 0.0f);
        // With legs of 1e10 the unscaled normal of 1e20 is itself finite, yet the stored normal
        // has to be zero as well.
        EXPECT_EQ(f->normal, (Vec3{0, 0, 0}));
    }
}

TEST(CollisionUpdate, EdgeItemsAndMeshFlags) {
    auto d = NewDetector();
    SoupMesh m({{2, 0, 0}, {0, 1, 0}}, {});
    m.AddEdge(0, 1);
    m.SetAllFlags(0x8 | 0x1);
    d->AddMesh(&m);
    d->Update(1);
    CollisionMeshRecord *r = d->Record(0);
    const EdgeItem *e = Items(r->edgeTree.items)[0];
    EXPECT_EQ(e->header.box, (BBox{{0, 0, 0}, {2, 1, 0}}));
    // The origin is the edge's first vertex and the direction runs to the second without being
    // normalized: (0, 1, 0) - (2, 0, 0).
    EXPECT_EQ(e->origin, (Vec3{2, 0, 0}));
    EXPECT_EQ(e->direction, (Vec3{-2, 1, 0}));
    EXPECT_EQ(r->passive, 1);
    EXPECT_EQ(r->selfCollision, 0);
    EXPECT_EQ(m.passes, 1);

    struct Case {
        int32_t f0, f1;
        int32_t passive, self;
        uint32_t edgeFlags;
    };
    // A mesh is passive only if both vertices have 0x8, but self-colliding if either has 0x2. The
    // edge keeps the bits its two vertices share: 0x3 and 0x5 leave 0x1.
    const Case cases[] = {{0x9, 0x9, 1, 0, 0x9}, {0x9, 0x1, 0, 0, 0x1}, {0x3, 0x5, 0, 1, 0x1}, {0xB, 0xB, 1, 1, 0xB}};
    // The flags of the edge's two vertices, in a mesh of its own per case.
    for (const Case &c : cases) {
        // SetAllFlags gives all vertices one value, so the override supplies a different one for
        // vertex 1.
        struct TwoFlags : SoupMesh {
            int32_t second = 0;
            using SoupMesh::SoupMesh;
            int32_t VertexFlags(int32_t i) override { return i == 1 ? second : SoupMesh::VertexFlags(i); }
        };
        TwoFlags t({{0, 0, 0}, {1, 0, 0}}, {});
        t.AddEdge(0, 1);
        t.SetAllFlags(c.f0);
        t.second = c.f1;
        t.friction = 0.25f;
        auto dd = NewDetector();
        dd->AddMesh(&t);
        dd->Update(1);
        EXPECT_EQ(dd->Record(0)->passive, c.passive) << c.f0 << " " << c.f1;
        EXPECT_EQ(dd->Record(0)->selfCollision, c.self) << c.f0 << " " << c.f1;
        EXPECT_EQ(dd->Record(0)->friction, 0.25f);
        EXPECT_EQ(Items(dd->Record(0)->edgeTree.items)[0]->flags, c.edgeFlags);
    }
}

TEST(CollisionUpdate, MeshBoxesCoverTheirVerticesAndAnEmptyMeshKeepsTheEmptyBox) {
    auto d = NewDetector();
    SoupMesh empty;
    SoupMesh points({{1, 5, -2}, {-3, 0, 4}}, {});
    d->AddMesh(&empty);
    d->AddMesh(&points);
    d->Update(1);
    const auto items = Items(d->meshTree.items);
    EXPECT_EQ(items[0]->header.box, BBox::Empty());
    // The corners mix both points: minimum x comes from the second, minimum z from the first.
    EXPECT_EQ(items[1]->header.box, (BBox{{-3, 0, -2}, {1, 5, 4}}));
    // A tree without items has no root, so code that walks it must accept null.
    EXPECT_EQ(d->Record(1)->faceTree.root, nullptr);
    EXPECT_NE(d->Record(1)->vertexTree.root, nullptr);
}

TEST(CollisionUpdate, RefitWithUnchangedPositionsKeepsEveryBoxAndTheShape) {
    auto d = NewDetector();
    SoupMesh grid = MakeGrid(6, 6, 1.0f, {0, 0, 0});
    // A second mesh gives the mesh tree more than a single leaf to compare.
    SoupMesh other = MakeGrid(3, 3, 1.0f, {0.5f, 0.5f, 0.5f});
    d->AddMesh(&grid);
    d->AddMesh(&other);
    d->Update(1);
    // Copies the nodes by value, so a later refit cannot alter the earlier snapshot. The child and
    // item pointers are kept as addresses, which shows that the refit left the tree's structure in
    // place.
    auto snapshot = [&] {
        std::vector<BBTreeNode> nodes;
        CollisionMeshRecord *r = d->Record(0);
        for (auto *s : {&r->vertexTree.nodes, &r->edgeTree.nodes, &r->faceTree.nodes, &d->meshTree.nodes}) {
            s->StartIteration();
            while (BBTreeNode *n = s->Next()) nodes.push_back(*n);
        }
        return nodes;
    };
    const auto before = snapshot();
    d->Update(0);
    const auto after = snapshot();
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(before[i].box, after[i].box);
        EXPECT_EQ(before[i].left, after[i].left);
        EXPECT_EQ(before[i].item, after[i].item);
    }
    // Moved and refitted: the root covers the new positions.
    grid.Translate({0, 10, 0});
    d->Update(0);
    // The grid lay at y = 0. A refit that only enlarged boxes would leave the minimum at 0 instead
    // of 10.
    EXPECT_EQ(d->Record(0)->faceTree.root->box.min.y, 10.0f);
    // Three Update calls, one pass over the mesh for each.
    EXPECT_EQ(grid.passes, 3);
}

}  // namespace
