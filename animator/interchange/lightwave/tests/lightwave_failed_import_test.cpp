// A scene that cannot be read, merged into an open project, leaves the
// project as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "animator/channels/curves/project_time.h"
#include "animator/interchange/lightwave/lightwave_scene_import.h"
#include "animator/media/image_output_spec.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "lightwave_test_scene.h"

namespace {

namespace fs = std::filesystem;

class LightWaveFailedImport : public LightWaveSceneTest {
 protected:
  void SetUp() override {
    LightWaveSceneTest::SetUp();
    root_ = fs::temp_directory_path() / ("lw-failed-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "lw");
    savedTime_ = gProjectTime;
    GetDefaultImageOutputSpec(&savedOutput_);
    // The open project: its world, its camera and an object of its own.
    for (std::int32_t kind : {kKindWorld, kKindCamera, kKindEffector}) {
      Element* own = Element_Create(kind);
      ASSERT_TRUE(own);
      Element_SetName(own, FWDynamicString(("Mine " + std::to_string(kind)).c_str()));
      Element_AddToScene(own);
    }
    ProjectTime time = gProjectTime;
    time.framesPerSecond = 25;
    time.frameCount = 300;
    gProjectTime = time;
    ImageOutputSpec output = savedOutput_;
    output.width = 720;
    SetDefaultImageOutputSpec(output);
    before_ = Names();
  }
  void TearDown() override {
    gProjectTime = savedTime_;
    SetDefaultImageOutputSpec(savedOutput_);
    LightWaveSceneTest::TearDown();
    fs::remove_all(root_);
  }
  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (Element* e = Element_ListHead(); e; e = Element_Next(e)) names.push_back(NameOf(e));
    return names;
  }
  bool Import(const std::string& text, const char* project = "ship.prj") {
    std::ofstream(root_ / "lw" / "ship.lws", std::ios::binary) << text;
    const Atlas::FS_Locator scene((root_ / "lw" / "ship.lws").c_str());
    return LightWaveSceneImport(scene, Atlas::FS_Locator((root_ / project).c_str()));
  }
  void ExpectProjectAsItWas(const std::string& text) {
    EXPECT_EQ(Names(), before_) << text;
    EXPECT_EQ(gProjectTime.framesPerSecond, 25) << text;
    EXPECT_EQ(gProjectTime.frameCount, 300) << text;
    ImageOutputSpec output;
    GetDefaultImageOutputSpec(&output);
    EXPECT_EQ(output.width, 720) << text;
  }

  fs::path root_;
  ProjectTime savedTime_;
  ImageOutputSpec savedOutput_;
  std::vector<std::string> before_;
};

TEST_F(LightWaveFailedImport, AMergedSceneThatFailsInALaterSectionTakesBackWhatItMade) {
  const char* const scenes[] = {
      // The light section's colour is no number.
      "LWSC\n3\n\nLoadObject hull.lwo\nAddBone\nBoneName B\n\nAddNullObject Handle\n\n"
      "AddLight\nLightName Sun\nLightColor red green blue\n",
      // Keys the file does not hold, after the timing, an object, a light and the camera.
      "LWSC\n3\n\nFirstFrame 1\nLastFrame 900\nFramesPerSecond 30\n\nLoadObject hull.lwo\n\n"
      "AddLight\nLightName Sun\n\nAddCamera\nCameraName Eye\nFrameSize 320 240\n"
      "CameraMotion\nNumChannels 9\nChannel 0\n{ Envelope\n  2000000000\n",
  };
  for (const char* text : scenes) {
    EXPECT_FALSE(Import(text)) << text;
    ExpectProjectAsItWas(text);
  }
}

// The folders for the converted files cannot be made (the project's
// folder is a file): the import stops with the folder's error, and nothing
// of the scene stays.
TEST_F(LightWaveFailedImport, AProjectFolderThatCannotBeMadeTakesBackTheScene) {
  std::ofstream(root_ / "taken") << "a file where the folder would be";
  const std::string text = "LWSC\n3\n\nFirstFrame 1\nLastFrame 900\n\nLoadObject hull.lwo\n\nAddLight\nLightName Sun\n";
  bool raised = false;
  try {
    Import(text, "taken/ship.prj");
  } catch (...) {
    raised = true;
  }
  EXPECT_TRUE(raised);
  ExpectProjectAsItWas(text);
}

}  // namespace
