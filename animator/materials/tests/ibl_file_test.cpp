// Image-based-lighting preset files: their schema, how problems are counted
// or asked about, the sections made on the fly, and the icon beside them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "animator/feedback/user_feedback_services.h"
#include "animator/materials/ibl/ibl_file.h"
#include "animator/materials/ibl/ibl_records.h"
#include "animator/scene/map_record.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_write_png.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"
#include "framework/draw/image_buffer.h"

namespace {

namespace fs = std::filesystem;

class AskingFeedback : public UserFeedbackServices {
 public:
  std::int16_t ShowAlert(std::int16_t, const FWString& text) override {
    alerts.push_back(text.CString());
    return 1;
  }
  ThreeWayAnswer AskThreeWay(const FWString&) override { return kAnswerCancel; }
  bool AskYesNo(const FWString&) override { return false; }
  OkCancelAllAnswer AskOkCancelAll(const FWString& text) override {
    questions.push_back(text.CString());
    return answer;
  }
  void StatusStackPush(const FWString&) override {}
  void User_PopStatus() override {}
  void User_PushProgressPhase(const FWString&, const FWString&, std::int32_t, std::int32_t, std::int32_t) override {}
  void User_SetProgress(std::int32_t) override {}
  void User_PopProgressPhase() override {}

  OkCancelAllAnswer answer = kProblemGoOn;
  std::vector<std::string> questions, alerts;
};

class IBLFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("ibl-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "Sunset");
    UserFeedback::Install(&feedback_);
    resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
    ASSERT_NE(resources_, 0);
    VideoImage::Vid_RegisterEngines();
  }
  void TearDown() override {
    if (resources_) CloseResourceFile(resources_);
    UserFeedback::Install(nullptr);
    fs::remove_all(dir_);
  }
  // A preset of that text in the folder "Sunset", declared and read.
  std::unique_ptr<CFileIBL> Preset(const std::string& text, std::int32_t limit = -1, bool* read = nullptr) {
    const std::string path = (dir_ / "Sunset" / "Sunset.ibl").string();
    std::ofstream(path, std::ios::binary) << text;
    auto ibl = std::make_unique<CFileIBL>(path.c_str());
    ibl->DeclareSections();
    ibl->errorLimit = limit;
    const bool ok = ibl->Read();
    if (read) *read = ok;
    return ibl;
  }
  void PutPNG(const fs::path& path) {
    ImageBuffer image(FWRect{0, 0, 3, 4});
    Atlas::FS_Locator file(path.c_str());
    ASSERT_TRUE(VideoImage::WritePNG(image, file, nullptr));
  }

  fs::path dir_;
  AskingFeedback feedback_;
  int resources_ = 0;
};

std::vector<std::string> Names(CFileIBL& ibl) {
  std::vector<std::string> names;
  for (const CINISection& s : ibl.Sections()) names.push_back(s.Name());
  return names;
}

TEST_F(IBLFileTest, NumberedImageAndLightSectionsAreMadeFromTheSchemaAndOthersPassSilently) {
  auto ibl = Preset(
      "[Header]\nComment = \"no name\"\n"
      "[Background]\nBGfile = \"sky.hdr\"\nBGmulti = 2\n"
      "[Background2]\nBGmap = 1\n"
      "[Light1]\nLIGHTname = \"Sun\"\n[light_2]\n[LIGHTS]\n"
      "[Environment]\nEVfile = \"x.hdr\"\n",
      0);
  EXPECT_TRUE(feedback_.questions.empty()) << "unknown keys and sections are no problems of presets";
  EXPECT_EQ(ibl->errorCount, 0);
  EXPECT_EQ(ibl->PresetName(), "<Unknown>");
  CINISection* second = ibl->FindSection("Background2");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Entries().size(), 6u) << "the background keys";
  EXPECT_EQ(second->FindEntry("BGmap")->Integer(), 1);
  EXPECT_FALSE(second->FindEntry("BGfile")->HasValue()) << "made from the schema, not the first background";
  EXPECT_EQ(ibl->FindEntry("Light1", "LIGHTname")->Text(), "Sun");
  EXPECT_TRUE(ibl->IsSectionRead("light_2"));
  EXPECT_TRUE(ibl->IsSectionRead("LIGHTS"));
  EXPECT_EQ(ibl->FindSection("Environment"), nullptr) << "no image kind's name begins it";
  EXPECT_EQ(IBLKey(*second, "map"), second->FindEntry("BGmap"));
  EXPECT_EQ(IBLKey(*ibl->FindSection("Light1"), "name"), ibl->FindEntry("Light1", "LIGHTname"));
}

