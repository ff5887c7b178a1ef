// The radiosity scene text: its number and name forms, the checks before
// anything is written, the whole text of a small scene against its golden
// file, and a write that fails part way.
#include "animator/interchange/radiosity/radiosity_scene_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "animator/interchange/radiosity/radiosity_lists.h"
#include "animator/interchange/radiosity/radiosity_reader.h"
#include "animator/interchange/radiosity/radiosity_texts.h"
#include "animator/interchange/radiosity/tests/radiosity_test_support.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_stream.h"

namespace fs = std::filesystem;
using radiosity_test::ReadFile;

namespace {

// The rows pin the rounding at six decimals: 1e-6 is still written out, while 0.0000004 rounds
// down to "0.0". Trailing zeros go, but one digit stays after the point, so 3.0 does not become
// "3." or "3". A value that rounds to zero must also lose its sign, which is why both -0.0 and
// -0.0000001 expect "0.0".
TEST(RadiosityRealText, SixDecimalsWithOneZeroKept) {
  const std::pair<double, const char*> cases[] = {
      {0.5, "0.5"},     {3.0, "3.0"},     {-0.0000001, "0.0"}, {0.0, "0.0"},   {-0.0, "0.0"},
      {0.0001, "0.0001"}, {12.5, "12.5"}, {-2.25, "-2.25"},    {1e-6, "0.000001"}, {0.0000004, "0.0"},
      {7200, "7200.0"},
  };
  for (auto [value, text] : cases) EXPECT_EQ(RadiosityRealText(value), text) << value;
}

// The facts of a scene, as a test builds them.
class Facts : public RadiositySceneFacts {
 public:
  // Copies field by field because the group sits behind an owning pointer and needs a deep copy of
  // its own; the stored facts stay intact, so a test can write the same scene twice. A field added
  // to RadiosityLightFacts has to be added here too, or the writer sees its default value instead
  // of what the test set.
  RadiosityLightFacts LightFacts(Element* e) override {
    RadiosityLightFacts copy;
    const RadiosityLightFacts& l = lights.at(e);
    copy.kind = l.kind, copy.name = l.name, copy.visible = l.visible, copy.lightType = l.lightType;
    copy.twoSided = l.twoSided, copy.colour = l.colour, copy.intensity = l.intensity, copy.lux = l.lux;
    copy.world = l.world, copy.shape = l.shape, copy.radius = l.radius, copy.innerAngle = l.innerAngle;
    copy.outerAngle = l.outerAngle, copy.innerColour = l.innerColour, copy.mesh = l.mesh;
    for (int i = 0; i < 3; ++i) copy.direction[i] = l.direction[i];
    if (l.group) copy.group = std::make_unique<RadiosityGroupFacts>(*l.group);
    return copy;
  }
  // An element without an entry makes at() throw std::out_of_range, so a settings list that names
  // the wrong element fails loudly instead of yielding empty facts.
  RadiosityGroupFacts GroupFacts(Element* e) override { return groups.at(e); }
  // Counts every light in the map, hidden or not; with the fixture scene that is 5, and the group
  // count below gives 4.
  std::int32_t SceneLightCount() override { return std::int32_t(lights.size()); }
  std::int32_t SceneGroupCount() override { return std::int32_t(groups.size()); }
  std::map<Element*, RadiosityLightFacts> lights;
  std::map<Element*, RadiosityGroupFacts> groups;
};

// Makes one triangle per colour over the same four vertices, so the polygon list and the colour
// list always have equal length: three colours give three triangles. The colours are moved only
// after the loop, which still needs their count.
RadiosityMeshFacts Triangles(std::vector<std::array<std::uint8_t, 3>> colours) {
  RadiosityMeshFacts m;
  m.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  for (std::size_t i = 0; i < colours.size(); ++i) m.polygons.push_back({0, std::int32_t(1 + i % 2), 2});
  m.polygonColours = std::move(colours);
  return m;
}

// Each test gets its own scratch folder, with the scene file expected in "programs" and the
// temporary result beside it in "temp". The feedback member collects the alerts, the progress
// steps and the status and phase depths that the tests check afterwards.
class RadiositySceneWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = radiosity_test::ScratchFolder("radiosity_writer");
    fs::create_directories(root_ / "programs");
    scene_ = Atlas::FS_Locator((root_ / "programs" / "RadScene.rcn").c_str());
    // The ids run from 100 to 108, one per element, so that no two elements share one.
    for (int i = 0; i < 9; ++i) elements_[i].id = 100 + i;
  }
  void TearDown() override { fs::remove_all(root_); }

  // The fixture scene: four exported lights (a hidden fifth), four groups.
  void BuildScene(RadiositySettings& r) {
    // Every call assigns to the same nine map keys, so a test may call this again with fresh
    // settings without the light and group counts growing.
    RadiosityLightFacts spot;
    spot.name = "Spot";
    spot.lightType = 5;
    spot.colour = {1, 1, 1};
    spot.intensity = 0.75;
    spot.lux = 20.0;
    spot.shape = RadiosityLightShape::kCup;
    spot.radius = 0.5;
    spot.innerAngle = 15.0;  // cone channels 30 and 40
    spot.outerAngle = 20.0;
    spot.innerColour = {1, 0.5f, 0};
    spot.world.m[3][0] = 3.0;
    facts_.lights[&elements_[0]] = std::move(spot);

    RadiosityLightFacts tube;
    // The quotes inside the name are deliberate: they force the writer off its quoted form and
    // onto the hex form.
    tube.name = "Lamp \"A\"";
    tube.lightType = 6;
    tube.twoSided = true;
    tube.colour = {0, 0, 1};
    tube.shape = RadiosityLightShape::kTube;
    tube.radius = 0.25;
    // The first component is too small for six decimals, so the whole scene text also exercises
    // the rule that a rounded zero carries no minus sign.
    tube.direction[0] = -0.0000001, tube.direction[1] = 2, tube.direction[2] = 0;
    facts_.lights[&elements_[1]] = std::move(tube);

    RadiosityLightFacts modelled;
    modelled.name = "Panel";
    modelled.lightType = 3;
    modelled.shape = RadiosityLightShape::kMesh;
    modelled.mesh = Triangles({{0, 0, 0}});
    facts_.lights[&elements_[2]] = std::move(modelled);

    RadiosityLightFacts stage;
    stage.kind = kKindLightingStage;
    stage.name = "Stage";
    stage.colour = {0.5f, 0.5f, 0.5f};
    stage.lux = 100.0;
    stage.shape = RadiosityLightShape::kNone;
    facts_.lights[&elements_[3]] = std::move(stage);

    RadiosityLightFacts hidden;
    hidden.name = "Hidden";
    // The light stays in the settings' list below; only this fact keeps it out of the text.
    hidden.visible = false;
    facts_.lights[&elements_[4]] = std::move(hidden);

    RadiosityGroupFacts floor;
    floor.name = "Floor";
    floor.colour = {0.8f, 0.8f, 0.8f};
    floor.reflectance = 0.5;
    floor.modelFile = Atlas::FS_Locator("/models/room.fac");
    floor.modelIndex = 2;
    floor.mesh = Triangles({{255, 0, 0}, {255, 0, 0}, {0, 0, 255}});
    // Copied, not moved: the three groups that follow start from this one and need its mesh.
    facts_.groups[&elements_[5]] = floor;

    RadiosityGroupFacts wall = floor;
    wall.name = "Wall";
    wall.singleColour = true;
    wall.singleSided = true;
    // Leaves the value unset, not zero, so the scene also holds a group without a reflectance.
    wall.reflectance.reset();
    wall.modelIndex = 3;
    facts_.groups[&elements_[6]] = wall;

    // Starts again from the floor, not the wall, so the reflectance of 0.5 is back and the single
    // colour and single side are off.
    RadiosityGroupFacts skinned = floor;
    skinned.name = "Figure";
    skinned.deformed = true;
    skinned.reverseWinding = true;
    // Twelve numbers make four normals, and the next line has four colours: one of each for every
    // vertex of the mesh.
    skinned.mesh.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    skinned.mesh.colours = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    facts_.groups[&elements_[7]] = skinned;

    RadiosityGroupFacts generated = floor;
    generated.name = "Gear";
    generated.attachment = true;
    generated.singleColour = true;
    facts_.groups[&elements_[8]] = generated;

    // Elements 0 to 4 are lights and 5 to 8 are groups. The split must match the map keys used
    // above, since the facts are looked up by element address.
    for (int i = 0; i < 5; ++i) r.lights.push_back({1, &elements_[i], elements_[i].id});
    for (int i = 5; i < 9; ++i) RadiosityAddObject(&r, &elements_[i]);
    // Replaces the number of the first object with a short one; in the text it appears padded to
    // ten digits, as "0000000012".
    r.objects[0].objectId = 12;
    r.solutionId = 4;
    r.options.method = 7;  // no word for it
  }

  fs::path root_;
  Atlas::FS_Locator scene_;
  Element elements_[9];
  Facts facts_;
  radiosity_test::Feedback feedback_;
};

