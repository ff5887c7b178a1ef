// The kit surface over the reader: manager, importer, scene and nodes.
#include <gtest/gtest.h>

#include "animator/interchange/fbx/kit/fbx_kit.h"
#include "base/fbx/tests/support/fbx_fixtures.h"
#include "base/tests/scratch_folder.h"

namespace Atlas {
namespace {

using namespace FbxTest;

// Fixture with its own scratch folder and manager for each test. Unlike a helper that imports at
// once, it only writes files, so the tests can check each importer step and its errors.
class FbxKit : public ::testing::Test {
 protected:
  // Answers the full path, ready for Initialize. Different names keep several files side by side
  // in one test.
  std::string Write(const std::string& name, const SceneSpec& s, FileForm f) {
    const std::vector<std::uint8_t> bytes = WriteFile(s, f);
    folder_.WriteFile(name, std::string(bytes.begin(), bytes.end()));
    return folder_.Path(name);
  }

  ScratchFolder folder_;
  std::unique_ptr<KFbxSdkManager> manager_ = KFbxSdkManager::Create();
};

TEST_F(FbxKit, ASkinnedFileImportsWithItsNodesTakesAndCurves) {
  // One binary and one text form, from a newer and an older version, must give the same scene. The
  // loop makes a new scene and importer for each.
  for (const FileForm f : {FileForm{7500, Form::kBinaryCompressed}, FileForm{6100, Form::kAscii}}) {
    SCOPED_TRACE(FormName(f));
    KFbxScene* scene = manager_->CreateScene();
    KFbxImporter* importer = manager_->CreateImporter();
    ASSERT_TRUE(importer->Initialize(Write("walk.fbx", SkinnedScene(), f).c_str()));
    EXPECT_EQ(importer->GetTakeCount(), 1);
    int major = 0, minor = 0, revision = 0;
    importer->GetFileVersion(major, minor, revision);
    // Puts the version together again from its parts: 7500 comes back as 7, 5 and 0, and 6100 as
    // 6, 1 and 0.
    EXPECT_EQ(major * 1000 + minor * 100 + revision, static_cast<int>(f.version));
    ASSERT_TRUE(importer->Import(*scene));
    // Destroyed before the scene is looked at: nodes, takes and curves must not depend on the
    // importer.
    manager_->DestroyImporter(importer);

    KFbxNode* root = scene->GetRootNode();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetParent(), nullptr);
    ASSERT_EQ(root->GetChildCount(), 2);
    EXPECT_STREQ(root->GetChild(0)->GetName(), "Cube");
    EXPECT_EQ(root->GetChild(0)->GetAttributeType(), 4);
    KFbxNode* hip = root->GetChild(1);
    EXPECT_STREQ(hip->GetName(), "Hip");
    EXPECT_EQ(hip->GetParent(), root);
    EXPECT_EQ(hip->GetAttributeType(), 3);
    EXPECT_EQ(hip->GetSkeletonType(), 0);
    KFbxNode* knee = hip->GetChild(0);
    ASSERT_NE(knee, nullptr);
    // The root has two children, so index 2 is just past the end and answers null.
    EXPECT_EQ(root->GetChild(2), nullptr);
    EXPECT_EQ(scene->GetCurrentTakeName(), "Walk");
    const KFbxTakeInfo* take = scene->GetTakeInfo("Walk");
    ASSERT_NE(take, nullptr);
    // The take ends after exactly one second, counted in ticks.
    EXPECT_EQ(take->localStop.ticks, kFbxTicksPerSecond);
    EXPECT_EQ(scene->GetTakeInfo("Run"), nullptr);
    EXPECT_EQ(scene->GetFrameRate(), 30);
    // A quarter of a second is halfway to the 90 degrees reached at half a second, hence 45.
    EXPECT_DOUBLE_EQ(knee->GetCurve("Transform", "R", "X").Evaluate(KTime::FromSeconds(0.25)), 45);
    // A curve the file does not animate is the node's own value.
    EXPECT_EQ(knee->GetCurve("Transform", "T", "Y").Evaluate(KTime::FromSeconds(0.25)), -1);
    // Addresses are compared, not values: asking twice must answer the same curve object.
    EXPECT_EQ(&knee->GetCurve("Transform", "R", "X"), &knee->GetCurve("Transform", "R", "X"));
    // At half a second the hip has risen to 2.25 and the knee, one below it,
    // has turned 90 about X.
    const KFbxVector4 tip = knee->GetGlobalFromCurrentTake(KTime::FromSeconds(0.5)).MultT({0, 1, 0, 1});
    // The knee stands at 2.25 - 1 = 1.25. Turned 90 about X, the local point (0, 1, 0) becomes (0,
    // 0, 1), so the tip keeps the knee's height and moves one unit along Z.
    EXPECT_NEAR(tip[1], 1.25, 1e-9);
    EXPECT_NEAR(tip[2], 1, 1e-9);
  }
}

TEST_F(FbxKit, CamerasLightsAndTheWorldAnswerTheirValues) {
  KFbxScene* scene = manager_->CreateScene();
  KFbxImporter* importer = manager_->CreateImporter();
  ASSERT_TRUE(importer->Initialize(Write("spot.fbx", SpotLightScene(), {7400, Form::kBinaryRaw}).c_str()));
  ASSERT_TRUE(importer->Import(*scene));
  KFbxNode* spot = scene->GetRootNode()->GetChild(0);
  EXPECT_EQ(spot->GetAttributeType(), 9);
  EXPECT_EQ(spot->GetLightType(), 2);
  // An empty time is time zero; a value without animation is read through a curve all the same.
  EXPECT_EQ(spot->GetCurve("Cone angle").Evaluate({}), 8);
  EXPECT_EQ(spot->GetCurve("Color", "", "Y").Evaluate({}), 0.5);
  EXPECT_TRUE(scene->GetFogEnable());
  EXPECT_EQ(scene->GetFogMode(), 1);
  EXPECT_EQ(scene->GetFogEnd(), 200);
  EXPECT_EQ(scene->GetAmbientColor(), (KFbxVector4{0.1, 0.2, 0.3, 1}));

  KFbxScene* cameras = manager_->CreateScene();
  // The same importer is initialized again for a second file, and reads it into a scene of its
  // own.
  ASSERT_TRUE(importer->Initialize(Write("camera.fbx", CameraScene(), {7300, Form::kAscii}).c_str()));
  ASSERT_TRUE(importer->Import(*cameras));
  KFbxNode* target = cameras->GetRootNode()->GetChild(0);
  KFbxNode* camera = cameras->GetRootNode()->GetChild(1);
  EXPECT_EQ(camera->GetAttributeType(), 7);
  // The target must be the scene's own node, not a copy, so pointers are compared.
  EXPECT_EQ(camera->GetTarget(), target);
  EXPECT_EQ(camera->GetApertureFormat(), 4);
  EXPECT_EQ(camera->GetFieldOfView(), 30);
  EXPECT_EQ(camera->GetAspectRatioMode(), 2);
  EXPECT_EQ(camera->GetAspectWidth(), 640);
}

TEST_F(FbxKit, WhatTheImporterCannotReadIsToldApart) {
  KFbxImporter* importer = manager_->CreateImporter();
  EXPECT_FALSE(importer->Initialize(folder_.Path("missing.fbx").c_str()));
  EXPECT_EQ(importer->GetLastErrorID(), kFbxImportCannotOpen);

  const std::string good = Write("cube.fbx", CubeScene(), {7400, Form::kBinaryCompressed});
  // The chosen format decides, not the content: a good file is refused while another format is
  // set.
  importer->SetFileFormat(KFbxImporter::kObj);
  EXPECT_FALSE(importer->Initialize(good.c_str()));
  EXPECT_EQ(importer->GetLastErrorID(), kFbxImportFormatNotRead);
  // Set back, or the cut file below would fail for its format and not for its damage.
  importer->SetFileFormat(KFbxImporter::kNative);

  // A cut file opens, and its reading fails with the reason, the scene empty.
  const std::string whole = folder_.ReadFile("cube.fbx");
  folder_.WriteFile("cut.fbx", whole.substr(0, whole.size() / 2));
  // Opening succeeds here, so the damage has to show in Import and not in Initialize.
  ASSERT_TRUE(importer->Initialize(folder_.Path("cut.fbx").c_str()));
  EXPECT_EQ(importer->GetTakeCount(), 0);
  KFbxScene* scene = manager_->CreateScene();
  EXPECT_FALSE(importer->Import(*scene));
  EXPECT_EQ(importer->GetLastErrorID(), kFbxImportFileDamaged);
  EXPECT_NE(importer->GetLastErrorString().find("cut"), std::string::npos) << importer->GetLastErrorString();
  EXPECT_EQ(scene->GetRootNode(), nullptr);
  EXPECT_TRUE(scene->GetTakeNames().empty());
}

TEST(FbxKitMatrix, TranslationRotationAndScalingAreSetApart) {
  KFbxXMatrix m;
  m.SetS({2, 2, 2, 0});
  m.SetR({0, 0, 90, 0});
  m.SetT({1, 2, 3, 0});
  // Scaling comes first, then rotation, then translation: (1,0,0) becomes (2,0,0), then (0,2,0),
  // then (1,4,3). Another order would give another point.
  const KFbxVector4 p = m.MultT({1, 0, 0, 1});
  EXPECT_NEAR(p[0], 1, 1e-12);
  EXPECT_NEAR(p[1], 4, 1e-12);
  EXPECT_NEAR(p[2], 3, 1e-12);
  // Rotation and scaling are read back out of the combined matrix, so neither may leak into the
  // other.
  EXPECT_NEAR(m.GetR()[2], 90, 1e-9);
  EXPECT_NEAR(m.GetS()[1], 2, 1e-12);
  // The inverse has to undo all three steps and lead (1,4,3) back to (1,0,0).
  const KFbxVector4 back = m.Inverse().MultT(p);
  EXPECT_NEAR(back[0], 1, 1e-12);
  EXPECT_NEAR(back[1], 0, 1e-12);
}

}  // namespace
}  // namespace Atlas
