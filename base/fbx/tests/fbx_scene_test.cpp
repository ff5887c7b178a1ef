// The interpretation of 6.x and 7.x files: models, attributes, meshes,
// materials, deformers, takes and curves read alike from every form.
#include <gtest/gtest.h>

#include <cmath>

#include "base/fbx/fbx_read.h"
#include "base/fbx/fbx_scene.h"
#include "base/fbx/tests/support/fbx_fixtures.h"
#include "base/fbx/tests/support/fbx_test_writer.h"

namespace Atlas {
namespace {

using namespace FbxTest;

// Checks how a node tree becomes an FbxScene. The EveryFileForm tests take a SceneSpec from the
// fixtures, write and read it through Load in the form given by GetParam, and expect the same
// models, meshes and curve values whatever the form. Many refusal tests skip the file: BuildTree
// makes a tree, Find picks a node to damage, and SceneRefusal hands the tree to FbxScene and
// returns the reason. FbxCurve and FbxTime are also checked alone, without a scene.
class EveryFileForm : public ::testing::TestWithParam<FileForm> {};

INSTANTIATE_TEST_SUITE_P(Forms, EveryFileForm, ::testing::ValuesIn(EveryForm()), [](const auto& info) {
  std::string n = FormName(info.param);
  for (char& c : n)
    if (c == ' ') c = '_';
  return n;
});

TEST_P(EveryFileForm, TheCubeGivesItsPointsPolygonsLayersAndMaterial) {
  const auto scene = Load(CubeScene(), GetParam());
  EXPECT_EQ(scene->Version(), GetParam().version);
  ASSERT_EQ(scene->Root().children.size(), 1u);
  const FbxModel& cube = *scene->Root().children[0];
  EXPECT_EQ(cube.name, "Cube");
  EXPECT_EQ(cube.attributeType, kFbxMesh);
  ASSERT_TRUE(cube.mesh);
  const MeshSpec spec = CubeMesh();
  EXPECT_EQ(cube.mesh->points, spec.points);
  ASSERT_EQ(cube.mesh->PolygonCount(), 6u);
  EXPECT_EQ(cube.mesh->PolygonSize(5), 4u);
  EXPECT_EQ(cube.mesh->corners[3], 2);  // the end marker -3 is point 2
  EXPECT_EQ(cube.mesh->corners.back(), 4);
  EXPECT_EQ(cube.mesh->normals.mapping, "ByControlPoint");
  EXPECT_EQ(cube.mesh->normals.values, spec.normals);
  EXPECT_EQ(cube.mesh->uv.reference, "IndexToDirect");
  EXPECT_EQ(cube.mesh->uv.indices, spec.uvIndex);
  ASSERT_EQ(cube.materials.size(), 1u);
  EXPECT_EQ(cube.materials[0]->name, "Red");
  EXPECT_EQ(cube.materials[0]->diffuse, (FbxVector3{1, 0, 0}));
  EXPECT_EQ(cube.materials[0]->opacity, 0.75);
  EXPECT_EQ(scene->Evaluate(cube, "Transform|T|Y", {}), 2);
  EXPECT_EQ(scene->Evaluate(cube, "Transform|S|Z", {}), 1);
  EXPECT_EQ(scene->FrameRate(), 30);
  EXPECT_EQ(scene->AmbientColor(), (FbxVector3{0.1, 0.2, 0.3}));
}

TEST_P(EveryFileForm, TwoMeshesShareOneMaterial) {
  const auto scene = Load(TwoMeshesSharingAMaterial(), GetParam());
  const FbxModel* a = scene->FindModel("Cube");
  const FbxModel* b = scene->FindModel("Cube2");
  ASSERT_TRUE(a && b);
  ASSERT_EQ(b->materials.size(), 1u);
  // Compares the pointers: two equal copies of the material would fail.
  EXPECT_EQ(a->materials[0], b->materials[0]);
  EXPECT_EQ(scene->Evaluate(*b, "Transform|T|X", {}), 5);
}

TEST_P(EveryFileForm, TheSkeletonItsSkinAndItsTake) {
  const auto scene = Load(SkinnedScene(), GetParam());
  const FbxModel* hip = scene->FindModel("Hip");
  const FbxModel* knee = scene->FindModel("Knee");
  const FbxModel* ankle = scene->FindModel("Ankle");
  ASSERT_TRUE(hip && knee && ankle);
  EXPECT_EQ(hip->parent, &scene->Root());
  EXPECT_EQ(knee->parent, hip);
  EXPECT_EQ(ankle->parent, knee);
  EXPECT_EQ(hip->children, (std::vector<FbxModel*>{const_cast<FbxModel*>(knee)}));
  for (const FbxModel* b : {hip, knee, ankle}) EXPECT_EQ(b->attributeType, kFbxSkeleton);
  EXPECT_EQ(hip->skeletonType, 0);
  EXPECT_EQ(knee->skeletonType, 2);
  const FbxModel* cube = scene->FindModel("Cube");
  ASSERT_EQ(cube->mesh->clusters.size(), 3u);
  EXPECT_EQ(cube->mesh->clusters[1].bone, knee);
  // Index and weight go in pairs: point 1 has the weight 1.0 for the knee and point 4 the weight
  // 0.5.
  EXPECT_EQ(cube->mesh->clusters[1].indexes, (std::vector<std::int64_t>{1, 4}));
  EXPECT_EQ(cube->mesh->clusters[1].weights, (std::vector<double>{1.0, 0.5}));

  EXPECT_EQ(scene->TakeNames(), (std::vector<std::string>{"Walk"}));
  EXPECT_EQ(scene->CurrentTakeName(), "Walk");
  const FbxTake* take = scene->TakeInfo("Walk");
  ASSERT_NE(take, nullptr);
  EXPECT_EQ(take->localStart.ticks, 0);
  EXPECT_EQ(take->localStop.ticks, kTicksPerSecond);
  EXPECT_EQ(scene->TakeInfo("Run"), nullptr);
  EXPECT_EQ(take->localStop.Frames(scene->TimeMode()), 30);
  // Linear from 0 to 90 over half a second; cubic 0 to 3 leaving at 6 a second.
  EXPECT_DOUBLE_EQ(scene->Evaluate(*knee, "Transform|R|X", FbxTime::FromSeconds(0.25)), 45);
  // Past the peak of 90 at 0.5 s the knee swings back to 0 at 1 s, so 0.75 s is halfway down.
  EXPECT_DOUBLE_EQ(scene->Evaluate(*knee, "Transform|R|X", FbxTime::FromSeconds(0.75)), 45);
  // With keys 0 and 3 one second apart and a flat arrival, the cubic halfway gives 1.5 from the
  // values and 0.125 * 6 = 0.75 from the leaving slope, 2.25 in all.
  EXPECT_NEAR(scene->Evaluate(*hip, "Transform|T|Y", FbxTime::FromSeconds(0.5)), 2.25, 1e-9);
  EXPECT_EQ(scene->Evaluate(*ankle, "Transform|T|Y", FbxTime::FromSeconds(0.5)), -1);
}

TEST_P(EveryFileForm, TheCameraItsApertureFormatAndTarget) {
  const auto scene = Load(CameraScene(), GetParam());
  const FbxModel* cam = scene->FindModel("Camera1");
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->attributeType, kFbxCamera);
  EXPECT_EQ(cam->AttributeProperties().Number("ApertureFormat", -1), 4);
  EXPECT_EQ(cam->AttributeProperties().Number("FieldOfView", -1), 30);
  EXPECT_EQ(cam->target, scene->FindModel("Target"));
  EXPECT_EQ(scene->FindModel("Target")->attributeType, kFbxNull);
}

TEST_P(EveryFileForm, TheSpotLightAnswersItsCurvesWithoutKeys) {
  const auto scene = Load(SpotLightScene(), GetParam());
  const FbxModel* spot = scene->FindModel("Spot");
  ASSERT_NE(spot, nullptr);
  EXPECT_EQ(spot->attributeType, kFbxLight);
  EXPECT_EQ(spot->AttributeProperties().Number("LightType", -1), 2);
  EXPECT_EQ(scene->Evaluate(*spot, "Cone angle", FbxTime::FromSeconds(3)), 8);
  EXPECT_EQ(scene->Evaluate(*spot, "Intensity", {}), 80);
  EXPECT_EQ(scene->EvaluateVector(*spot, "Color", {}), (FbxVector3{1, 0.5, 0.25}));
  EXPECT_EQ(scene->Evaluate(*spot, "Fog", {}), 50);
  EXPECT_TRUE(scene->Fog().enabled);
  EXPECT_EQ(scene->Fog().mode, 1);
  EXPECT_EQ(scene->Fog().end, 200);
  EXPECT_EQ(scene->Fog().color, (FbxVector3{0.5, 0.5, 0.5}));
}

TEST_P(EveryFileForm, TheBlendShapeAndItsWeight) {
  const auto scene = Load(BlendShapeScene(), GetParam());
  const FbxModel* cube = scene->FindModel("Cube");
  ASSERT_EQ(cube->mesh->shapes.size(), 1u);
  const FbxShape& shape = cube->mesh->shapes[0];
  EXPECT_EQ(shape.name, "Bulge");
  EXPECT_EQ(shape.indexes, (std::vector<std::int64_t>{0, 1}));
  // Three numbers for each index: points 0 and 1 both move by 0, 0, 2. The weight is then read
  // through a channel named after the shape, here 50.
  EXPECT_EQ(shape.offsets, (std::vector<double>{0, 0, 2, 0, 0, 2}));
  EXPECT_EQ(scene->Evaluate(*cube, "Deform|Bulge", {}), 50);
}

TEST_P(EveryFileForm, ATakeWhoseStopLiesBeforeItsStartKeepsBoth) {
  const auto scene = Load(ReversedTakeScene(), GetParam());
  const FbxTake* take = scene->TakeInfo(scene->CurrentTakeName());
  ASSERT_NE(take, nullptr);
  EXPECT_EQ(take->name, "Backwards");
  // Start 2 s and stop 1 s: the reader neither swaps nor clamps them, so code that uses a take
  // must allow for a negative length.
  EXPECT_EQ(take->localStart.ticks, 2 * kTicksPerSecond);
  EXPECT_EQ(take->localStop.ticks, kTicksPerSecond);
}

TEST_P(EveryFileForm, ANurbsSurfaceAndAPatchGiveTheirPointsKnotsAndKinds) {
  const auto scene = Load(SurfaceScene(), GetParam());
  const FbxModel* sheet = scene->FindModel("Sheet");
  const FbxModel* bump = scene->FindModel("Bump");
  ASSERT_TRUE(sheet && bump);
  EXPECT_EQ(sheet->attributeType, kFbxNurbs);
  EXPECT_EQ(bump->attributeType, kFbxPatch);
  ASSERT_TRUE(sheet->surface && bump->surface);
  const FbxSurface& n = *sheet->surface;
  EXPECT_FALSE(n.patch);
  EXPECT_EQ(std::vector<int>({n.orderU, n.orderV, n.countU, n.countV, n.stepU, n.stepV}),
            std::vector<int>({2, 2, 2, 2, 3, 3}));
  // Each control point takes four numbers, x, y, z and weight, so the 2 by 2 sheet has 16. Each
  // knot list has count plus order numbers, 2 + 2 = 4.
  EXPECT_EQ(n.points, (std::vector<double>{0, 0, 0, 1, 2, 0, 0, 1, 0, 1, 0, 1, 2, 1, 0, 1}));
  EXPECT_EQ(n.knotsU, (std::vector<double>{0, 0, 1, 1}));
  EXPECT_EQ(n.knotsV, n.knotsU);
  const FbxSurface& p = *bump->surface;
  EXPECT_TRUE(p.patch);
  EXPECT_EQ(p.patchTypeU, FbxSurface::kBezier);
  EXPECT_EQ(p.countU * p.countV, 16);
  // Points given as x, y, z take the weight 1.
  ASSERT_EQ(p.points.size(), 64u);
  EXPECT_EQ(std::vector<double>(p.points.begin() + 20, p.points.begin() + 24), (std::vector<double>{1, 1, 1, 1}));
  EXPECT_FALSE(sheet->mesh);
}

TEST(FbxScene, ASurfaceWhoseCountsPointsOrKnotsDisagreeIsRefused) {
  struct Case {
    const char* what;
    void (*damage)(SurfaceSpec&);
    const char* reason;
  };
  // Some changes break more than one rule, so the reason also fixes the order of the checks: the
  // limit on each direction must answer before the counts are multiplied, as 2^20 * 2^20 passes a
  // 32-bit int. The 12 numbers would fit four points of x, y, z, but the sheet needs weights too,
  // 16 in all. The knots 0, 1, 1, 1 are right in number and never decrease, yet with order 2 and 2
  // points the domain runs from the second knot to the third, from 1 to 1.
  const Case cases[] = {
      {"a point short", [](SurfaceSpec& s) { s.points.resize(12); }, "12 point numbers for 4 control points"},
      {"a knot short", [](SurfaceSpec& s) { s.knotsU = {0, 0, 1}; }, "3 numbers in KnotVectorU for 4"},
      {"knots decreasing", [](SurfaceSpec& s) { s.knotsV = {0, 1, 0, 1}; }, "KnotVectorV decreases"},
      {"no domain", [](SurfaceSpec& s) { s.knotsU = {0, 1, 1, 1}; }, "KnotVectorU spans nothing"},
      {"no points across", [](SurfaceSpec& s) { s.countU = 0; }, "Dimensions 0"},
      {"a step of 0", [](SurfaceSpec& s) { s.stepV = 0; }, "Step 0"},
      {"an order of 1", [](SurfaceSpec& s) { s.orderU = 1; }, "outside 2 to 32"},
      {"fewer points than the order", [](SurfaceSpec& s) {
         // Order 3 with 2 points needs 5 knots; they are supplied so that the knot count agrees
         // and the order is what gets refused.
         s.orderU = 3;
         s.knotsU = {0, 0, 0, 1, 1};
       }, "2 control points across for the order 3"},
      {"a huge grid", [](SurfaceSpec& s) { s.countU = s.countV = 1 << 20; }, "outside 1 to 4096"},
  };
  for (const FileForm& f : {FileForm{6100, Form::kAscii}, FileForm{7400, Form::kBinaryCompressed}})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " in " + FormName(f));
      SceneSpec s = SurfaceScene();
      c.damage(s.models[0].surface);
      try {
        Load(s, f);
        ADD_FAILURE() << "read";
      } catch (const FbxFormatErrorX& e) {
        // The type of the exception alone would also pass for a refusal on other grounds, so the
        // reason and the model's name are both looked for.
        EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("\"Sheet\""), std::string::npos) << e.what();
      }
    }
}

