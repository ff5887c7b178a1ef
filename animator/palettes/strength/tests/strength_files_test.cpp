// The strength palette's file buttons: weight-map files saved and loaded
// (with the load options), refused files, and maps unfolded into images.
#include "animator/palettes/strength/strength_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "animator/groups/strength_mesh.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_input.h"
#include "animator/palettes/strength/strength_tool_dialogs.h"
#include "animator/palettes/strength/tests/strength_test_support.h"
#include "animator/scene/group_map_entry.h"
#include "base/fourcc.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/radio_button_set.h"

namespace {

// A weight-map file put together chunk by chunk, big-endian.
struct WeightFile {
  // Every builder call appends here and nothing is patched afterwards, so the order of the calls
  // is the order of the chunks in the file.
  std::vector<std::uint8_t> bytes;
  WeightFile& Word(std::uint32_t w) {
    // Shifts of 24, 16, 8 and 0 put the highest byte first whatever the byte order of the machine
    // running the test.
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(std::uint8_t(w >> shift));
    return *this;
  }
  // Writes only the eight header bytes, and the caller appends the payload. The size is not
  // checked against what follows, which lets a test claim more than it writes.
  WeightFile& Chunk(const char (&id)[5], std::uint32_t size) { return Word(Atlas::MakeFourCC(id)).Word(size); }
  WeightFile& Float(float v) {
    std::uint32_t w;
    // The float's bits are copied unchanged into an integer, so that Word can put them in
    // big-endian order.
    std::memcpy(&w, &v, 4);
    return Word(w);
  }
  WeightFile& Weights(const std::vector<float>& w) {
    Chunk("WGHT", std::uint32_t(4 * w.size()));
    for (float v : w) Float(v);
    return *this;
  }
  // Points along x, 1 apart.
  WeightFile& Line(std::uint32_t n) {
    // Each point is three floats of 4 bytes, hence 12 bytes a point.
    Chunk("VERT", 12 * n);
    for (std::uint32_t i = 0; i < n; ++i) Float(float(i)).Float(0).Float(0);
    return *this;
  }
  void Write(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
};

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The empty braces are the end-of-stream iterator. A file that cannot be opened yields an empty
  // vector, not an error.
  return {std::istreambuf_iterator<char>(in), {}};
}

// There is no bounds check: at + 3 must lie inside the vector, so assert the size before calling.
std::uint32_t WordAt(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

class StrengthFiles : public StrengthTest {
 protected:
  void SetUp() override {
    StrengthTest::SetUp();
    // The settings outlive a single test, so they go back to their defaults here. Otherwise a size
    // or mode kept by one test could change the next one's result.
    StrengthTools_Settings() = {};
  }
  // A strip of n vertices along x with a polygon, weights given.
  GroupMapEntry* Strip(std::vector<std::uint8_t> weights) {
    const auto n = std::int32_t(weights.size());
    for (std::int32_t i = 0; i < n; ++i) group.AddVertex(float(i), 0, 0);
    // Triangles overlap along the strip, so each one shares two vertices with the next. Four
    // vertices give {0, 1, 2} and {1, 2, 3}; fewer than three give no polygon at all.
    for (std::int32_t i = 0; i + 2 < n; ++i) group.AddPolygon({i, i + 1, i + 2});
    return group.Map(std::move(weights));
  }
  // The load options answered: combine and match modes.
  void LoadOptions(std::int32_t combine, std::int32_t match) {
    // Captured by value because the dialog is answered later, from the load command, when these
    // parameters are gone.
    answers.answer = [=](FWModalDialog& d) {
      FWSetRadioButtonSetValue(&d, 6, combine, nullptr);
      FWSetRadioButtonSetValue(&d, 8, match, nullptr);
      return true;
    };
  }

  StrengthGroup group;
};

TEST_F(StrengthFiles, ThreeVerticesSaveAsSixtyFourBytesWeightsFirst) {
  GroupMapEntry* map = Strip({0, 51, 255});
  map->name.Set("arm");
  answers.path = Scratch("arm.wmp");
  StrengthMapSaveCommand(map);
  EXPECT_EQ(answers.names, (std::vector<std::string>{"arm"}));
  EXPECT_EQ(answers.types, (std::vector<std::uint32_t>{kWeightMapFileType}));
  const std::vector<std::uint8_t> bytes = FileBytes(answers.path);
  // The 64 bytes are an 8-byte header and 3 x 4 bytes of weights, then an 8-byte header and 3 x 12
  // bytes of positions. This is an assertion that stops the test because the reads below index
  // into the vector.
  ASSERT_EQ(bytes.size(), 64u);
  EXPECT_EQ(WordAt(bytes, 0), Atlas::MakeFourCC("WGHT"));
  EXPECT_EQ(WordAt(bytes, 4), 12u);
  EXPECT_EQ(WordAt(bytes, 20), Atlas::MakeFourCC("VERT"));
  EXPECT_EQ(WordAt(bytes, 24), 36u);
  float second;
  // Offset 12 is past the 8-byte header and the first weight. The stored byte 51 becomes 51 / 255
  // = 0.2.
  const std::uint32_t w = WordAt(bytes, 12);
  std::memcpy(&second, &w, 4);
  EXPECT_FLOAT_EQ(second, 0.2f);
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(StrengthFiles, ChunksInEitherOrderAndUnknownChunksBetweenThemLoad) {
  struct Case {
    const char* name;
    WeightFile file;
  };
  std::vector<Case> cases;
  cases.push_back({"written order", WeightFile().Weights({1, 0.5f, 0}).Line(3)});
  cases.push_back({"swapped", WeightFile().Line(3).Weights({1, 0.5f, 0})});
  WeightFile extra;
  // The payload is 5 bytes, four from Word and one pushed below, and the next header follows
  // directly. A reader that rounded odd sizes up to even would miss the VERT chunk.
  extra.Weights({1, 0.5f, 0}).Chunk("XTRA", 5).Word(7);
  extra.bytes.push_back(9);
  extra.Line(3);
  cases.push_back({"extra chunk", extra});
  GroupMapEntry* map = Strip({9, 9, 9});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Put back before each case, so that a load that did nothing cannot pass on the previous
    // case's result.
    map->data = {9, 9, 9};
    answers.path = Scratch("in.wmp");
    c.file.Write(answers.path);
    LoadOptions(0, 0);
    StrengthMapLoadCommand(map);
    // A weight of 0.5 is 127.5 on the byte scale and is expected as 127: the fraction is dropped,
    // not rounded.
    EXPECT_EQ(map->data, (std::vector<std::uint8_t>{255, 127, 0}));
  }
  EXPECT_TRUE(Alerts().empty());
  // One undo record for each of the three loads, holding the bytes from before the load.
  ASSERT_EQ(undo.records.size(), 3u);
  EXPECT_EQ(undo.records[0].bytes, (std::vector<std::uint8_t>{9, 9, 9}));
}

// Refused: counts that differ, a chunk missing, and a chunk claiming more
// than the file holds (read without allocating what it claims).
TEST_F(StrengthFiles, RefusedFilesShowTheNoteAndLeaveTheMapAndTheUndoList) {
  struct Case {
    const char* name;
    WeightFile file;
  };
  std::vector<Case> cases;
  // The position count matches the map's five vertices, so only the disagreement between the two
  // chunks can cause the refusal.
  cases.push_back({"4 weights, 5 positions", WeightFile().Weights({1, 1, 1, 1}).Line(5)});
  cases.push_back({"no positions", WeightFile().Weights({1, 1, 1, 1})});
  WeightFile huge;
  // The headers and weights take 28 bytes, and the zero fill to 64 leaves 36, just what three
  // points need. Only the claimed size is wrong.
  huge.Weights({1, 1, 1}).Chunk("VERT", 0x7FFFFFFF);
  while (huge.bytes.size() < 64) huge.bytes.push_back(0);
  cases.push_back({"VERT of 0x7FFFFFFF bytes in 64", huge});
  GroupMapEntry* map = Strip({1, 2, 3, 4, 5});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers.path = Scratch("bad.wmp");
    c.file.Write(answers.path);
    LoadOptions(0, 0);
    alerts.alerts.clear();
    StrengthMapLoadCommand(map);
    EXPECT_EQ(Alerts(), (std::vector<std::string>{Note(kStrengthUnreadable)}));
    EXPECT_EQ(map->data, (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
  }
  EXPECT_TRUE(undo.records.empty());
  // Nothing in this test writes this file: one that cannot be opened gets the same note as one
  // that cannot be parsed.
  answers.path = Scratch("missing.wmp");
  alerts.alerts.clear();
  StrengthMapLoadCommand(map);
  EXPECT_EQ(Alerts(), (std::vector<std::string>{Note(kStrengthUnreadable)}));
}

TEST_F(StrengthFiles, TenPointsByOrderIntoTwelveVerticesFillTheLastTwoFromTheirNeighbours) {
  std::vector<std::uint8_t> zero(12, 0);
  GroupMapEntry* map = Strip(zero);
  answers.path = Scratch("ten.wmp");
  // Ten points reach vertices 0 to 9 by order. In the strip, vertex 10 shares polygons with 8 and
  // 9, and vertex 11 shares one with 9 and 10, so both have a neighbour to take 255 from.
  WeightFile().Weights(std::vector<float>(10, 1.0f)).Line(10).Write(answers.path);
  LoadOptions(0, 0);
  StrengthMapLoadCommand(map);
  EXPECT_EQ(map->data, (std::vector<std::uint8_t>(12, 255))) << "vertices 10 and 11 spread from vertex 9";
}

// The dialog's mode 2 is the loaded weight minus the current one: 0 where
// the current weight is higher (not the distance either way).
TEST_F(StrengthFiles, CombineModeTwoGivesZeroWhereTheCurrentWeightIsAboveTheLoadedOne) {
  GroupMapEntry* map = Strip({200, 100, 0, 127});
  answers.path = Scratch("half.wmp");
  WeightFile().Weights({0.5f, 0.5f, 0.5f, 0.5f}).Line(4).Write(answers.path);
  LoadOptions(2, 0);
  StrengthMapLoadCommand(map);
  // With 0.5 loaded as 127: 127 - 200 is held at 0, 127 - 100 = 27, 127 - 0 = 127 and 127 - 127 =
  // 0.
  EXPECT_EQ(map->data, (std::vector<std::uint8_t>{0, 27, 127, 0}));
}

TEST_F(StrengthFiles, ACancelledLoadOptionsDialogReadsNothing) {
  GroupMapEntry* map = Strip({1, 2, 3});
  answers.path = Scratch("never.wmp");
  // The file is valid and would turn every weight into 255, so an unchanged map can only come from
  // the cancel.
  WeightFile().Weights({1, 1, 1}).Line(3).Write(answers.path);
  answers.answer = [](FWModalDialog&) { return false; };
  StrengthMapLoadCommand(map);
  EXPECT_EQ(map->data, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(StrengthFiles, AGroupWithoutAModelIsRefusedBeforeAnyQuestion) {
  StrengthGroup empty;
  GroupMapEntry* map = empty.Map(std::vector<std::uint8_t>{});
  StrengthMapSaveCommand(map);
  StrengthMapLoadCommand(map);
  EXPECT_TRUE(answers.titles.empty());
  // One note from the save and one from the load.
  EXPECT_EQ(Alerts(), (std::vector<std::string>(2, Note(kStrengthNoModel))));
}

class StrengthUnfold : public StrengthFiles {
 protected:
  // The unit square, strength growing with u.
  GroupMapEntry* Square() {
    for (const Fxyz& p : std::vector<Fxyz>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}) group.AddVertex(p.x, p.y, p.z);
    // The texture coordinates equal the positions, so vertices 0 and 3 lie at u = 0 with weight 0,
    // and vertices 1 and 2 at u = 1 with weight 255.
    group.SetUVs({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    group.AddPolygon({0, 1, 2, 3});
    return group.Map({0, 255, 255, 0});
  }
  void Size(const char* width, const char* height) {
    // The lambda keeps the bare pointers, so the strings must live until the dialog is answered;
    // string literals do.
    answers.answer = [=](FWModalDialog& d) {
      FWSetEditTextString(&d, 4, FWDynamicString(width), nullptr);
      FWSetEditTextString(&d, 5, FWDynamicString(height), nullptr);
      return true;
    };
  }
};

TEST_F(StrengthUnfold, AnUnfoldedQuadIsAnOwnFormatImageInterpolatingTheCornerWeights) {
  VideoImage::Vid_RegisterEngines();
  GroupMapEntry* map = Square();
  answers.path = Scratch("square.img");
  Size("8", "8");
  StrengthUnfoldCommand(map);
  // front() is evaluated only when the assertion fails, so it is never called on an empty list.
  ASSERT_TRUE(Alerts().empty()) << Alerts().front();
  Atlas::FS_Locator file(answers.path.c_str());
  VideoImage::Vid_Input input(file);
  EXPECT_EQ(input.FileTypeCode(), 0x494D4147u) << "the suite's own still image";
  // The buffer below holds exactly 8 x 8 pixels, so a wrong size has to end the test before any
  // row is read.
  ASSERT_EQ(input.Width(), 8);
  ASSERT_EQ(input.Height(), 8);
  std::vector<std::uint32_t> rows(64);
  input.Open(0, 8);
  for (int r = 0; r < 8; ++r) input.ReadRows(rows.data() + 8 * r, 1, 32);
  input.Close();
  auto grey = [&](int x, int y) { return int(rows[std::size_t(8 * y + x)] & 0xFF); };
  // The limits allow for where in a pixel the weight is sampled. At pixel centres, columns 0 and 7
  // would be about 16 and 239; at left edges, 0 and 223.
  for (int y : {1, 4, 6}) {
    EXPECT_LT(grey(0, y), 40) << "the u = 0 side is near 0";
    EXPECT_GT(grey(7, y), 215) << "the u = 1 side is near 255";
    EXPECT_LT(grey(2, y), grey(5, y)) << "rising with u";
    EXPECT_EQ(rows[std::size_t(8 * y + 3)] >> 24, 0xFFu) << "opaque";
  }
}

TEST_F(StrengthUnfold, SizesOutOfRangeWriteNothing) {
  GroupMapEntry* map = Square();
  for (auto [w, h] : {std::pair{"0", "10"}, std::pair{"40000", "10"}, std::pair{"10", "0"}}) {
    answers.path = Scratch("never.img");
    Size(w, h);
    StrengthUnfoldCommand(map);
    EXPECT_FALSE(std::filesystem::exists(answers.path)) << w << " x " << h;
  }
  // An out-of-range size ends the command silently, with no note.
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(StrengthUnfold, CoordinatesOnALineOrNoneAreRefusedWithTheirNotes) {
  // Strip sets no texture coordinates, which gives a different note from coordinates that enclose
  // no area.
  GroupMapEntry* map = Strip({0, 128, 255});
  StrengthUnfoldCommand(map);
  EXPECT_EQ(Alerts(), (std::vector<std::string>{Note(kStrengthNoTextureCoordinates)}));
  // The second line is diagonal: its bounds have both width and height, so looking at the extents
  // alone would not reveal that it covers no area.
  for (const std::vector<Fxyz>& line : {std::vector<Fxyz>{{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}},
                                        std::vector<Fxyz>{{0, 0, 0}, {0.5f, 0.5f, 0}, {1, 1, 0}}}) {
    group.SetUVs(line);
    alerts.alerts.clear();
    StrengthUnfoldCommand(map);
    EXPECT_EQ(Alerts(), (std::vector<std::string>{Note(kStrengthUnusableLayout)})) << line[1].y;
  }
  EXPECT_TRUE(answers.titles.empty()) << "no file was asked for";
}

}  // namespace

namespace {

// Writes that cannot be made (the folder is a plain file) show their notes,
// and a good file already there is left as it was.
TEST_F(StrengthUnfold, WritesThatFailShowTheirNotesAndKeepWhatWasThere) {
  VideoImage::Vid_RegisterEngines();
  GroupMapEntry* map = Square();
  {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // commands run.
    std::ofstream(Scratch("plain")) << "not a folder";
  }
  answers.path = Scratch("plain") + "/square.wmp";
  StrengthMapSaveCommand(map);
  EXPECT_EQ(Alerts(), (std::vector<std::string>{Note(kStrengthUnwritable)}));
  alerts.alerts.clear();
  answers.path = Scratch("plain") + "/square.img";
  Size("8", "8");
  StrengthUnfoldCommand(map);
  EXPECT_EQ(Alerts(), (std::vector<std::string>{Note(kStrengthImageUnwritable)}));
  // The blocking file must still have its 12 bytes, neither emptied nor replaced by a folder.
  EXPECT_EQ(FileBytes(Scratch("plain")).size(), std::string("not a folder").size());
}

}  // namespace
