// Image-based-lighting preset files: their schema, how problems are counted
// or asked about, the sections made on the fly, and the icon beside them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "animator/feedback/user_feedback_services.h"
#include "animator/materials/ibl/ibl_file.h"
#include "animator/materials/ibl/ibl_records.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/map_record.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_write_png.h"
#include "base/files/resource_file.h"
#include "base/tests/resource_test_files.h"
#include "framework/draw/image_buffer.h"

namespace {

namespace fs = std::filesystem;

// Keeps the texts of alerts and problem questions so tests can check what the user was told.
// Problem questions get the settable answer, while the three-way and yes/no questions get a fixed
// cancel and no.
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

// Each test works in a temporary folder of its own with a preset folder "Sunset" inside. The
// feedback double, a resource file and the image engines are set up before a preset is read.
class IBLFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run side by side apart, and leftovers of the
    // same name are removed before the folders are made.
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
    // TearDown also runs when the assertion in SetUp fails, and then there is no open resource
    // file to close.
    if (resources_) CloseResourceFile(resources_);
    UserFeedback::Install(nullptr);
    fs::remove_all(dir_);
  }
  // A preset of that text in the folder "Sunset", declared and read.
  std::unique_ptr<CFileIBL> Preset(const std::string& text, std::int32_t limit = -1, bool* read = nullptr) {
    const std::string path = (dir_ / "Sunset" / "Sunset.ibl").string();
    // The temporary stream is closed at the end of the statement, so the whole text is on disk
    // before the read. Binary mode keeps the line ends as the test gave them.
    std::ofstream(path, std::ios::binary) << text;
    auto ibl = std::make_unique<CFileIBL>(path.c_str());
    // The schema has to be declared before the read, which matches keys and makes numbered
    // sections from it.
    ibl->DeclareSections();
    // A limit of 0 asks the user about each problem, -1 lets problems pass silently, and a
    // positive number fails the read once that many have been counted.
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

// The limit of 0 would turn any counted problem into a question, so the empty list shows that the
// unmatched section is skipped without one. Light1, light_2 and LIGHTS are all read: letter case
// and whatever follows the kind's name do not matter.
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
  // IBLKey finds an entry by the part after the section's own prefix: "map" gives BGmap in a
  // background and "name" gives LIGHTname in a light.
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

// Of the 25 bad lines only 20 are counted, since the read ends when the limit is reached. With a
// positive limit the problems are counted and not asked about.
TEST_F(IBLFileTest, ALimitOfTwentyRejectsThePresetAtTheTwentiethProblem) {
  std::string text = "[Header]\n";
  for (int i = 0; i < 25; ++i) text += "North = bad\n";
  bool read = true;
  auto ibl = Preset(text, 20, &read);
  EXPECT_FALSE(read);
  EXPECT_EQ(ibl->errorCount, 20);
  EXPECT_TRUE(feedback_.questions.empty());
}

// The preset "Sunset" as a published file with this program's sections.
std::string SunsetText(const std::string& environmentFile = "Sunset_Env.hdr") {
  // The line ends are CRLF throughout. The environment file sits in the middle, so a test can put
  // a very long line there and still have sections on both sides of it.
  return "[Header]\r\nICOfile = \"Sunset_Icon.png\"\r\nName = \"Sunset\"\r\nAuthor = \"Ada\"\r\nGEOlat = 34.1\r\n"
         "North = 0.5\r\n\r\n"
         "[Background]\r\nBGfile = \"Sunset_BG.png\"\r\nBGmap = 1\r\nBGu = 0.0\r\nBGv = 0.0\r\nBGheight = 512\r\n\r\n"
         "[Enviroment]\r\nEVfile = \"" +
         environmentFile +
         "\"\r\nEVmap = 1\r\nEVu = 0.25\r\nEVmulti = 1.5\r\nEVgamma = 2.2\r\nTW_ID = 3\r\n\r\n"
         "[Reflection]\r\nREFfile = \"Sunset_Ref.exr\"\r\nREFmap = 1\r\nREFmulti = 0.8\r\n\r\n"
         "[Sun]\r\nSUNcolor = 255,200,150\r\nSUNmulti = 2.0\r\nSUNu = 0.3\r\nSUNv = 0.2\r\n\r\n"
         "[Light1]\r\nLIGHTname = \"Key\"\r\nLIGHTcolor = 255,255,255\r\nLIGHTu = 0.6\r\nLIGHTv = 0.4\r\n\r\n"
         "[Light2]\r\nLIGHTname = \"Fill\"\r\nLIGHTmulti = 0.5\r\n\r\n"
         "[TW_GI General Options]\r\nGI Enabled = 1\r\nRay Count = 64\r\nSecondary = \"Medium\"\r\n\r\n"
         "[TW_GI Sky Light Options]\r\nSky Enabled = 1\r\nColor From = \"Adaptive Sky Map\"\r\nColor = 10,20,30\r\n\r\n"
         "[TW_GI Reverse Illumination Options]\r\nReverse Enabled = 0\r\nAccuracy = 0.5\r\n\r\n"
         "[TW_GI Glossy Options]\r\nGlossy Enabled = 1\r\nRays = 8\r\n";
}

// Every value of every section read, as "section/key=text".
std::vector<std::string> ReadValues(CFileIBL& ibl) {
  // Entries without a value are left out, so two presets compare equal when the same values were
  // read in the same order, whatever unset keys the schema adds.
  std::vector<std::string> out;
  for (CINISection& s : ibl.Sections())
    for (const CINIEntry& e : s.Entries())
      if (e.HasValue()) out.push_back(s.Name() + "/" + e.Key() + "=" + e.Text());
  return out;
}

TEST_F(IBLFileTest, APresetWithALongImagePathKeepsItAndEveryLaterSectionWhenWrittenAndReadBack) {
  // One slash and 599 letters make a path of 600 characters.
  const std::string longPath = "/" + std::string(599, 'p');
  auto read = Preset(SunsetText(longPath));
  ASSERT_EQ(read->FindEntry("Enviroment", "EVfile")->Text(), longPath);
  // Taken before the write, so the comparison at the end is with what was first read.
  const std::vector<std::string> values = ReadValues(*read);
  ASSERT_TRUE(read->Write());

  std::ifstream written(read->Path(), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(written), {}};
  // Closed before Preset opens the same path again and replaces its contents.
  written.close();
  auto back = Preset(bytes);
  EXPECT_EQ(back->FindEntry("Enviroment", "EVfile")->Text(), longPath);
  EXPECT_EQ(ReadValues(*back), values);
  EXPECT_TRUE(back->IsSectionRead("TW_GI Glossy Options")) << "the last section after the long line";
}

TEST_F(IBLFileTest, DamagedPresetsAreReadWithTheirProblemsOnTheirLines) {
  const std::string sunset = SunsetText();
  // The text ends with a line end, so whatever a case appends starts on line lines + 1, the number
  // the question about the repeated section has to name.
  const std::size_t lines = std::size_t(std::count(sunset.begin(), sunset.end(), '\n'));
  // Each case gives the exact questions expected and one entry that must still have been read. A
  // null value means that only the presence of a value is checked. In the last case the overlong
  // line takes the place of the icon line, and the entry checked is in the final section, so
  // reading has to carry on to the end.
  const struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> questions;
    const char* section;  // one that must still be read
    const char* key;
    const char* value;
  } cases[] = {
      {"a setting before the first section", "Name = \"early\"\r\n" + sunset,
       {"Line 1 of the preset holds a setting before any section."}, "Header", "Name", "Sunset"},
      {"a section twice", sunset + "[Sun]\r\nSUNmulti = 3.0\r\n",
       {"Line " + std::to_string(lines + 1) +
        " of the preset starts a section that was already read; its settings replace the earlier ones."},
       "Sun", "SUNmulti", "3.0"},
      {"a line of 300 characters", sunset + "[Light3]\r\nLIGHTname = \"" + std::string(300, 'n') + "\"\r\n", {},
       "Light3", "LIGHTname", nullptr},
      {"a last line without a line end", sunset + "[Light3]\r\nLIGHTmulti = 0.25", {}, "Light3", "LIGHTmulti",
       "0.25"},
      {"a line of 70000 characters",
       "[Header]\r\n" + std::string(70000, 'x') + "\r\n" + sunset.substr(sunset.find("Name")),
       {"Line 2 of the preset is too long to read and is skipped."}, "TW_GI Glossy Options", "Rays", "8"},
  };
  for (const Case& c : cases) {
    // Questions pile up in the shared double, so they are cleared for each case.
    feedback_.questions.clear();
    feedback_.answer = kProblemGoOn;
    bool read = false;
    auto ibl = Preset(c.text, 0, &read);
    EXPECT_TRUE(read) << c.what;
    EXPECT_EQ(feedback_.questions, c.questions) << c.what;
    const CINIEntry* entry = ibl->FindEntry(c.section, c.key);
    ASSERT_NE(entry, nullptr) << c.what;
    EXPECT_TRUE(entry->HasValue()) << c.what;
    if (c.value) {
      EXPECT_EQ(entry->Text(), c.value) << c.what;
    }
  }
  // Case 2 is the one with the 300-character name, whose full length the table leaves unchecked.
  EXPECT_EQ(Preset(cases[2].text)->FindEntry("Light3", "LIGHTname")->Text(), std::string(300, 'n'));
}