TEST(FbxScene, TheCurrentTakeChangesOnlyToATakeTheFileHas) {
  SceneSpec s = SkinnedScene();
  TakeSpec other;
  other.name = "Idle";
  other.stop = kTicksPerSecond;
  s.takes.push_back(other);
  for (const FileForm& f : {FileForm{6100, Form::kAscii}, FileForm{7500, Form::kBinaryCompressed}}) {
    auto scene = Load(s, f);
    EXPECT_FALSE(scene->SetCurrentTake("Missing"));
    EXPECT_EQ(scene->CurrentTakeName(), "Walk");
    ASSERT_TRUE(scene->SetCurrentTake("Idle"));
    // The knee's curve belongs to Walk: in Idle the knee keeps its own angle.
    EXPECT_EQ(scene->Evaluate(*scene->FindModel("Knee"), "Transform|R|X", FbxTime::FromSeconds(0.5)), 0);
  }
}

// A tree that breaks a rule of the scene, not of the file.
std::string SceneRefusal(FbxNode tree, std::uint32_t version) {
  try {
    // The tree goes straight to the scene with no file written or parsed, so a refusal can come
    // only from the interpretation. An empty result means the scene was accepted.
    FbxScene scene(FbxDocument{version, false, std::move(tree)});
  } catch (const FbxFormatErrorX& e) {
    return e.what();
  }
  return "";
}

