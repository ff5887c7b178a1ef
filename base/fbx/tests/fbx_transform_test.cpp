// The kit's matrices, a model's transforms with pivots, pre- and
// post-rotation, rotation orders and inheritance, and the transform helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "base/fbx/fbx_node_transforms.h"
#include "base/fbx/tests/support/fbx_fixtures.h"

namespace Atlas {
namespace {

using namespace FbxTest;

void ExpectNear(const FbxVector3& a, const FbxVector3& b, const char* what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-9) << what << " [" << i << "]";
}

TEST(FbxMatrix, RotationsActFirstAxisFirstAndInvert) {
  ExpectNear(FbxMatrix::Rotation({0, 0, 90}).TransformPoint({1, 0, 0}), {0, 1, 0}, "Z 90");
  ExpectNear(FbxMatrix::Rotation({90, 90, 0}, 0).TransformPoint({0, 1, 0}), {1, 0, 0}, "XYZ");
  ExpectNear(FbxMatrix::Rotation({90, 0, 90}, 0).TransformPoint({1, 0, 0}), {0, 1, 0}, "XYZ");
  ExpectNear(FbxMatrix::Rotation({90, 0, 90}, 4).TransformPoint({1, 0, 0}), {0, 0, 1}, "ZXY");
  const FbxMatrix m = FbxMatrix::Compose({1, 2, 3}, {10, 20, 30}, {2, 3, 4});
  ExpectNear((m.Inverse() * m).TransformPoint({5, 6, 7}), {5, 6, 7}, "inverse");
  ExpectNear(m.GetScaling(), {2, 3, 4}, "scaling");
  ExpectNear(m.GetTranslation(), {1, 2, 3}, "translation");
  for (int order = 0; order < 6; ++order)
    ExpectNear(FbxMatrix::Rotation({10, 20, 30}, order).GetRotation(order), {10, 20, 30}, "angles");
  const double columns[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 7, 8, 9, 1};
  ExpectNear(FbxMatrix::FromColumns(columns).GetTranslation(), {7, 8, 9}, "columns");
}

// A parent at (10, 0, 0) and a child with a rotation offset, a rotation
// pivot, a pre-rotation and a Z rotation animated from 0 to 90 degrees.
SceneSpec PivotScene() {
  SceneSpec s;
  ModelSpec parent;
  parent.name = "Parent";
  parent.translation = {10, 0, 0};
  ModelSpec child;
  child.name = "Child";
  child.parent = "Parent";
  child.rotationOffset = {0, 2, 0};
  child.rotationPivot = {1, 0, 0};
  child.preRotation = {90, 0, 0};
  ModelSpec sized;
  sized.name = "Sized";
  sized.scaling = {2, 2, 2};
  sized.scalingPivot = {0, 1, 0};
  sized.scalingOffset = {0, 0, 5};
  ModelSpec post;
  post.name = "Post";
  post.postRotation = {0, 0, 90};
  ModelSpec inactive = post;
  inactive.name = "Inactive";
  inactive.rotationActive = false;
  inactive.preRotation = {45, 0, 0};
  ModelSpec ordered;
  ordered.name = "Ordered";
  ordered.rotation = {90, 0, 90};
  ordered.rotationOrder = 4;
  s.models = {parent, child, sized, post, inactive, ordered};
  AddTake(s, "Turn", {Keys("Child", "R", 2, {0, kTicksPerSecond}, {0, 90})});
  return s;
}

TEST(FbxTransforms, PivotsOffsetsAndPreRotationAtThreeTimes) {
  const double c = std::sqrt(0.5);
  for (const FileForm& f : {FileForm{6100, Form::kBinaryCompressed}, FileForm{7300, Form::kAscii}}) {
    SCOPED_TRACE(FormName(f));
    const auto scene = Load(PivotScene(), f);
    const FbxModel& child = *scene->FindModel("Child");
    // The origin about the pivot (1, 0, 0): Z by the curve, then X 90, then
    // the offset (0, 2, 0) and the parent's (10, 0, 0).
    struct At {
      double seconds;
      FbxVector3 origin;
    };
    for (const At& at : {At{0, {10, 2, 0}}, At{0.5, {11 - c, 2, -c}}, At{1, {11, 2, -1}}}) {
      const FbxTime t = FbxTime::FromSeconds(at.seconds);
      ExpectNear(FbxNodeGlobalTransform(child, t).TransformPoint({0, 0, 0}), at.origin, "origin");
      // The pivot itself only moves by the offsets.
      ExpectNear(FbxNodeGlobalTransform(child, t).TransformPoint({1, 0, 0}), {11, 2, 0}, "pivot");
    }
    ExpectNear(scene->GlobalTransform(*scene->FindModel("Sized"), {}).TransformPoint({0, 0, 0}), {0, -1, 5},
               "scaling pivot and offset");
    ExpectNear(scene->GlobalTransform(*scene->FindModel("Post"), {}).TransformPoint({1, 0, 0}), {0, -1, 0},
               "post-rotation");
    ExpectNear(scene->GlobalTransform(*scene->FindModel("Inactive"), {}).TransformPoint({1, 0, 0}), {1, 0, 0},
               "rotation inactive");
    ExpectNear(scene->GlobalTransform(*scene->FindModel("Ordered"), {}).TransformPoint({1, 0, 0}), {0, 0, 1},
               "rotation order ZXY");
  }
}

TEST(FbxTransforms, InheritanceDecidesWhatTheParentsScalingDoes) {
  struct Case {
    int inherit;
    FbxVector3 parentScale;
    FbxVector3 xAxis;  // where the child's own x axis points, and how long it is
  };
  const Case cases[] = {
      {1, {2, 1, 1}, {0, 1, 0}},  // RSrs: the parent's x scaling meets the child's rotated axis
      {0, {2, 1, 1}, {0, 2, 0}},  // RrSs: the parent's scaling acts in the child's own axes
      {1, {2, 2, 2}, {0, 2, 0}},
      {2, {2, 2, 2}, {0, 1, 0}},  // Rrs: the child keeps its size
  };
  for (const Case& c : cases) {
    SceneSpec s;
    ModelSpec parent;
    parent.name = "Parent";
    parent.scaling = c.parentScale;
    ModelSpec child;
    child.name = "Child";
    child.parent = "Parent";
    child.translation = {1, 0, 0};
    child.rotation = {0, 0, 90};
    child.inheritType = c.inherit;
    s.models = {parent, child};
    const auto scene = Load(s, {7400, Form::kBinaryRaw});
    const FbxMatrix g = scene->GlobalTransform(*scene->FindModel("Child"), {});
    const FbxVector3 origin = g.TransformPoint({0, 0, 0});
    const FbxVector3 x = g.TransformPoint({1, 0, 0});
    SCOPED_TRACE("inheritance " + std::to_string(c.inherit));
    ExpectNear(origin, {2, 0, 0}, "origin");
    ExpectNear({x[0] - origin[0], x[1] - origin[1], x[2] - origin[2]}, c.xAxis, "x axis");
  }
}

TEST(FbxTransforms, TheComposedTransformIsParentTimesLocalFromTheCurves) {
  SceneSpec s;
  ModelSpec parent;
  parent.name = "Parent";
  parent.translation = {1, 2, 3};
  parent.rotation = {0, 0, 90};
  parent.scaling = {2, 2, 2};
  ModelSpec child;
  child.name = "Child";
  child.parent = "Parent";
  child.translation = {1, 0, 0};
  // Pivots and pre-rotation are the global transform's; the nine curves
  // alone make the local one.
  child.rotationPivot = {5, 5, 5};
  child.preRotation = {30, 0, 0};
  s.models = {parent, child};
  AddTake(s, "Move", {Keys("Child", "T", 1, {0, kTicksPerSecond}, {0, 4})});
  const auto scene = Load(s, {7500, Form::kBinaryCompressed});
  const FbxModel& p = *scene->FindModel("Parent");
  const FbxModel& c = *scene->FindModel("Child");
  ExpectNear(FbxNodeLocalTransform(p, {}).TransformPoint({1, 0, 0}), {1, 4, 3}, "T x R x S");
  for (double seconds : {0.0, 0.5, 1.0}) {
    const FbxTime t = FbxTime::FromSeconds(seconds);
    const FbxMatrix composed = FbxNodeComposedTransform(c, t);
    const FbxMatrix expected = FbxNodeLocalTransform(p, t) * FbxNodeLocalTransform(c, t);
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) EXPECT_NEAR(composed.m[r][k], expected.m[r][k], 1e-12);
    // The child's origin: (1, 4 s, 0) scaled by 2, turned 90 about Z, moved.
    ExpectNear(composed.TransformPoint({0, 0, 0}), {1 - 8 * seconds, 4, 3}, "composed origin");
  }
  EXPECT_EQ(FbxNodeComposedTransform(p, {}).TransformPoint({0, 0, 0}), FbxNodeLocalTransform(p, {}).TransformPoint({0, 0, 0}));
}

}  // namespace
}  // namespace Atlas
