// The Maya ASCII camera export against its golden file: node names without
// spaces, one key per frame from the start frame, numbers in the chosen
// decimals, and a finite device aspect for a film of no height.
#include "animator/channels/channel_values.h"
#include "animator/interchange/motion/maya_camera_export.h"
#include "animator/interchange/motion/motion_export.h"
#include "animator/interchange/motion/tests/motion_scene_test.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/transform_access.h"

using namespace motion_test;

namespace {

class MayaCameraExportTest : public CameraSceneTest {
 protected:
  Element* MainCam() {
    Element* camera = Element_CreateNamed(kKindCamera, FWStr<31>("Main Cam"));
    Element_AddToScene(camera);
    const double position[3] = {1.5, 2, -0.001};
    Element_SetPosition(camera, position, 7, 5);
    return camera;
  }
  std::string Export(Element* camera) {
    MotionExportSettings settings;
    MotionExportSettings_Init(settings, kExportMaya);
    settings.firstFrame = 1;
    settings.lastFrame = 3;
    settings.startFrame = 1;
    settings.decimals = 2;
    settings.options |= kExportLineFeedOnly;
    const std::vector<Element*> candidates = {camera};
    EXPECT_TRUE(MotionExport_BuildList(settings, &candidates));
    const auto out = ScratchPath("main.ma");
    EXPECT_TRUE(MotionExport_WriteFile(settings, Atlas::FS_Locator(out.c_str())));
    return ReadText(out);
  }
};

TEST_F(MayaCameraExportTest, TheCameraIsWrittenAsTheGoldenFile) {
  gProjectTime.framesPerSecond = 29.97;
  const std::string text = Export(MainCam());
  EXPECT_TRUE(feedback_.alerts.empty());
  EXPECT_EQ(text, ReadText(Fixture("main_cam.ma")));
  EXPECT_NE(text.find("createNode transform -n \"MainCam\";\n"), std::string::npos);
  EXPECT_NE(text.find("createNode camera -n \"MainCamShape\" -p \"MainCam\";\n"), std::string::npos);
  EXPECT_NE(text.find("-n \"MainCam_TranslateX\";\n"), std::string::npos);
  EXPECT_NE(text.find("\"MainCam_TranslateX\";\n\tsetAttr \".tan\" 9;\n\tsetAttr \".wgt\" no;\n"
                      "\tsetAttr -s 3 \".ktv[0:2]\" 0 1.5 1 1.5 2 1.5;\n"),
            std::string::npos);
  EXPECT_NE(text.find("\"MainCam_TranslateY\";\n\tsetAttr \".tan\" 9;\n\tsetAttr \".wgt\" no;\n"
                      "\tsetAttr -s 3 \".ktv[0:2]\" 0 2.0 1 2.0 2 2.0;\n"),
            std::string::npos);
  // -(z) of -0.001 at 2 decimals.
  EXPECT_NE(text.find("\"MainCam_TranslateZ\";\n\tsetAttr \".tan\" 9;\n\tsetAttr \".wgt\" no;\n"
                      "\tsetAttr -s 3 \".ktv[0:2]\" 0 0.0 1 0.0 2 0.0;\n"),
            std::string::npos);
  EXPECT_NE(text.find("currentUnit -l centimeter -a degree -t ntsc;\n"), std::string::npos);
  // The default output has a film of no height: the picture's aspect,
  // 640 / 480, in place of an endless one.
  EXPECT_NE(text.find("\tsetAttr \".dar\" 1.33;\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("inf"), std::string::npos);
}

// Whatever the user named the camera or typed as the version, every quoted
// string of the file ends where it should and the nodes have names a reader
// takes.
TEST_F(MayaCameraExportTest, NamesAndVersionsOfAnyTextStayInsideTheirQuotes) {
  struct Case {
    const char* name;
    const char* node;
  };
  for (const Case c : {Case{"Cam \"A\"", "CamA"}, Case{"2nd cam", "_2ndcam"}, Case{"Cam\xE9\xFF\\1", "Cam1"},
                       Case{"\"\"", "camera"}}) {
    ElementList_DeleteAll();
    Element* camera = Element_CreateNamed(kKindCamera, FWStr<31>(c.name));
    Element_AddToScene(camera);
    EXPECT_EQ(MayaNodeName(camera), c.node) << c.name;
    MotionExportSettings settings;
    MotionExportSettings_Init(settings, kExportMaya);
    settings.versionText = "3.0\" \\";
    settings.options |= kExportLineFeedOnly;
    const std::vector<Element*> candidates = {camera};
    ASSERT_TRUE(MotionExport_BuildList(settings, &candidates));
    const auto out = ScratchPath("named.ma");
    ASSERT_TRUE(MotionExport_WriteFile(settings, Atlas::FS_Locator(out.c_str())));
    const std::string text = ReadText(out);
    EXPECT_NE(text.find("createNode transform -n \"" + std::string(c.node) + "\";\n"), std::string::npos) << text;
    EXPECT_NE(text.find("requires maya \"3.0\\\" \\\\\";\n"), std::string::npos) << text;
    // Outside the comments, each line's unescaped quotes pair up.
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("//", 0) == 0) continue;
      int quotes = 0;
      for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\') ++i;
        else if (line[i] == '"') ++quotes;
      }
      EXPECT_EQ(quotes % 2, 0) << c.name << ": " << line;
    }
  }
}

TEST_F(MayaCameraExportTest, OnlyACameraIsExported) {
  Element* effector = Element_Create(kKindEffector);
  Element_AddToScene(effector);
  MotionExportSettings settings;
  MotionExportSettings_Init(settings, kExportMaya);
  const std::vector<Element*> candidates = {effector};
  EXPECT_FALSE(MotionExport_BuildList(settings, &candidates));
  EXPECT_EQ(MayaNodeName(MainCam()), "MainCam");
}

}  // namespace