// Searches depth first, the node itself before its children, and gives the first match in file
// order or null. firstText is compared with the first two properties, since a 7.x object has its
// id first and its name second while a 6.x object starts with its name. Callers use the result
// unchecked, so the name must exist in the tree. The pointer reaches into the children's storage:
// adding or removing siblings can leave it dangling.
FbxNode* Find(FbxNode& n, std::string_view name, std::string_view firstText = {}) {
  if (n.name == name && (firstText.empty() || n.Text(0) == firstText || n.Text(1) == firstText)) return &n;
  for (FbxNode& c : n.children)
    if (FbxNode* f = Find(c, name, firstText)) return f;
  return nullptr;
}

TEST(FbxScene, AHierarchyDeeperThanAnyRigIsRefused) {
  auto chain = [](std::size_t depth) {
    SceneSpec s;
    for (std::size_t i = 0; i <= depth; ++i) {
      ModelSpec m;
      m.name = "N" + std::to_string(i);
      if (i) m.parent = "N" + std::to_string(i - 1);
      s.models.push_back(m);
    }
    return s;
  };
  const auto deep = Load(chain(kFbxMaxModelDepth), {7400, Form::kBinaryRaw});
  // The chain has depth + 1 models, here 513, and the root makes 514, the limit of 512 plus 2.
  // This is the deepest hierarchy still read; one more model is refused below.
  EXPECT_EQ(deep->Models().size(), kFbxMaxModelDepth + 2);
  try {
    Load(chain(kFbxMaxModelDepth + 1), {7400, Form::kBinaryRaw});
    ADD_FAILURE() << "read";
  } catch (const FbxFormatErrorX& e) {
    EXPECT_NE(std::string(e.what()).find("deeper than 512"), std::string::npos) << e.what();
  }
}

