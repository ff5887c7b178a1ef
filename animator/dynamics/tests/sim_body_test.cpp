/*
 * Tests simulation bodies in three settings: hand-made bodies for mass, compound choice, ordering
 * and collision filtering; a kinematic group with a real mesh for refitting and sharing geometry;
 * and strength maps turned into vertex and polygon weights. A SimBody only points at its
 * properties, parts and element, so the fixtures own these and keep them alive while a body is in
 * use. The mesh fixtures also lend their points, mesh and maps to scene elements and take them
 * back before the base teardown.
 */
#include "animator/dynamics/simulation/sim_body.h"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <gtest/gtest.h>

#include <vector>

#include "animator/dynamics/sessions/rigid_body_properties.h"
#include "animator/dynamics/tests/dynamics_test_fixture.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"

namespace {

class SimBodyTest : public dynamics_test::DynamicsTest {
 protected:
  void TearDown() override {
    // Bullet's compound shape does not own its children, so hulls and compounds are listed and
    // deleted separately. A shape must be in the list only once.
    for (btCollisionShape* s : shapes_) delete s;
    DynamicsTest::TearDown();
  }
  // A body of the kind with hull parts of the volumes, centred at the origin.
  SimBody Body(std::int32_t kind, std::vector<float> volumes, float sx = 1, float sy = 1, float sz = 1) {
    // Bodies keep raw pointers to the properties and the part list. Holding both through
    // unique_ptr keeps their addresses stable when a later call grows the vectors.
    properties_.push_back(std::make_unique<RigidBodyProperties>());
    properties_.back()->kind = kind;
    properties_.back()->density = 2.0;
    lists_.push_back(std::make_unique<RigidBodyShapeList>());
    for (float v : volumes) {
      auto part = std::make_unique<CShapePart>();
      // The volume is set by hand and has no relation to the small hull below, which lets the mass
      // test use round numbers.
      part->volume = v;
      const btVector3 corner[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
      // The stride is needed because a btVector3 holds four scalars, of which the hull reads three
      // per point.
      auto* hull = new btConvexHullShape(&corner[0][0], 4, sizeof(btVector3));
      shapes_.push_back(hull);
      part->shape = hull;
      lists_.back()->parts.push_back(std::move(part));
    }
    SimBody b;
    b.properties = properties_.back().get();
    b.parts = lists_.back().get();
    b.scale[0] = sx;
    b.scale[1] = sy;
    b.scale[2] = sz;
    return b;
  }
  void Shape(SimBody& b) {
    // Follows the choice between a compound and a lone part. The assertion leaves only this helper
    // when it fails, not the calling test.
    if (RigidBodyNeedsCompound(b)) {
      RigidBodyBuildCompound(b);
      // Only the compound is new here; the hulls were listed when Body made them.
      shapes_.push_back(b.shape);
    } else {
      ASSERT_TRUE(RigidBodyUseSinglePart(b));
    }
  }

  std::vector<btCollisionShape*> shapes_;
  std::vector<std::unique_ptr<RigidBodyProperties>> properties_;
  std::vector<std::unique_ptr<RigidBodyShapeList>> lists_;
};

TEST_F(SimBodyTest, MassIsTheDensityTimesTheVolumeScaledOnce) {
  // The mass is density 2 times the summed volumes times the scale: {1, 3} at scale 2 gives 2 * 4
  // * 2 = 16. A dynamic body without volume gets a tiny positive mass, because Bullet treats mass
  // 0 as immovable. A kinematic body reports -1 unless the calculation is forced, and a static one
  // 0.
  struct Case {
    std::int32_t kind;
    std::vector<float> volumes;
    float sx;
    bool force;
    float mass;
  } cases[] = {
      {kRigidBodyDynamic, {1, 3}, 1, false, 8},
      {kRigidBodyDynamic, {1, 3}, 2, false, 16},  // the compound's scaling, counted once
      {kRigidBodyDynamic, {3}, 2, false, 12},
      {kRigidBodyDynamic, {0}, 1, false, 0.00001f},
      {kRigidBodyKinematic, {1}, 1, false, -1},
      {kRigidBodyKinematic, {1, 3}, 1, true, 8},
      {kRigidBodyStatic, {1}, 1, false, 0},
  };
  for (const Case& c : cases) {
    SimBody b = Body(c.kind, c.volumes, c.sx);
    Shape(b);
    SimBodyComputeMass(b, c.force);
    EXPECT_FLOAT_EQ(b.mass, c.mass) << c.kind << " " << c.volumes.size() << " " << c.sx;
  }
}

TEST_F(SimBodyTest, EffectorsPlainKeepNoMassAndCapsulesAreCompounds) {
  SimBody plain = Body(kRigidBodyDynamic, {1});
  plain.element = Make<EffectorElement>(kKindEffector);
  // Even the forced calculation leaves a plain effector, one with an ordinary hull, at mass 0.
  SimBodyComputeMass(plain, true);
  EXPECT_EQ(plain.mass, 0);
  EXPECT_TRUE(RigidBodyIsPlainEffector(plain));

  // Static on purpose: a static body with ordinary hulls needs no compound, so here it is the
  // capsule on an effector that asks for one.
  SimBody capsule = Body(kRigidBodyStatic, {});
  capsule.element = plain.element;
  auto part = std::make_unique<CShapePart>();
  auto* shape = new btCapsuleShape(0.5f, 2);
  shapes_.push_back(shape);
  part->shape = shape;
  capsule.parts->parts.push_back(std::move(part));
  capsule.pivot[1] = 2;
  EXPECT_TRUE(RigidBodyIsCapsuleEffector(capsule));
  EXPECT_TRUE(RigidBodyNeedsCompound(capsule));
  RigidBodyBuildCompound(capsule);
  shapes_.push_back(capsule.shape);
  // Placed from the origin towards the pivot, the lower cap at the origin.
  EXPECT_NEAR(capsule.parts->parts[0]->centre[1], 1 + 2, 1e-6);
}

TEST_F(SimBodyTest, ASingleHullOffItsPivotNeedsACompound) {
  // What counts is the distance from the hull's centre to the pivot, with a small tolerance:
  // 0.00002 needs a compound and 0.000005 does not. The pivot's z changes sign first, so a centre
  // at z 1 with a pivot at z 1 is really 2 apart.
  struct Case {
    float centre[3];
    float pivot[3];
    bool compound;
  } cases[] = {
      {{0.00002f, 0, 0}, {0, 0, 0}, true},
      {{0.000005f, 0, 0}, {0, 0, 0}, false},
      {{0, 0, -1}, {0, 0, 1}, false},  // the pivot in simulation space is (0, 0, -1)
      {{0, 0, 1}, {0, 0, 1}, true},
  };
  for (const Case& c : cases) {
    SimBody b = Body(kRigidBodyDynamic, {1});
    std::copy(c.centre, c.centre + 3, b.parts->parts[0]->centre);
    std::copy(c.pivot, c.pivot + 3, b.pivot);
    EXPECT_EQ(RigidBodyNeedsCompound(b), c.compound) << c.centre[0] << " " << c.centre[2];
  }
  // Two parts call for a compound on a dynamic body but not on a static one, even with both
  // centres on the pivot.
  SimBody two = Body(kRigidBodyDynamic, {1, 1});
  EXPECT_TRUE(RigidBodyNeedsCompound(two));
  SimBody still = Body(kRigidBodyStatic, {1, 1});
  EXPECT_FALSE(RigidBodyNeedsCompound(still));
  // With no part there is nothing to use, and the call reports that through its result.
  SimBody empty = Body(kRigidBodyDynamic, {});
  EXPECT_FALSE(RigidBodyUseSinglePart(empty));
}

TEST_F(SimBodyTest, ShapesOrderByScaleThenPivotThenMargin) {
  SimBody a = Body(kRigidBodyStatic, {}), b = Body(kRigidBodyStatic, {});
  b.scale[2] = 2;
  EXPECT_TRUE(RigidBodyShapeLess(a, b));
  EXPECT_FALSE(RigidBodyShapeLess(b, a));
  SimBody c = Body(kRigidBodyStatic, {}), d = Body(kRigidBodyStatic, {});
  // c has the larger pivot and d the larger margin. Since d sorts first, the margin counts only
  // when scale and pivot are equal.
  c.pivot[2] = 1;
  d.properties->margin = 0.5;
  EXPECT_TRUE(RigidBodyShapeLess(d, c));  // the pivot decides, not the margin
  SimBody e = Body(kRigidBodyStatic, {});
  // The two bodies have separate but equal properties, so the comparison goes by value. Neither
  // may be less, as a strict ordering requires of equal keys.
  EXPECT_FALSE(RigidBodyShapeLess(a, e));
  EXPECT_FALSE(RigidBodyShapeLess(e, a));
}

TEST_F(SimBodyTest, AttachedDescendantsAreIgnoredAtAnyDepthButSiblingsCollide) {
  SimBody root, child, grandchild, great, sibling;
  // Attachment is decided by these sets. The sibling names root as its parent but is in no set,
  // which makes it an unattached body under the same parent.
  std::set<SimBody*> underRoot{&child}, underChild{&grandchild}, underGrandchild{&great};
  root.attachedChildren = &underRoot;
  child.attachedChildren = &underChild;
  grandchild.attachedChildren = &underGrandchild;
  child.parentBody = &root;
  grandchild.parentBody = &child;
  great.parentBody = &grandchild;
  sibling.parentBody = &root;
  // The search must go down three levels to find this one, not just through the direct children.
  EXPECT_TRUE(RigidBodyIgnoresCollision(root, &great));
  EXPECT_FALSE(RigidBodyIgnoresCollision(child, &sibling));
  // A parent link alone does not switch collisions off.
  EXPECT_FALSE(RigidBodyIgnoresCollision(root, &sibling));
  EXPECT_EQ(RigidBodyAttachedRoot(&great), &root);
  // An unattached body is its own root, even though it has a parent.
  EXPECT_EQ(RigidBodyAttachedRoot(&sibling), &sibling);
  std::vector<SimBody*> visited;
  RigidBodyForEachAttached(&root, [&](SimBody* b) { visited.push_back(b); });
  // The start body is visited too, and each parent comes before its children.
  EXPECT_EQ(visited, (std::vector<SimBody*>{&root, &child, &grandchild, &great}));

  // An exclusion set works without any attachment between the two bodies.
  const std::set<SimBody*> excluded{&child};
  sibling.exclusion = &excluded;
  EXPECT_TRUE(RigidBodyIgnoresCollision(sibling, &child));
  // A jointed parent is ignored as well, though great is attached under another body.
  great.jointedParent = &sibling;
  EXPECT_TRUE(RigidBodyIgnoresCollision(great, &sibling));
}

}  // namespace

namespace {

// A kinematic group over a plane of two triangles, its mesh built.
class RefitMeshTest : public dynamics_test::DynamicsTest {
 protected:
  void SetUp() override {
    DynamicsTest::SetUp();
    group_ = Make<GroupElement>(kKindGroup);
    points_ = VertexList_New(12, 4);
    const double corners[4][4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 0, 1, 1}};
    for (int i = 0; i < 4; ++i) points_->Set(i, corners[i]);
    mesh_.faceSet = std::make_unique<PolygonSet>();
    mesh_.faceSet->Add({0, 1, 2, 3}, {255, 255, 255, 255}, 0, Fxyz{});
    // The group only borrows the fixture's points and mesh. They must be in place before the mesh
    // record is set up from the group.
    group_->vertexCache.list = points_.get();
    group_->mesh = &mesh_;
    properties_.kind = kRigidBodyKinematic;
    RigidBodyMesh record;
    RigidBodyMeshRecordInit(record, group_);
    RigidBodyMeshPrepare(record);
    const double none[3] = {0, 0, 0};
    RigidBodyBuildParts(record, false, none, list_);
    const float unit[3] = {1, 1, 1};
    // The part gets its Bullet shape here, before the body takes its single part as its shape.
    list_.parts[0]->BuildShape(unit, 0.02f);
    body_.element = group_;
    body_.properties = &properties_;
    body_.parts = &list_;
    ASSERT_TRUE(RigidBodyUseSinglePart(body_));
  }
  void TearDown() override {
    // Both pointers lead to members of this fixture, so they are cleared before the base teardown
    // deals with the elements.
    group_->vertexCache.list = nullptr;
    group_->mesh = nullptr;
    delete body_.shape;
    DynamicsTest::TearDown();
  }
  // Starts from a fresh mesh record on each call, so the refit sees the group's current points and
  // polygons. False means the mesh was not refitted.
  bool Refit() {
    RigidBodyMesh record;
    RigidBodyMeshRecordInit(record, group_);
    return RigidBodyRefitMesh(record, body_);
  }
  float TopOfTree() {
    btVector3 low, high;
    // Reads the height from the shape's own bounds, which move only if the refit updates them
    // along with the vertices.
    body_.shape->getAabb(btTransform::getIdentity(), low, high);
    return high.y();
  }
  // Changes heights only. Point and polygon counts stay the same, which is what makes a refit
  // possible.
  void Raise(double y) {
    for (int i = 0; i < 4; ++i) {
      double p[4];
      points_->Get(i, p);
      p[1] = y;
      points_->Set(i, p);
    }
  }