TEST_F(IBLFileTest, APresetCutAnywhereReadsWhatComesBeforeTheCut) {
  const std::string sunset = SunsetText();
  const std::vector<std::string> whole = ReadValues(*Preset(sunset));
  // Starts with an empty preset, which must read too, and moves the cut on by 16 bytes, so that it
  // falls inside headings, keys and values alike.
  for (std::size_t n = 0; n <= sunset.size(); n += 16) {
    const std::string cut = sunset.substr(0, n);
    bool read = false;
    auto ibl = Preset(cut, 20, &read);
    // The line the cut runs through may hold a shorter value or a problem;
    // every value of the lines before it is the whole preset's.
    const std::size_t lineStart = cut.rfind('\n') == std::string::npos ? 0 : cut.rfind('\n') + 1;
    // Empty when the cut falls right after a line end; then no value is excused below.
    const std::string last = cut.substr(lineStart);
    for (const std::string& v : ReadValues(*ibl)) {
      // The key lies between the slash and the equals sign: in "Sun/SUNmulti=2.0" these are at 3
      // and 12, which gives the 8 characters of SUNmulti.
      const std::string key = v.substr(v.find('/') + 1, v.find('=') - v.find('/') - 1);
      // Skips a value whose key the cut line begins with. Only as much of the key as the line can
      // hold is compared, so a line cut to "SUNm" still matches SUNmulti.
      if (!last.empty() && last.find(key.substr(0, std::min(key.size(), last.size()))) == 0) continue;
      EXPECT_NE(std::find(whole.begin(), whole.end(), v), whole.end()) << "cut at " << n << ": " << v;
    }
    EXPECT_TRUE(read) << "cut at " << n;
  }
}