// The solution's place lies in the scratch folder, whose name changes from
// run to run: the golden text has the marker "SOLUTION" in its stead.
std::string WithMarkedSolutionPlace(std::string text, const fs::path& solution) {
  const std::string begin = "\tfile\r\n\t{\r\n";
  const std::size_t at = text.find(begin);
  // Item lines end in a space and a brace, so a tab followed by a brace finds the line that closes
  // the block. If the opening was not found, this search starts at npos and fails as well, so one
  // check covers both.
  const std::size_t end = text.find("\t}\r\n", at);
  if (at == std::string::npos || end == std::string::npos) return text;
  std::string block;
  std::size_t count = 0;
  // Iterating an absolute path yields the root as a part of its own: /tmp/x/temp/Rad00001.fac
  // gives five parts, the first being "/".
  for (const auto& part : solution)
    block += "\t\tname { \"" + part.string() + "\" }\r\n", ++count;
  const std::string expected = begin + "\t\ttotal { " + std::to_string(count) + " }\r\n\r\n" + block;
  // Any difference from the expected block returns the text unmarked, so a wrong path or total
  // shows up in the caller as a missing marker.
  if (text.compare(at, end - at, expected) != 0) return text;
  return text.replace(at, end + 5 - at, "\tfile SOLUTION\r\n");
}