  GroupElement* group_ = nullptr;
  std::unique_ptr<VertexList> points_;
  GroupDisplayMesh mesh_;
  RigidBodyProperties properties_;
  RigidBodyShapeList list_;
  SimBody body_;
};

TEST_F(RefitMeshTest, ADeformationKeepingTheCountsMovesTheMeshAndItsTree) {
  // Kept to prove that the refit writes into the existing array rather than allocating another.
  const Float3* before = static_cast<CShapePartGeom*>(list_.parts[0].get())->vertices.data();
  Raise(2);
  ASSERT_TRUE(Refit());
  auto* part = static_cast<CShapePartGeom*>(list_.parts[0].get());
  EXPECT_EQ(part->vertices.data(), before);  // Bullet keeps the arrays' addresses
  EXPECT_FLOAT_EQ(part->vertices[0].y, 2);
  EXPECT_GT(TopOfTree(), 1.9f);
}

TEST_F(RefitMeshTest, ANewPolygonOrASharedMeshIsNotRefitted) {
  // A second user stands for another body sharing this geometry. The refusal must leave the
  // vertices untouched, at 0 although the points are already at 2.
  list_.users = 2;
  Raise(2);
  EXPECT_FALSE(Refit());
  EXPECT_FLOAT_EQ(static_cast<CShapePartGeom*>(list_.parts[0].get())->vertices[0].y, 0);
  list_.users = 1;
  // One user again, but a fifth point and a second polygon change the counts, so the old arrays
  // cannot be reused.
  points_->Resize(5);
  const double apex[4] = {0.5, 1, 0.5, 1};
  points_->Set(4, apex);
  mesh_.faceSet->Add({0, 1, 4}, {255, 255, 255, 255}, 0, Fxyz{});
  EXPECT_FALSE(Refit());
  // The points lie at 2 and the apex at 1, so a top below 1 shows the shape kept its old, flat
  // bounds.
  EXPECT_LT(TopOfTree(), 1.0f);
}

}  // namespace