TEST_F(IBLFileTest, ProblemsAreAskedAboutOnceEachUntilAllIsAnswered) {
  feedback_.answer = kProblemGoOnAll;
  bool read = false;
  auto ibl = Preset("Name = \"early\"\n[Header]\nNorth = north\nHeight = tall\n", 0, &read);
  EXPECT_TRUE(read);
  ASSERT_EQ(feedback_.questions.size(), 1u);
  EXPECT_NE(feedback_.questions[0].find("Line 1 "), std::string::npos) << feedback_.questions[0];
  EXPECT_EQ(ibl->errorLimit, -1) << "later problems pass silently";

  feedback_.questions.clear();
  feedback_.answer = kProblemStop;
  Preset("[Header]\nNorth = north\nName = \"kept?\"\n", 0, &read);
  EXPECT_FALSE(read) << "Cancel stops the read";
  ASSERT_EQ(feedback_.questions.size(), 1u);
  EXPECT_NE(feedback_.questions[0].find("line 2 "), std::string::npos) << feedback_.questions[0];
}

TEST_F(IBLFileTest, ALimitOfTwentyRejectsThePresetAtTheTwentiethProblem) {
  std::string text = "[Header]\n";
  for (int i = 0; i < 25; ++i) text += "North = bad\n";
  bool read = true;
  auto ibl = Preset(text, 20, &read);
  EXPECT_FALSE(read);
  EXPECT_EQ(ibl->errorCount, 20);
  EXPECT_TRUE(feedback_.questions.empty());
}

TEST_F(IBLFileTest, ImageSectionsAreGroupedByKindBeforeWriting) {
  CFileIBL ibl;
  ibl.Clear();
  for (const char* name : {"Background", "Reflection", "Background2", "Sun", "TW Refraction", "Reflection2"})
    ibl.AddSection(name);
  ibl.GroupImageSections();
  EXPECT_EQ(Names(ibl), (std::vector<std::string>{"Background", "Background2", "Reflection", "Reflection2", "Sun",
                                                  "TW Refraction"}));
}

TEST_F(IBLFileTest, LightSectionsAreDeclaredAndResetByNumber) {
  CFileIBL ibl;
  CINISection* light = ibl.DeclareLightSection(3);
  EXPECT_EQ(light->Name(), "Light3");
  light->FindEntry("LIGHTmulti")->SetReal(2.5);
  EXPECT_EQ(ibl.DeclareLightSection(3), light);
  EXPECT_EQ(light->Entries().size(), 6u);
  EXPECT_FALSE(light->FindEntry("LIGHTmulti")->HasValue());
}

TEST_F(IBLFileTest, MapCodesAndImageKinds) {
  const struct {
    std::int32_t code;
    std::int16_t projection;
    std::int32_t icon;
  } table[] = {{1, 3, 750}, {2, 2, 751}, {3, 8, 755}, {4, 1, 753}, {200, 7, 756}, {201, 1000, 754}, {202, 1001, 757},
               {203, 9, 752}};
  for (const auto& row : table) {
    EXPECT_EQ(MapCodeToProjection(row.code), row.projection) << row.code;
    EXPECT_EQ(ProjectionToMapCode(row.projection), row.code) << row.code;
    EXPECT_EQ(MapCodeIcon(row.code), row.icon) << row.code;
  }
  EXPECT_EQ(MapCodeToProjection(77), 3);
  EXPECT_EQ(ProjectionToMapCode(6), 3);
  EXPECT_EQ(MapCodeIcon(77), 750);
  EXPECT_EQ(ImageSectionIndex("enviroment2"), kIBLEnvironment);
  EXPECT_EQ(ImageSectionIndex("TW World Bitmap Reflection"), kIBLWorldReflection);
  EXPECT_EQ(ImageSectionIndex("Sun"), -1);
  EXPECT_EQ(MapTypeIndex(18), kIBLEnvironment);
  EXPECT_EQ(MapTypeIndex(5), -1);
  EXPECT_EQ(MapRecordImageIndex(nullptr), -1);
}