TEST_F(IBLFileTest, ImageSectionsAreGroupedByKindBeforeWriting) {
  CFileIBL ibl;
  // Drops the sections a new preset may hold, so that just the six added below are sorted.
  ibl.Clear();
  for (const char* name : {"Background", "Reflection", "Background2", "Sun", "TW Refraction", "Reflection2"})
    ibl.AddSection(name);
  // A later section moves up behind the last one of its kind: Background2 goes before Reflection,
  // and Reflection2 before Sun. Kinds keep the order of their first appearance, and Sun and TW
  // Refraction stay in sequence.
  ibl.GroupImageSections();
  EXPECT_EQ(Names(ibl), (std::vector<std::string>{"Background", "Background2", "Reflection", "Reflection2", "Sun",
                                                  "TW Refraction"}));
}

TEST_F(IBLFileTest, LightSectionsAreDeclaredAndResetByNumber) {
  CFileIBL ibl;
  CINISection* light = ibl.DeclareLightSection(3);
  EXPECT_EQ(light->Name(), "Light3");
  light->FindEntry("LIGHTmulti")->SetReal(2.5);
  // Declaring the same number again gives back the same section with its values reset, so the 2.5
  // set above is gone while the pointer stays usable.
  EXPECT_EQ(ibl.DeclareLightSection(3), light);
  EXPECT_EQ(light->Entries().size(), 6u);
  EXPECT_FALSE(light->FindEntry("LIGHTmulti")->HasValue());
}