namespace {

TEST_F(RefitMeshTest, BodiesShareGeometryOnlyWithEqualScaleDynamicsAndPoints) {
  GroupElement* other = Make<GroupElement>(kKindGroup);
  // A clone has equal points at another address, so the bodies can match only by comparing
  // contents.
  std::unique_ptr<VertexList> copy = points_->Clone();
  GroupDisplayMesh otherMesh;
  otherMesh.faceSet = std::make_unique<PolygonSet>(*mesh_.faceSet);
  other->vertexCache.list = copy.get();
  other->mesh = &otherMesh;
  RigidBodyProperties otherProperties;
  otherProperties.kind = kRigidBodyKinematic;
  SimBody b;
  b.element = other;
  b.properties = &otherProperties;
  b.vertices = copy.get();
  b.polygons = otherMesh.faceSet.get();
  body_.vertices = points_.get();
  body_.polygons = mesh_.faceSet.get();

  EXPECT_TRUE(RigidBodySameGeometry(body_, b));
  double p[4];
  copy->Get(2, p);
  // Points are compared with a tolerance: 0.000005 off still matches, while the next step brings
  // the difference to 0.000025 and breaks the match. Subtracting 0.000025 afterwards restores the
  // point.
  p[0] += 0.000005;
  copy->Set(2, p);
  EXPECT_TRUE(RigidBodySameGeometry(body_, b));
  p[0] += 0.00002;
  copy->Set(2, p);
  EXPECT_FALSE(RigidBodySameGeometry(body_, b));
  p[0] -= 0.000025;
  copy->Set(2, p);
  b.scale[2] = 2;
  EXPECT_FALSE(RigidBodySameGeometry(body_, b));
  b.scale[2] = 1;
  // Dynamic and kinematic do not share, but static and kinematic do, so the test is whether both
  // are dynamic and not whether the kinds are equal.
  otherProperties.kind = kRigidBodyDynamic;
  EXPECT_FALSE(RigidBodySameGeometry(body_, b));
  otherProperties.kind = kRigidBodyStatic;
  EXPECT_TRUE(RigidBodySameGeometry(body_, b));
  // A kinematic body whose mesh follows its deformation shares it with none.
  otherProperties.kind = properties_.kind = kRigidBodyKinematic;
  EXPECT_TRUE(RigidBodySameGeometry(body_, b));
  otherProperties.rebuildShape = true;
  EXPECT_FALSE(RigidBodySameGeometry(body_, b));
  // Asked in both orders, because only one of the two bodies has the flag and either may come
  // first.
  EXPECT_FALSE(RigidBodySameGeometry(b, body_));
  otherProperties.rebuildShape = false;
  otherMesh.faceSet->Add({0, 1, 2}, {255, 255, 255, 255}, 0, Fxyz{});
  EXPECT_FALSE(RigidBodySameGeometry(body_, b));
  // The points and the mesh are locals that end with this test, while the element lives on until
  // TearDown.
  other->vertexCache.list = nullptr;
  other->mesh = nullptr;
}

}  // namespace