TEST_F(IBLFileTest, TheIconIsReadOnlyFromThePresetsOwnFolder) {
  PutPNG(dir_ / "x.png");
  fs::create_directories(dir_ / "Sunset" / "sub");
  PutPNG(dir_ / "Sunset" / "sub" / "x.png");
  EXPECT_EQ(Preset("[Header]\nICOfile = \"../x.png\"\n")->LoadIcon(), nullptr) << "no file outside the folder";
  EXPECT_EQ(Preset("[Header]\nICOfile = \"..\"\n")->LoadIcon(), nullptr);
  EXPECT_EQ(Preset("[Header]\nICOfile = \"sub/x.png\"\n")->LoadIcon(), nullptr) << "x.png is not in the folder itself";
  PutPNG(dir_ / "Sunset" / "x.png");
  auto icon = Preset("[Header]\nICOfile = \"sub/x.png\"\n")->LoadIcon();
  ASSERT_NE(icon, nullptr) << "the last component, in the preset's folder";
  EXPECT_EQ(Preset("[Header]\n")->LoadIcon(), nullptr);
}

TEST_F(IBLFileTest, TheIconIsSavedUnderTheFoldersNameAndAFailureIsShown) {
  auto ibl = Preset("[Header]\nName = \"Sunset\"\n");
  ImageBuffer icon(FWRect{0, 0, 8, 8});
  ASSERT_TRUE(ibl->SaveIcon(icon, Atlas::FS_Locator((dir_ / "Sunset").c_str())));
  EXPECT_EQ(ibl->FindEntry("Header", "ICOfile")->Text(), "Sunset_Icon.png");
  EXPECT_TRUE(fs::exists(dir_ / "Sunset" / "Sunset_Icon.png"));
  EXPECT_NE(ibl->LoadIcon(), nullptr);

  EXPECT_FALSE(ibl->SaveIcon(icon, Atlas::FS_Locator((dir_ / "missing" / "Gone").c_str())));
  EXPECT_EQ(feedback_.alerts.size(), 1u);
}

TEST_F(IBLFileTest, TheRememberedHeaderAlwaysHasItsSixValues) {
  CFileIBL& header = RememberedIBLHeader();
  CINISection* h = header.FindSection("Header");
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(h->Entries().size(), 6u);
  for (const CINIEntry& e : h->Entries()) EXPECT_TRUE(e.HasValue()) << e.Key();
  EXPECT_EQ(h->FindEntry("GEOlat")->Real(), 34.1);
  EXPECT_EQ(h->FindEntry("Link")->Text(), "http://");
  EXPECT_NE(header.Text().find("Link = \"http://\""), std::string::npos);
}

TEST_F(IBLFileTest, AnImageSectionTurnsItsMapByTheNorthAndLeavesWhatItDoesNotSay) {
  std::unique_ptr<CFileIBL> ibl = Preset(
      "[Header]\r\nNorth = 0.5\r\n[Enviroment]\r\nEVfile = \"sky.hdr\"\r\nEVmap = 203\r\nEVu = 0.25\r\n"
      "EVv = 0.1\r\nEVmulti = 0.5\r\n[Reflection]\r\nREFfile = \"ref.hdr\"\r\n");
  MapRecord sky, reflection;
  sky.projection = reflection.projection = 3;
  reflection.rotation[0] = 12;
  reflection.rotation[1] = 180;  // what North 0.5 and no "u" give
  reflection.opacity = 0.75;
  const VideoImage::Vid_FileLocator skyFile(Atlas::FS_Locator((dir_ / "Sunset" / "sky.hdr").c_str()));
  IBLMapEntry environment(ibl->FindSection("Enviroment"));
  environment.map = &sky;
  environment.imageFile = skyFile;
  ibl->ApplyImageSection(environment);
  EXPECT_TRUE(sky.imageFile == skyFile);
  EXPECT_EQ(sky.projection, 9) << "map code 203";
  EXPECT_DOUBLE_EQ(sky.opacity, 0.5);
  EXPECT_NEAR(sky.rotation[1], 270, 1e-9) << "(north + u) turns";
  EXPECT_NEAR(sky.rotation[0], 36, 1e-9);

  IBLMapEntry reflected(ibl->FindSection("Reflection"));
  reflected.map = &reflection;
  ibl->ApplyImageSection(reflected);
  EXPECT_EQ(reflection.projection, 3) << "no map code";
  EXPECT_EQ(reflection.opacity, 0.75) << "no multi";
  EXPECT_EQ(reflection.rotation[0], 0) << "no v is the horizon";
  EXPECT_EQ(reflection.rotation[1], 180);
}

}  // namespace