// Sun and Light1 leave colour and intensity out. In Light2 each value fails for its own reason:
// 300 does not fit a byte, nan is no usable number, and 0.5x has a letter after the digits. Both
// ways lead to white and an intensity of 1.
TEST_F(IBLFileTest, LightValuesAPresetLeavesOutOrSpoilsTakeTheirDefaults) {
  auto ibl = Preset(
      "[Sun]\nSUNu = 0.25\n"
      "[Light1]\nLIGHTname = \"Key\"\n"
      "[Light2]\nLIGHTcolor = 300,0,0\nLIGHTmulti = nan\nLIGHTu = 0.5x\n");
  std::uint8_t rgb[3];
  for (const char* name : {"Sun", "Light1", "Light2"}) {
    CINISection* light = ibl->FindSection(name);
    ASSERT_NE(light, nullptr) << name;
    LightColor(*light, rgb);
    EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{255, 255, 255})) << name;
    EXPECT_EQ(LightIntensity(*light), 1.0) << name;
  }
  // Starts from -1, so a result of 0 shows that the call wrote it.
  double u = -1, v = -1;
  LightDirectionUV(*ibl->FindSection("Light2"), &u, &v);
  EXPECT_EQ(u, 0.0) << "a value that did not read is no direction";
  LightDirectionUV(*ibl->FindSection("Sun"), &u, &v);
  EXPECT_EQ(u, 0.25);
}

// Each row is checked in both directions, so a projection and its map code have to lead back to
// each other.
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
  // The fallbacks do not mirror each other. An unknown code gives projection 3, which belongs to
  // code 1, while an unknown projection gives code 3, which belongs to projection 8.
  EXPECT_EQ(MapCodeToProjection(77), 3);
  EXPECT_EQ(ProjectionToMapCode(6), 3);
  EXPECT_EQ(MapCodeIcon(77), 750);
  // Section names match by how they begin, whatever the letter case, so a trailing number does not
  // matter.
  EXPECT_EQ(ImageSectionIndex("enviroment2"), kIBLEnvironment);
  EXPECT_EQ(ImageSectionIndex("TW World Bitmap Reflection"), kIBLWorldReflection);
  EXPECT_EQ(ImageSectionIndex("Sun"), -1);
  EXPECT_EQ(MapTypeIndex(18), kIBLEnvironment);
  EXPECT_EQ(MapTypeIndex(5), -1);
  EXPECT_EQ(MapRecordImageIndex(nullptr), -1);
}

TEST_F(IBLFileTest, AChangedMapRefreshesTheDialogThatListsItsKind) {
  const struct {
    std::int16_t mapType;
    std::intptr_t dialog;  // 0: none
  } table[] = {{21, 400}, {22, 400}, {18, 425}, {20, 409}, {19, 409}, {11, 409}, {5, 0}};
  for (const auto& row : table) {
    // Emptied for each row, so a message left by an earlier one is not counted.
    ChangeQueue_Clear();
    MapRecord map;
    map.mapType = row.mapType;
    RefreshMapRecordDialogs(&map);
    std::vector<std::intptr_t> refreshed;
    ChangeMessage m;
    // The queue is drained to its end, so a second refresh for the same map would show as an extra
    // element. The dialog's number travels in the message's object pointer and is cast back to an
    // integer.
    while (ChangeQueue_TakeNext(&m))
      if (m.code == kChangeRefreshDialog) refreshed.push_back(reinterpret_cast<std::intptr_t>(m.object));
    EXPECT_EQ(refreshed, row.dialog ? std::vector<std::intptr_t>{row.dialog} : std::vector<std::intptr_t>{})
        << row.mapType;
  }
  ChangeQueue_Clear();
  // A null map is accepted and queues nothing.
  RefreshMapRecordDialogs(nullptr);
  ChangeMessage m;
  EXPECT_FALSE(ChangeQueue_TakeNext(&m));
}

