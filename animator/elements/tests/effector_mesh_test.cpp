// A region effector's wire mesh: built only while something deforms the
// effector, bent lazily by its own deformer list and then by those of the
// ancestors it inherits from, each list with its own stage, and the bent box
// what the views show and rubber-band.
#include "animator/elements/effector_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <set>
#include <utility>

#include "animator/deformers/deform_evaluation.h"
#include "animator/deformers/deformer_contexts.h"
#include "animator/deformers/deformer_list_services.h"
#include "animator/deformers/deformer_table.h"
#include "animator/deformers/mesh_deform_services.h"
#include "animator/deformers/deform_render_services.h"
#include "animator/display/drawing/region.h"
#include "animator/elements/effector_primitive.h"
#include "animator/elements/tests/effector_test_support.h"
#include "animator/elements/tests/icon_test_support.h"
#include "animator/scene/deformer_context_services.h"
#include "animator/scene/deformers_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_geometry.h"
#include "animator/scene/linking.h"
#include "base/math/matrix.h"
#include "base/object_list.h"

namespace {

using effector_test::EffectorTest;

class EffectorMeshTest : public EffectorTest {
 protected:
  void SetUp() override {
    EffectorTest::SetUp();
    Deformers_Install();
    RegisterBuiltInDeformers();
    ViewProjection::Install(&projection_);
  }
  void TearDown() override {
    EffectorTest::TearDown();
    ViewProjection::Install(nullptr);
    MeshDeforms::Install(nullptr);
    DeformRender::Install(nullptr);
    DeformerContexts::Install(nullptr);
    Deformers::Install(nullptr);
    DeformerLists::Install(nullptr);
  }

  // A region effector of x and z -1 to 1, y 0 to 10: inside the deformers'
  // regions below.
  EffectorElement* NewSlimRegion() {
    EffectorElement* e = NewEffector();
    for (int k = 0; k < 3; ++k) e->kindData.boxCorner[k] = k == 1 ? 0 : -1;
    for (int k = 0; k < 3; ++k) e->kindData.boxSize[k] = k == 1 ? 10 : 2;
    EffectorSetRegionFromBox(e);
    return e;
  }
  Element* NewDeformingGroup() {
    Element* g = Add(kKindGroup);
    if (!Element_GetDeformerData(g)) Element_SetDeformerData(g, NewDeformerContext(g));
    return g;
  }
  // One deformer of the code over x and z -20 to 20, y 0 to 10.
  static void AddDeformer(Element* e, const char (&code)[5], double amount) {
    DeformerContext* context = Element_GetDeformerData(e);
    DeformerNode* n = DeformRegionAddWithDeformer(context, Atlas::MakeFourCC(code), "R", {-20, 0, -20}, {20, 10, 20});
    ASSERT_NE(n, nullptr);
    n->record.settings.amount = amount;
    DeformerStoreAmount(context, n, 1, false);
  }
  static void Inherit(Element* e) {
    Element_SetHierarchyFlags(e, Element_GetHierarchyFlags(e) | kElementInheritsDeformation);
  }
  static void PlaceAt(Element* e, double x, double y, double z) {
    e->transform.m[6] = Atlas::Matrix4();
    Atlas::MatrixTranslate(e->transform.m[6], x, y, z);
  }
  static VertexList* ListInfo(Element* e, std::int32_t* lines = nullptr) {
    VertexList* list = nullptr;
    Element_GetVertexListInfo(e, lines, &list);
    return list;
  }
  // A point of the effector carried by a list directly, in that list's
  // element's space.
  static void DeformIn(Element* owner, Element* effector, double p[3]) {
    Atlas::Matrix4 toOwner, ownerWorld, fromWorld, back;
    Element_GetCachedMatrix6(owner, &ownerWorld);
    ASSERT_TRUE(Atlas::MatrixInvert(ownerWorld, fromWorld));
    Element_GetCachedMatrix6(effector, &toOwner);
    Atlas::MatrixMultiply(toOwner, fromWorld, toOwner);
    ASSERT_TRUE(Atlas::MatrixInvert(toOwner, back));
    Atlas::TransformPointInPlace(p[0], p[1], p[2], toOwner);
    DeformPointDirect(Element_GetDeformerData(owner), -1, p, nullptr, nullptr);
    Atlas::TransformPointInPlace(p[0], p[1], p[2], back);
  }