TEST(FbxScene, NumbersPastTheirIntegersAreHeldAtTheRange) {
  FbxNode tree = BuildTree(SkinnedScene(), 7400);
  for (FbxNode& p : Find(*Find(tree, "Model", "Model::Knee"), "Properties70")->children)
    if (p.Text(0) == "InheritType") p.properties.back() = Real(1e300);
  // The first KeyTime belongs to the knee's curve. Its times still rise, but the first and last
  // lie 1.8e19 ticks apart, past the 64-bit range, so a difference taken in integers could
  // overflow.
  Find(tree, "KeyTime")->properties[0] = Ints({-9000000000000000000, 0, 9000000000000000000}, 'l');
  FbxScene scene(FbxDocument{7400, true, std::move(tree)});
  const FbxModel& knee = *scene.FindModel("Knee");
  EXPECT_EQ(knee.InheritType(), std::numeric_limits<int>::max());
  EXPECT_NEAR(scene.Evaluate(knee, "Transform|R|X", FbxTime{4500000000000000000}), 45, 1e-6);
  EXPECT_EQ(FbxSaturate<std::int64_t>(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(FbxSaturate<int>(-1e300), std::numeric_limits<int>::min());
  // NaN compares false with both limits, so clamping alone would not settle it; it becomes 0.
  EXPECT_EQ(FbxSaturate<int>(std::nan("")), 0);
}

TEST(FbxScene, AMeshModelWithoutItsGeometryIsNoMesh) {
  FbxNode tree = BuildTree(CubeScene(), 7400);
  FbxNode& connections = *Find(tree, "Connections");
  const std::int64_t geometry = Find(tree, "Geometry")->Int(0);
  // Property 1 of a connection is the object being attached, so this removes the links that attach
  // the geometry. The Geometry node itself stays in the tree, joined to no model.
  std::erase_if(connections.children, [&](const FbxNode& c) { return c.Int(1) == geometry; });
  FbxScene scene(FbxDocument{7400, true, std::move(tree)});
  const FbxModel* cube = scene.FindModel("Cube");
  ASSERT_NE(cube, nullptr);
  EXPECT_EQ(cube->attributeType, kFbxNoAttribute);
  EXPECT_EQ(cube->mesh, nullptr);
}

TEST(FbxScene, SixKeysOfAutomaticAndWeightedTangentsAreRead) {
  // The first Key in the tree is the hip's Y. Its properties are one flat run in which an
  // automatic key takes 5 and the weighted one 9, so misjudging one key's length would misplace
  // the keys after it.
  FbxNode tree = BuildTree(SkinnedScene(), 6100);
  // The hip's Y: automatic at 0 and 1 s, then a weighted key at 2 s.
  Find(tree, "Key")->properties = {Int(0), Real(0), Text("U"), Text("a"), Text("n"),
                                   Int(kTicksPerSecond), Real(10), Text("U"), Text("a"), Text("n"),
                                   Int(2 * kTicksPerSecond), Real(20), Text("U"), Text("s"), Real(0), Real(0),
                                   Text("a"), Real(0.3), Real(0.3)};
  FbxScene scene(FbxDocument{6100, false, std::move(tree)});
  const FbxModel& hip = *scene.FindModel("Hip");
  // The key at 1 s leaves and is entered at (20 - 0) / 2 s = 10 a second.
  EXPECT_NEAR(scene.Evaluate(hip, "Transform|T|Y", FbxTime::FromSeconds(0.5)), 0.5 * 10 - 0.125 * 10, 1e-9);
  EXPECT_NEAR(scene.Evaluate(hip, "Transform|T|Y", FbxTime::FromSeconds(1)), 10, 1e-9);
  // Between 10 and 20 the slopes are 10 at 1 s and 0 at 2 s: 15 + 1.25 = 16.25. The weights 0.3
  // have no part in the result.
  EXPECT_NEAR(scene.Evaluate(hip, "Transform|T|Y", FbxTime::FromSeconds(1.5)), 15 + 0.125 * 10, 1e-9);
}

TEST(FbxCurve, EachInterpolationBetweenAndBeyondItsKeys) {
  const FbxTime second{kFbxTicksPerSecond};
  struct Case {
    FbxInterpolation kind;
    double at;  // seconds
    double expected;
  };
  // Two keys one second apart, 10 and 20, with the slope 4 leaving the first. Constant holds the
  // earlier key and constant-next the later; linear at 0.25 s is 10 + 0.25 * 10 = 12.5. Before the
  // first key and after the last the end values hold, with no extrapolation.
  const Case cases[] = {
      {FbxInterpolation::kConstant, 0.5, 10},     {FbxInterpolation::kConstantNext, 0.5, 20},
      {FbxInterpolation::kLinear, 0.25, 12.5},    {FbxInterpolation::kLinear, -1, 10},
      {FbxInterpolation::kLinear, 9, 20},         {FbxInterpolation::kCubic, 0.5, 15 + 0.125 * 4},
      {FbxInterpolation::kCubic, 1.0, 20},
  };
  for (const Case& c : cases) {
    FbxCurve curve;
    curve.keys = {{FbxTime{0}, 10, c.kind, 4, 0}, {second, 20, c.kind, 0, 0}};
    EXPECT_NEAR(curve.Evaluate(FbxTime::FromSeconds(c.at)), c.expected, 1e-9)
        << static_cast<int>(c.kind) << " at " << c.at;
  }
  FbxCurve empty;
  empty.defaultValue = 7;
  EXPECT_EQ(empty.Evaluate(second), 7);
}

TEST(FbxTime, FramesOfTheTimeModes) {
  EXPECT_EQ(FbxTime::FromFrame(0, 0, 0, 1, 0, kFbxTime30).ticks, 1539538600);
  EXPECT_EQ(FbxTime::FromFrame(0, 0, 1, 0, 0, kFbxTimePal).ticks, kFbxTicksPerSecond);
  // One minute, 12 frames of 24 a second and one field, which is half a frame: 60 + 0.5 + 1/48.
  EXPECT_EQ(FbxTime::FromFrame(0, 1, 0, 12, 1, kFbxTimeCinema).Seconds(), 60.5 + 1.0 / 48);
  EXPECT_EQ(FbxTime{kFbxTicksPerSecond * 2}.Frames(kFbxTime60), 120);
  // Frames rounds down, as the tick short of a second below shows with 29, yet a frame made by
  // FromFrame must come back as itself even where the rate does not divide the ticks evenly.
  EXPECT_EQ((FbxTime::FromFrame(0, 0, 0, 7, 0, kFbxTimeNtscFull)).Frames(kFbxTimeNtscFull), 7);
  EXPECT_EQ(FbxTime{kFbxTicksPerSecond - 1}.Frames(kFbxTime30), 29);
  EXPECT_EQ(FbxFrameRate(kFbxTimeCustom, 12.5), 12.5);
  EXPECT_EQ(FbxFrameRate(kFbxTimeDefault), 30);
  EXPECT_EQ(FbxFrameRate(99), 30);
}

TEST(FbxScene, WhatCannotBeASceneIsRefused) {
  struct Case {
    const char* what;
    SceneSpec (*scene)();
    std::uint32_t version;
    void (*damage)(FbxNode&);
    const char* reason;
  };
  // The index cases sit on the first value outside: point 8 of a cube with points 0 to 7,
  // coordinate 4 of 4 values. The reference counts 1, 1, 0 cover two of the curve's three keys.
  // The times 0, 2, 1 match the values in number, so only their order is wrong.
  const Case cases[] = {
      {"self-connection 7.x", SkinnedScene, 7400,
       [](FbxNode& t) {
         FbxNode* c = Find(*Find(t, "Connections"), "C");
         // Properties 1 and 2 are the two ends of a connection; copying one over the other links
         // the object to itself.
         c->properties[2] = c->properties[1];
       },
       "connected to itself"},
      {"self-connection 6.x", SkinnedScene, 6100,
       [](FbxNode& t) {
         FbxNode* c = Find(*Find(t, "Connections"), "Connect");
         c->properties[2] = c->properties[1];
       },
       "connected to itself"},
      {"a cycle of parents", SkinnedScene, 6100,
       [](FbxNode& t) {
         Find(t, "Connections")->children.push_back(Node("Connect", {Text("OO"), Text("Model::Hip"), Text("Model::Ankle")}));
         // Hip's first parent becomes Ankle.
         auto& list = Find(t, "Connections")->children;
         // Moves the new last link to the front, as the first parent counts: a, b, new becomes
         // new, a, b. Hip then hangs from Ankle, Ankle from Knee and Knee from Hip.
         std::rotate(list.rbegin(), list.rbegin() + 1, list.rend());
       },
       "cycle"},
      {"a polygon naming a point the mesh lacks", CubeScene, 7400,
       [](FbxNode& t) { Find(t, "PolygonVertexIndex")->properties[0] = Ints({0, 1, 99, -4}); }, "names the point 99"},
      {"a last polygon without its end", CubeScene, 6100,
       [](FbxNode& t) { Find(t, "PolygonVertexIndex")->properties[0] = Ints({0, 1, 2, -4, 0, 1}); },
       "no end marker"},
      {"vertices not in threes", CubeScene, 7400,
       [](FbxNode& t) { Find(t, "Vertices")->properties[0] = Reals({1, 2, 3, 4}); }, "not a multiple of 3"},
      {"too few normals", CubeScene, 7400,
       [](FbxNode& t) { Find(t, "Normals")->properties[0] = Reals({0, 0, 1}); }, "mapping needs 8"},
      {"a texture index outside the coordinates", CubeScene, 6100,
       [](FbxNode& t) { std::get<std::vector<std::int64_t>>(Find(t, "UVIndex")->properties[0].value)[5] = 4; },
       "lies outside its 4 values"},
      {"a cluster with more weights than indexes", SkinnedScene, 7400,
       [](FbxNode& t) { Find(t, "Weights")->properties[0] = Reals({1, 1, 1}); }, "2 indexes and 3 weights"},
      {"a cluster naming a point the mesh lacks", SkinnedScene, 6100,
       [](FbxNode& t) { Find(t, "Indexes")->properties[0] = Ints({0, 8}); }, "names the point 8"},
      {"a curve with more times than values", SkinnedScene, 7500,
       [](FbxNode& t) { Find(t, "KeyTime")->properties[0] = Ints({0, 1, 2, 3}, 'l'); }, "4 key times and 3 values"},
      {"curve keys out of order", SkinnedScene, 7500,
       [](FbxNode& t) { Find(t, "KeyTime")->properties[0] = Ints({0, 2, 1}, 'l'); }, "out of time order"},
      {"key attributes covering too few keys", SkinnedScene, 7400,
       [](FbxNode& t) { Find(t, "KeyAttrRefCount")->properties[0] = Ints({1, 1, 0}); }, "cover fewer keys"},
      {"a 6.x key of an unknown form", SkinnedScene, 6100,
       [](FbxNode& t) { Find(t, "Key")->properties[2] = Text("Q"); }, "unknown form"},
      {"two objects of one id", CubeScene, 7400,
       [](FbxNode& t) { Find(t, "Geometry")->properties[0] = Find(t, "Model")->properties[0]; }, "two objects"},
  };
  for (const Case& c : cases) {
    FbxNode tree = BuildTree(c.scene(), c.version);
    // The undamaged tree must be accepted first; otherwise the refusal after the damage could have
    // another cause. It is passed as a copy, since the same tree is damaged next.
    ASSERT_EQ(SceneRefusal(tree, c.version), "") << c.what;
    c.damage(tree);
    const std::string why = SceneRefusal(std::move(tree), c.version);
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": \"" << why << "\"";
  }
}

}  // namespace
}  // namespace Atlas