// The first x.png files lie in the parent folder and in a subfolder. Loading fails for both, which
// shows that the directory part of the entry is not followed. Once an x.png lies beside the
// preset, the entry "sub/x.png" loads that one.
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
  // With no icon named there is nothing to load.
  EXPECT_EQ(Preset("[Header]\n")->LoadIcon(), nullptr);
}

TEST_F(IBLFileTest, TheIconIsSavedUnderTheFoldersNameAndAFailureIsShown) {
  auto ibl = Preset("[Header]\nName = \"Sunset\"\n");
  ImageBuffer icon(FWRect{0, 0, 8, 8});
  // The file name is made from the folder's last component, so "Sunset" gives Sunset_Icon.png. It
  // is also stored in the header, which is how LoadIcon finds the picture afterwards.
  ASSERT_TRUE(ibl->SaveIcon(icon, Atlas::FS_Locator((dir_ / "Sunset").c_str())));
  EXPECT_EQ(ibl->FindEntry("Header", "ICOfile")->Text(), "Sunset_Icon.png");
  EXPECT_TRUE(fs::exists(dir_ / "Sunset" / "Sunset_Icon.png"));
  EXPECT_NE(ibl->LoadIcon(), nullptr);

  // The folder does not exist, so the picture cannot be written; the caller gets false and the
  // user one alert.
  EXPECT_FALSE(ibl->SaveIcon(icon, Atlas::FS_Locator((dir_ / "missing" / "Gone").c_str())));
  EXPECT_EQ(feedback_.alerts.size(), 1u);
}

// No preset is read in this test, so the six values have to come with the remembered header
// itself.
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
  // Both maps start from the same projection, so the 9 checked for one shows a change and the 3
  // checked for the other shows a value left alone.
  sky.projection = reflection.projection = 3;
  reflection.rotation[0] = 12;
  reflection.rotation[1] = 180;  // what North 0.5 and no "u" give
  reflection.opacity = 0.75;
  const VideoImage::Vid_FileLocator skyFile(Atlas::FS_Locator((dir_ / "Sunset" / "sky.hdr").c_str()));
  IBLMapEntry environment(ibl->FindSection("Enviroment"));
  environment.map = &sky;
  // The caller supplies the locator, and applying the section puts it into the map.
  environment.imageFile = skyFile;
  ibl->ApplyImageSection(environment);
  EXPECT_TRUE(sky.imageFile == skyFile);
  EXPECT_EQ(sky.projection, 9) << "map code 203";
  EXPECT_DOUBLE_EQ(sky.opacity, 0.5);
  // North 0.5 and u 0.25 add up to 0.75 of a turn, which is 270 degrees.
  EXPECT_NEAR(sky.rotation[1], 270, 1e-9) << "(north + u) turns";
  // The v of 0.1 gives a tenth of 360 degrees.
  EXPECT_NEAR(sky.rotation[0], 36, 1e-9);

  IBLMapEntry reflected(ibl->FindSection("Reflection"));
  reflected.map = &reflection;
  ibl->ApplyImageSection(reflected);
  EXPECT_EQ(reflection.projection, 3) << "no map code";
  EXPECT_EQ(reflection.opacity, 0.75) << "no multi";
  // Unlike projection and opacity, a missing v is not left alone: the starting 12 is replaced by
  // 0.
  EXPECT_EQ(reflection.rotation[0], 0) << "no v is the horizon";
  EXPECT_EQ(reflection.rotation[1], 180);
}

}  // namespace