namespace {

class WeightsTest : public RefitMeshTest {
 protected:
  void TearDown() override {
    // The group lets go of the list before its entries are deleted, and the base teardown comes
    // after that.
    group_->strengthMaps = nullptr;
    for (GroupMapEntry* e : entries_) delete e;
    RefitMeshTest::TearDown();
  }
  GroupMapEntry* Map(const char* name, std::vector<std::uint8_t> bytes, bool enabled = true) {
    GroupMapEntry* e = NewGroupMapEntry(group_);
    e->entryKind = 1;
    e->name = name;
    e->data = std::move(bytes);
    e->flags = enabled ? 1 : 0;
    // New maps go after the last one, so the list keeps the order of the calls. That order matters
    // where the first enabled map is chosen.
    if (!entries_.empty()) Atlas::ObjectNodeInsertAfter(entries_.back(), e);
    else group_->strengthMaps = e;
    entries_.push_back(e);
    return e;
  }
  std::vector<GroupMapEntry*> entries_;
};

TEST_F(WeightsTest, CoincidentVerticesCountOnceWithTheLargerWeight) {
  double p[4];
  points_->Get(0, p);
  points_->Set(3, p);  // vertex 3 on vertex 0
  // One byte per vertex. Vertices 0 and 3 coincide and keep the larger, 200, under index 0; vertex
  // 1 has weight 0 and is left out; vertex 2 gets 51 / 255 = 0.2.
  Map("force", {100, 0, 51, 200});
  auto weights = RigidBodyVertexWeights(group_, "force");
  ASSERT_NE(weights, nullptr);
  ASSERT_EQ(weights->size(), 2u);
  EXPECT_EQ((*weights)[0].index, 0);
  EXPECT_FLOAT_EQ((*weights)[0].weight, 200.0f / 255);
  EXPECT_EQ((*weights)[1].index, 2);
  EXPECT_FLOAT_EQ((*weights)[1].weight, 51.0f / 255);
}

TEST_F(WeightsTest, APolygonWithAZeroByteIsLeftOutAndTheMapIsFoundByName) {
  // Adds polygon 1, a triangle that does not use vertex 3, beside the four-cornered polygon 0.
  mesh_.faceSet->Add({0, 1, 2}, {255, 255, 255, 255}, 0, Fxyz{});
  Map("off", {9, 9, 9, 9}, false);
  Map("dust", {255, 255, 0, 255});
  Map("wind", {255, 255, 255, 51});
  // Part of a name is enough: "win" finds "wind", passing over the earlier "dust".
  auto wind = RigidBodyPolygonWeights(group_, "win");
  ASSERT_NE(wind, nullptr);
  ASSERT_EQ(wind->size(), 2u);
  // A polygon's weight is the mean over its corners: (765 + 51) / 1020 = 0.8. The triangle has
  // only full bytes and gets 1.
  EXPECT_FLOAT_EQ((*wind)[0].weight, (3 * 255 + 51) / (4 * 255.0f));
  EXPECT_EQ((*wind)[1].index, 1);
  EXPECT_FLOAT_EQ((*wind)[1].weight, 1.0f);
  // No name matches: the first enabled map, whose zero byte leaves out both polygons.
  EXPECT_EQ(RigidBodyPolygonWeights(group_, "none"), nullptr);
  // With all three maps disabled, even an exact name finds nothing.
  entries_[1]->flags = 0;
  entries_[2]->flags = 0;
  EXPECT_EQ(RigidBodyVertexWeights(group_, "wind"), nullptr);
}

}  // namespace