  // Every point of the bent copy is its straight point carried by the
  // effector's own list directly, then by each ancestor's in turn.
  static void ExpectBentBy(EffectorElement* e, std::initializer_list<Element*> ancestors) {
    ASSERT_TRUE(e->meshPoints && e->deformedPoints);
    for (std::int32_t i = 0; i < e->meshPoints->Count(); ++i) {
      double p[4], bent[4];
      e->meshPoints->Get(i, p);
      e->deformedPoints->Get(i, bent);
      DeformPointDirect(Element_GetDeformerData(e), -1, p, nullptr, nullptr);
      for (Element* a : ancestors) DeformIn(a, e, p);
      for (int k = 0; k < 3; ++k) ASSERT_NEAR(bent[k], p[k], 1e-4) << "point " << i << " axis " << k;
    }
  }

  icon_test::FlatProjection projection_;
};

// The lines' end points lie on the box's edges, eleven lines to an edge.
TEST_F(EffectorMeshTest, TheWireMeshCutsEachEdgeOfTheRegionIntoElevenLines) {
  struct Case {
    double size[3];
    std::int32_t points, lines;
  } cases[] = {
      {{2, 10, 2}, 8 + 12 * 10, 12 * 11},  // volume
      {{2, 10, 0}, 4 + 4 * 10, 4 * 11},    // plane
      {{0, 10, 0}, 2 + 10, 11},            // line
      {{0, 0, 0}, 1, 0},                   // point
  };
  for (const Case& c : cases) {
    EffectorElement* e = NewSlimRegion();
    for (int k = 0; k < 3; ++k) e->kindData.boxSize[k] = c.size[k];
    EffectorSetRegionFromBox(e);
    EffectorBuildMesh(e);
    ASSERT_TRUE(e->meshLines && e->meshPoints && e->deformedPoints);
    EXPECT_EQ(e->meshPoints->Count(), c.points) << c.size[0] << c.size[1] << c.size[2];
    EXPECT_EQ(std::int32_t(e->meshLines->size()), 2 * c.lines);
    std::set<std::pair<std::int32_t, std::int32_t>> seen;
    for (std::size_t i = 0; i + 1 < e->meshLines->size(); i += 2) {
      const std::int32_t a = (*e->meshLines)[i], b = (*e->meshLines)[i + 1];
      ASSERT_GE(a, 0);
      ASSERT_LT(b, e->meshPoints->Count());
      EXPECT_TRUE(seen.insert({std::min(a, b), std::max(a, b)}).second) << "line " << a << "-" << b << " twice";
      double p[4], q[4];
      e->meshPoints->Get(a, p);
      e->meshPoints->Get(b, q);
      int axesApart = 0, axis = 0;
      for (int k = 0; k < 3; ++k)
        if (p[k] != q[k]) ++axesApart, axis = k;
      EXPECT_EQ(axesApart, 1);
      EXPECT_NEAR(std::fabs(p[axis] - q[axis]) * 11, c.size[axis], 1e-4);
    }
    std::int32_t value = 0;
    EXPECT_EQ(ListInfo(e, &value), e->deformedPoints.get());
    EXPECT_EQ(value, c.lines);
  }
}

TEST_F(EffectorMeshTest, AMeshIsKeptOnlyWhileSomethingDeformsTheEffector) {
  EffectorElement* e = NewSlimRegion();
  Element_RefreshGeometry(e);
  EXPECT_EQ(e->meshState, 0);
  EXPECT_EQ(e->deformLevel, -1);
  EXPECT_EQ(ListInfo(e), nullptr);

  AddDeformer(e, "BEND", 90);
  Element_RefreshGeometry(e);
  EXPECT_EQ(e->meshState, 1);
  EXPECT_EQ(e->deformLevel, 0);
  ASSERT_NE(ListInfo(e), nullptr);
  // Nothing is bent before the mesh is needed; once, when it is.
  EffectorApplyDeformers(e);
  EXPECT_EQ(e->meshState, 2);
  EXPECT_EQ(e->deformLevel, -1);
  ExpectBentBy(e, {});
  double bentTop[4];
  e->deformedPoints->Get(e->meshPoints->Count() - 1, bentTop);
  EffectorApplyDeformers(e);
  double again[4];
  e->deformedPoints->Get(e->meshPoints->Count() - 1, again);
  EXPECT_EQ(again[0], bentTop[0]) << "a second call bends nothing twice";

  // The next refresh keeps the mesh (the region is the same) and starts again
  // from the straight points.
  VertexList* before = e->meshPoints.get();
  Element_RefreshGeometry(e);
  EXPECT_EQ(e->meshPoints.get(), before);
  EXPECT_EQ(e->meshState, 1);
  EffectorApplyDeformers(e);
  e->deformedPoints->Get(e->meshPoints->Count() - 1, again);
  EXPECT_NEAR(again[0], bentTop[0], 1e-6);

  // Without its deformers it has no mesh again.
  DeformRegionDelete(Element_GetDeformerData(e), Element_GetDeformerData(e)->firstRegion);
  Element_RefreshGeometry(e);
  EXPECT_EQ(e->meshState, 0);
  EXPECT_EQ(e->deformLevel, -1);
  EXPECT_EQ(ListInfo(e), nullptr);
}

// Each deforming owner bends the points with its own list: the effector's,
// then its parent's, then the grandparent's, each in its own space.
TEST_F(EffectorMeshTest, EachDeformingOwnerBendsTheMeshWithItsOwnList) {
  Element* outer = NewDeformingGroup();
  Element* inner = NewDeformingGroup();
  EffectorElement* e = NewSlimRegion();
  Element_AttachToParent(inner, outer, false);
  Element_AttachToParent(e, inner, false);
  Inherit(inner);
  Inherit(e);
  PlaceAt(outer, 0, 0, 0);
  PlaceAt(inner, 0.5, 0, 0);
  PlaceAt(e, 0.75, 1, 0);
  AddDeformer(e, "BEND", 30);
  AddDeformer(inner, "TAPR", 0.5);
  AddDeformer(outer, "BEND", -60);

  Element_RefreshGeometry(e);
  ASSERT_EQ(e->deformLevel, 2);
  EffectorApplyDeformers(e);
  EXPECT_EQ(e->deformLevel, -1);
  ExpectBentBy(e, {inner, outer});
  EXPECT_EQ(e->deformBuffers.size(), 3u);

  // A parent that passes nothing on stops the walk: the grandparent's list
  // no longer bends the mesh.
  Element_SetHierarchyFlags(inner, Element_GetHierarchyFlags(inner) & ~kElementInheritsDeformation);
  Element_RefreshGeometry(e);
  EffectorApplyDeformers(e);
  ExpectBentBy(e, {inner});
}

// An effector with no deformers of its own is bent by the group it
// inherits from; one that does not inherit keeps no mesh.
TEST_F(EffectorMeshTest, AnInheritingRegionIsBentByItsGroupAlone) {
  Element* group = NewDeformingGroup();
  AddDeformer(group, "BEND", 90);
  EffectorElement* e = NewSlimRegion();
  Element_AttachToParent(e, group, false);
  Element_SetHierarchyFlags(e, Element_GetHierarchyFlags(e) & ~kElementInheritsDeformation);
  Element_RefreshGeometry(e);
  EXPECT_EQ(ListInfo(e), nullptr);
  Inherit(e);
  Element_RefreshGeometry(e);
  ASSERT_NE(ListInfo(e), nullptr);
  EffectorApplyDeformers(e);
  double lo[3], hi[3];
  e->deformedPoints->Bounds(lo, hi);
  EXPECT_GT(hi[0], 6) << "the top bent towards x";
}

// The views draw and rubber-band the box around the bent mesh.
TEST_F(EffectorMeshTest, TheViewsShowAndRubberBandTheBentBox) {
  EffectorElement* e = NewSlimRegion();
  const FWRect aroundStraight(-2, -1, 2, 11);
  EXPECT_TRUE(Effector_InRect(nullptr, aroundStraight, 1, e));
  // Given its deformer without a refresh since, as a project opens it.
  AddDeformer(e, "BEND", 90);
  EffectorMeshStep(e, kEffectorMeshDrop);
  RegionBox shown;
  EffectorRegionInUse(e, &shown);
  double lo[3], hi[3];
  RegionGetOrigin(shown, lo);
  RegionGetFarCorner(shown, hi);
  EXPECT_GT(hi[0], 6);
  EXPECT_LT(hi[1], 8);
  EXPECT_FALSE(Effector_InRect(nullptr, aroundStraight, 1, e));
  EXPECT_TRUE(Effector_InRect(nullptr, FWRect(-3, -3, 12, 12), 1, e));
}

TEST_F(EffectorMeshTest, ACopyHasItsOwnMesh) {
  EffectorElement* e = NewSlimRegion();
  AddDeformer(e, "BEND", 90);
  Element_RefreshGeometry(e);
  EffectorApplyDeformers(e);
  EffectorElement* copy = NewEffector();
  CopyEffectorElement(e, copy);
  ASSERT_NE(copy->deformedPoints, nullptr);
  EXPECT_NE(copy->deformedPoints.get(), e->deformedPoints.get());
  EXPECT_EQ(ListInfo(copy), copy->deformedPoints.get());
  EXPECT_EQ(copy->meshState, 2);
  EXPECT_EQ(copy->deformedPoints->Count(), e->deformedPoints->Count());
  EXPECT_TRUE(RegionEquals(copy->meshRegion, e->meshRegion));
}

}  // namespace