TEST_F(RadiositySceneWriterTest, TheFixtureSceneMatchesItsGoldenText) {
  RadiositySettings r;
  BuildScene(r);
  ASSERT_TRUE(RadiosityWriteSceneWith(r, scene_, facts_));
  EXPECT_TRUE(feedback_.alerts.empty());
  const std::string text = WithMarkedSolutionPlace(ReadFile(scene_.PathString()), root_ / "temp" / "Rad00001.fac");
  // Must come before the golden file can be rewritten, or a text with this run's scratch path
  // could be stored as golden.
  ASSERT_NE(text.find("\tfile SOLUTION\r\n"), std::string::npos) << "the temporary result, part by part";
  const fs::path golden = fs::path(TEST_DATA_DIR) / "fixture_scene.rcn";
  // With the variable set, the golden file is replaced and the comparison below then passes by
  // construction, so the new file has to be read by a person. The temporary stream closes at the
  // end of this statement, before the file is read back; binary mode keeps the line ends as they
  // are.
  if (std::getenv("SUITE_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << text;
  EXPECT_EQ(text, ReadFile(golden));

  // The hidden light has no block, but the progress counted it.
  EXPECT_EQ(text.find("Hidden"), std::string::npos);
  EXPECT_EQ(feedback_.progress, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  // Five lights and four groups make nine steps.
  EXPECT_EQ(feedback_.maximum, 9);
  // Zero here and in the next check means that every status and phase the writer opened was closed
  // again.
  EXPECT_EQ(feedback_.statusDepth, 0);
  EXPECT_EQ(feedback_.phaseDepth, 0);
  // The copy now names the temporary result and waits for the solver's id.
  EXPECT_EQ(r.resultFile.PathString(), (root_ / "temp" / "Rad00001.fac").string());
  EXPECT_EQ(RadiosityReaderState(&r), kReaderWaiting);
}

TEST_F(RadiositySceneWriterTest, NamesTheQuotesCannotCarryAreWrittenInHex) {
  RadiositySettings r;
  BuildScene(r);
  ASSERT_TRUE(RadiosityWriteSceneWith(r, scene_, facts_));
  const std::string text = ReadFile(scene_.PathString());
  // The digits are the bytes of the name: 4C 61 6D 70 is Lamp, 20 the space, 22 41 22 the quoted
  // A.
  EXPECT_NE(text.find("\t\tname { x4C616D7020224122 }\r\n"), std::string::npos) << "Lamp \"A\"";
  EXPECT_NE(text.find("\t\tname { \"Spot\" }\r\n"), std::string::npos);
  EXPECT_NE(text.find("\t\tname { \"0000000012\" }\r\n"), std::string::npos);
  // The settings held 4, and the scene asks for the next number.
  EXPECT_NE(text.find("\tsolution_id { 5 }\r\n"), std::string::npos);

  // A negative id does not simply count up to 0: the first solution is number 1.
  r.solutionId = -1;
  ASSERT_TRUE(RadiosityWriteSceneWith(r, scene_, facts_));
  EXPECT_NE(ReadFile(scene_.PathString()).find("\tsolution_id { 1 }\r\n"), std::string::npos);
}

// A group's name also goes into the comment over its block: a line end in
// it must not end the comment and put the rest of the name into the scene.
TEST_F(RadiositySceneWriterTest, ANameWithLineEndsStaysInsideItsComment) {
  RadiositySettings r;
  BuildScene(r);
  // Written raw, this name would close the comment after "Floor" and leave a well-formed name item
  // on a line of its own.
  facts_.groups[&elements_[5]].name = "Floor\r\n\t\tname { \"0000000099\" }\n}";
  ASSERT_TRUE(RadiosityWriteSceneWith(r, scene_, facts_));
  const std::string text = ReadFile(scene_.PathString());
  // The leading line feed in the search matters: the same characters are allowed inside the
  // comment, only not at the start of a line.
  EXPECT_EQ(text.find("\n\t\tname { \"0000000099\" }"), std::string::npos) << "no name item of its own";
  const std::size_t comment = text.find("// Geometry solution for 'Floor");
  ASSERT_NE(comment, std::string::npos);
  // Cuts at the first line end, so a raw one in the name would leave just "Floor" here and the
  // check for the number would fail.
  const std::string line = text.substr(comment, text.find("\r\n", comment) - comment);
  EXPECT_NE(line.find("0000000099"), std::string::npos) << "the whole name on the comment's line: " << line;
}

TEST_F(RadiositySceneWriterTest, EachFailedCheckShowsItsNoteAndWritesNothing) {
  // An empty list and a list with nothing marked for export have different notes, so each needs
  // its own row. The item is the note's place in the alert list.
  const struct Case {
    const char* what;
    void (*spoil)(RadiositySettings&);
    std::int16_t item;
  } cases[] = {
      {"no result name", [](RadiositySettings& r) { r.resultName.Set(""); }, 159},
      {"no objects", [](RadiositySettings& r) { r.objects.clear(); }, 161},
      {"no lights", [](RadiositySettings& r) { r.lights.clear(); }, 163},
      {"no exported object", [](RadiositySettings& r) { for (auto& e : r.objects) e.exported = 0; }, 162},
      {"no exported light", [](RadiositySettings& r) { for (auto& e : r.lights) e.exported = 0; }, 164},
  };
  for (const Case& c : cases) {
    // Fresh settings for each row, so that one row's damage does not reach the next and set off a
    // different check.
    RadiositySettings r;
    BuildScene(r);
    c.spoil(r);
    // The feedback object is shared by all rows; without this the count of one alert would hold
    // for the first row only.
    feedback_.alerts.clear();
    EXPECT_FALSE(RadiosityWriteSceneWith(r, scene_, facts_)) << c.what;
    ASSERT_EQ(feedback_.alerts.size(), 1u) << c.what;
    EXPECT_EQ(feedback_.alerts[0].kind, kAlertNote) << c.what;
    const std::string note = RadiosityText(kRadiosityAlertList, c.item).CString();
    // Guards the comparison below: a missing text would otherwise equal an alert that is empty
    // too.
    EXPECT_FALSE(note.empty()) << c.what;
    EXPECT_EQ(feedback_.alerts[0].text, note) << c.what;
    EXPECT_FALSE(fs::exists(scene_.PathString())) << c.what;
    EXPECT_TRUE(r.resultFile.IsEmpty()) << c.what << ": the copy is left alone";
  }
}

// Passes bytes on until the second object block begins, then fails.
class FailingStream : public Atlas::Strm_Stream {
 public:
  // Keeps only a reference, so the wrapped stream has to outlive this one.
  explicit FailingStream(Atlas::Strm_Stream& to) : to_(to) {}
  void Read(void* b, std::uint32_t n) override { to_.Read(b, n); }
  void Write(const void* b, std::uint32_t n) override {
    // Collects all bytes so far, because the marker may arrive split over several writes. Once two
    // markers have been seen the count never drops, so every later write fails as well.
    seen_.append(static_cast<const char*>(b), n);
    std::size_t objects = 0;
    for (std::size_t at = seen_.find("\tobject\r\n"); at != std::string::npos; at = seen_.find("\tobject\r\n", at + 1))
      ++objects;
    // Thrown before the bytes are passed on: the target already holds the earlier part of the
    // scene but not the write that completes the second marker.
    if (objects >= 2) throw Atlas::FS_WriteErrorX();
    to_.Write(b, n);
  }
  void SetPosition(std::uint32_t p) override { to_.SetPosition(p); }
  std::uint32_t GetPosition() override { return to_.GetPosition(); }
  std::uint32_t GetSize() override { return to_.GetSize(); }
  void Reserve(std::uint32_t n) override { to_.Reserve(n); }

 private:
  Atlas::Strm_Stream& to_;
  std::string seen_;
};

// The programs folder gone, a file in its place (which stops root as well):
// nothing is written, one stop alert says so, the read-back is not readied.
TEST_F(RadiositySceneWriterTest, ASceneThatCannotBeOpenedIsReportedOnce) {
  fs::remove_all(root_ / "programs");
  std::ofstream(root_ / "programs") << "not a folder";
  RadiositySettings r;
  BuildScene(r);
  EXPECT_FALSE(RadiosityWriteSceneWith(r, scene_, facts_));
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_EQ(feedback_.alerts[0].kind, kAlertStop);
  EXPECT_NE(RadiosityReaderState(&r), kReaderWaiting);
  EXPECT_EQ(ReadFile(root_ / "programs"), "not a folder");
  EXPECT_EQ(feedback_.statusDepth, 0);
  EXPECT_EQ(feedback_.phaseDepth, 0);
}

TEST_F(RadiositySceneWriterTest, AWriteThatFailsPartWayKeepsTheEarlierSceneFile) {
  std::ofstream(scene_.PathString(), std::ios::binary) << "earlier scene\r\n";
  RadiositySettings r;
  BuildScene(r);
  // The return type is spelled out because the lambda would otherwise return a pointer to
  // FailingStream, not to the base class.
  const auto wrap = [](Atlas::Strm_Stream& s) -> std::unique_ptr<Atlas::Strm_Stream> {
    return std::make_unique<FailingStream>(s);
  };
  EXPECT_FALSE(RadiosityWriteSceneWith(r, scene_, facts_, wrap));
  EXPECT_EQ(ReadFile(scene_.PathString()), "earlier scene\r\n");
  std::vector<std::string> left;
  // The order of directory entries is unspecified, which does not matter here as exactly one is
  // expected.
  for (const auto& entry : fs::directory_iterator(root_ / "programs")) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"RadScene.rcn"}) << "no temporary file stays";
  ASSERT_EQ(feedback_.alerts.size(), 1u);
  EXPECT_EQ(feedback_.alerts[0].kind, kAlertStop);
  EXPECT_NE(feedback_.alerts[0].text.find("earlier scene file was kept"), std::string::npos);
  EXPECT_EQ(feedback_.statusDepth, 0);
  EXPECT_EQ(feedback_.phaseDepth, 0);
  EXPECT_NE(RadiosityReaderState(&r), kReaderWaiting);

  // Written whole, the scene replaces the earlier file.
  ASSERT_TRUE(RadiosityWriteSceneWith(r, scene_, facts_));
  // Seven characters are enough to tell the files apart, since the old one began with "earlier".
  // Reusing the same settings also shows that a failed write leaves them fit for another try.
  EXPECT_EQ(ReadFile(scene_.PathString()).substr(0, 7), "scene\r\n");
}

}  // namespace
