/*
 * Takes pixel bands through the temp file to a finished PSD and reads the result back. Start sets
 * up the manager and its frame, MakeSets describes the layers, InitTempFile opens Layers.temp,
 * WriteBands stores the pieces, and SetPsd names the target before WriteLayersPSD builds it; the
 * steps depend on that order. The temp file can outlive its manager, which lets a later record
 * append glow lines to it. Other tests damage that file, drop pieces or raise an error first, and
 * check that the output is refused and an earlier PSD keeps its bytes.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "renderer/Source/Layers/LayerBands.h"
#include "renderer/Source/Layers/LayerPieces.h"
#include "renderer/Source/Layers/LayerPixels.h"
#include "renderer/Source/Layers/LayersTemp.h"
#include "renderer/Source/Layers/PSDWriter.h"
#include "renderer/services/files/BufferedFile.h"
#include "layer_test_support.h"
#include "renderer_fixture.h"

namespace {

TWLayerInfo Desc(const char* name, std::int32_t flags) {
  TWLayerInfo info;
  std::memset(&info, 0, sizeof info);
  LayerInfoInit(&info);
  info.flags = flags;
  info.standardKind = 11;
  // The name is stored counted: byte 0 is the length and no terminator follows, so "Lit" becomes
  // 3, L, i, t. More than 255 characters would wrap the length.
  info.name[0] = std::uint8_t(std::strlen(name));
  std::memcpy(info.name + 1, name, info.name[0]);
  return info;
}

// A 64 x 48 frame: an opaque red quad over columns 8-23 and rows 8-39.
std::vector<std::uint8_t> Frame() {
  std::vector<std::uint8_t> p(64 * 48 * 4, 0);
  for (int y = 8; y < 40; ++y)
    for (int x = 8; x < 24; ++x) {
      std::uint8_t* q = &p[std::size_t(y * 64 + x) * 4];
      // Bytes run alpha, red, green, blue, so these two make opaque red; the rest of the frame
      // stays 0, fully transparent.
      q[0] = 255, q[1] = 255;
    }
  return p;
}

class LayerPsdTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    psd_ = Scratch() + "frame.psd";
  }
  void TearDown() override {
    // Some tests arrive here with the manager already destroyed and one never starts it, so this
    // call has to cope with both.
    DestroyLayersManager(m);
    RendererTest::TearDown();
  }
  void Start() {
    ASSERT_TRUE(InitLayersManager(m, 1));
    // The order is top, left, bottom, right, width, height, the same as at the start of a
    // CChunkImage.
    const std::int32_t frame[6] = {0, 0, 48, 64, 64, 48};
    std::memcpy(m.frame, frame, sizeof frame);
  }
  // The "Objects" set: a colour layer, a five-channel layer, a group mask.
  void MakeSets() {
    LayerPixelState& s = m.states[0];
    AddSet(s, reinterpret_cast<const unsigned char*>("\x07Objects"));
    TWLayerInfo colour = Desc("Colour", kLayerOutput);
    ASSERT_EQ(AddLayer(s, &colour, nullptr), 0);
    TWLayerInfo lit = Desc("Lit", kLayerOutput | kLayerTransparent);
    lit.blendKey = Atlas::MakeFourCC("scrn");
    ASSERT_EQ(AddLayer(s, &lit, nullptr), 0);
    // Needs the id that AddLayer wrote into lit. The transparency layer takes index 2 and pushes
    // the mask to 3, positions the tests rely on.
    ASSERT_TRUE(AddTrans(s, lit.id));
    TWLayerInfo mask = Desc("Mask", kLayerOutput | kLayerGroupMask);
    ASSERT_EQ(AddLayer(s, &mask, nullptr), 0);
    ASSERT_TRUE(InitPixDef(s));
  }
  // Every output layer of the frame, in two bands of 24 rows.
  void WriteBands() {
    std::vector<std::uint8_t> frame = Frame();
    LayerSet& set = m.states[0].sets[0];
    for (int top = 0; top < 48; top += 24) {
      for (LayerRecord& layer : set.layers) {
        if (!IsOutputLayer(layer)) continue;
        // Each layer gets its own copy, because Write1Layer receives writable rows and the next
        // layer must start from the frame as drawn. Offsets are in bytes: the second band starts
        // at 24 * 64 * 4 = 6144.
        std::vector<std::uint8_t> copy(frame.begin() + top * 64 * 4, frame.begin() + (top + 24) * 64 * 4);
        std::uint8_t* rows[24];
        for (int y = 0; y < 24; ++y) rows[y] = copy.data() + y * 64 * 4;
        // Points into set.layers, so no layer may be added to the set while the mask is in use.
        if (layer.info.flags & kLayerGroupMask) m.currentMask = &layer;
        ASSERT_TRUE(Write1Layer(m, set, layer, LayerBandPixels{rows, top, 0, top + 24, 64, true}));
      }
    }
  }
  void SetPsd() {
    UFGetPathFile(psd_.c_str(), &m.psdFile);
    ASSERT_NE(m.psdFile, nullptr);
  }
  std::string Summary(const std::string& points = "") {
    return PsdSummary(psd_, points);
  }
  CLayersManager m;
  std::string psd_;
};

TEST_F(LayerPsdTest, OneRecordWritesTheSetAsAGroup) {
  Start();
  MakeSets();
  ASSERT_TRUE(InitTempFile(m));
  WriteBands();
  // A colour layer adds four pieces a band, the mask one.
  EXPECT_EQ(m.states[0].sets[0].layers[0].chunks.Count(), 8u);
  EXPECT_EQ(m.states[0].sets[0].layers[3].chunks.Count(), 2u);
  SetPsd();
  ASSERT_TRUE(WriteLayersPSD(m));
  // A finished PSD takes the temp file with it; a record that ends without one leaves it, as the
  // glow test needs.
  EXPECT_FALSE(Exists(Home() + "Layers.temp"));
  // Column 16, row 16 lies inside the red quad; column 40, row 4 lies outside it.
  const std::string summary = Summary("16,16 40,4");
  EXPECT_NE(summary.find("canvas 64 48"), std::string::npos) << summary;
  EXPECT_NE(summary.find("group Objects pass_through"), std::string::npos) << summary;
  // The stack lists the set's layers top down: the last one first.
  const auto lit = summary.find("  layer Lit screen"), colour = summary.find("  layer Colour normal");
  EXPECT_NE(lit, std::string::npos) << summary;
  EXPECT_LT(lit, colour) << summary;
  EXPECT_NE(summary.find("pixel Colour 16 16 (255, 0, 0, 255)"), std::string::npos) << summary;
  EXPECT_NE(summary.find("pixel Colour 40 4 (0, 0, 0, 0)"), std::string::npos) << summary;
  // The five-channel layer's user mask is its alpha.
  EXPECT_NE(summary.find("pixel Lit 16 16 (255, 0, 0, 255) mask 255"), std::string::npos) << summary;
  // Outside the quad the layer's own transparency still reads 255 and the mask hides the pixel,
  // whereas Colour reads 0 there.
  EXPECT_NE(summary.find("pixel Lit 40 4 (0, 0, 0, 255) mask 0"), std::string::npos) << summary;
  int status = 0;
  // A second reader, independent of the summary script, has to accept the file as well.
  const std::string identify = Shell("identify " + psd_, &status);
  EXPECT_EQ(status, 0) << identify;
  EXPECT_NE(identify.find("64x48"), std::string::npos) << identify;
}

TEST_F(LayerPsdTest, GlowRecordAppendsToTheEarlierRecordsFile) {
  Start();
  MakeSets();
  ASSERT_TRUE(InitTempFile(m));
  WriteBands();
  DestroyLayersManager(m);  // no PSD at the end of that record: the file stays
  ASSERT_TRUE(Exists(Home() + "Layers.temp"));

  // MakeSets is not called again: the Objects group in the final PSD has to come out of the temp
  // file.
  Start();
  ASSERT_TRUE(OpenTempFile(m));
  std::vector<std::uint8_t> line(64 * 4);
  // Alpha 10 and green 200; the green reaches the PSD, the alpha does not.
  for (int x = 0; x < 64; ++x) line[x * 4] = 10, line[x * 4 + 2] = 200;
  // The horizontal extent comes before the vertical one, 64 then 48, where Start's frame has 48
  // then 64.
  const std::int32_t piece[4] = {0, 0, 64, 48};
  for (int y = 0; y < 48; ++y) ASSERT_TRUE(AddGlowLine(m, line.data(), piece, y));
  SetPsd();
  ASSERT_TRUE(WriteLayersPSD(m));
  EXPECT_FALSE(Exists(Home() + "Layers.temp"));
  const std::string summary = Summary("16,16");
  EXPECT_NE(summary.find("group Objects"), std::string::npos) << summary;
  EXPECT_NE(summary.find("group Glows"), std::string::npos) << summary;
  // A glow layer is RGB over a constant transparency of 255.
  EXPECT_NE(summary.find("pixel Layer 1 16 16 (0, 200, 0, 255)"), std::string::npos) << summary;
  EXPECT_NE(summary.find("pixel Colour 16 16 (255, 0, 0, 255)"), std::string::npos) << summary;
}

TEST_F(LayerPsdTest, AnotherJobsTempFileIsNotAppendedTo) {
  WriteBytes(Home() + "Layers.temp", {'S', 'E', 'L', 'F', 0, 0, 0, 4, 0, 0, 0, 0});
  Start();
  EXPECT_FALSE(OpenTempFile(m));
  EXPECT_EQ(m.tempFile, nullptr);
  // Still 12 bytes: the refusal neither appended to the file nor emptied it.
  EXPECT_EQ(ReadBytes(Home() + "Layers.temp").size(), 12u);
}

TEST_F(LayerPsdTest, DamagedTempFilesFailTheScan) {
  Start();
  MakeSets();
  ASSERT_TRUE(InitTempFile(m));
  WriteBands();
  DestroyLayersManager(m);
  const std::vector<std::uint8_t> good = ReadBytes(Home() + "Layers.temp");
  // The 'SELF' record's length tells where the 'IMAG' records begin.
  const std::size_t first = 8 + ((std::size_t(good[4]) << 24) | (good[5] << 16) | (good[6] << 8) | good[7]);
  auto patch32 = [](std::vector<std::uint8_t> b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (24 - 8 * i));
    return b;
  };
  // The length of 280 covers four rectangle numbers, the kind and the transparency, 24 bytes, plus
  // 256 bytes of pixels.
  std::vector<std::uint8_t> glowLine = ByteWriter()
                                          .Text("IMAG").BE32(24 + 64 * 4).BE32(0).BE32(0).BE32(64).BE32(1)
                                          .Text("GLOW").BE32(255).Zeros(64 * 4).Bytes();
  std::vector<std::uint8_t> withGlow = good;
  withGlow.insert(withGlow.end(), glowLine.begin(), glowLine.end());
  // Offsets count from a record's tag: +4 is the length, +16 the rectangle's third number, +24 the
  // kind or layer id, +32 the data. So 65 puts a line one column past the frame, and layer 9 is
  // asked of a set that has four.
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool ok;
  } cases[] = {
      {"whole", good, true},
      {"with a glow line", withGlow, true},
      {"cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 3), false},
      {"length below 24", patch32(good, first + 4, 8), false},
      {"length 0", patch32(good, first + 4, 0), false},
      {"line length not its rectangle's", patch32(withGlow, good.size() + 4, 24 + 64 * 4 - 4), false},
      {"line outside the frame", patch32(withGlow, good.size() + 16, 65), false},
      {"unknown layer", patch32(good, first + 24, (1 << 16) | 9), false},
      {"row counts that do not add up", patch32(good, first + 32, 0x00FF00FF), false},
  };
  for (const auto& c : cases) {
    WriteBytes(Scratch() + "damaged.temp", c.bytes);
    Start();
    UFGetPathFile((Scratch() + "damaged.temp").c_str(), &m.tempFile);
    ASSERT_TRUE(OpenInFile(m.tempFile));
    m.tempMode = 1;
    // The sets are read first, because the pieces refer to layers by id; a failure there skips the
    // scan.
    const bool ok = ReadLayerSets(m, m.tempFile) && ScanImageVecs(m);
    EXPECT_EQ(ok, c.ok) << c.what;
    // Cleared after each case, so an abort raised by one refused file cannot fail the next.
    UESetAborted(false);
    DestroyLayersManager(m);
  }
}

TEST_F(LayerPsdTest, MissingBandsMakeNoPsd) {
  WriteBytes(psd_, {1, 2, 3});
  Start();
  MakeSets();
  ASSERT_TRUE(InitTempFile(m));
  WriteBands();
  // The second band of the colour layer's planes is lost.
  TVector<CChunkImage>& chunks = m.states[0].sets[0].layers[0].chunks;
  TVector<CChunkImage> first;
  first.SetCapacity(4);
  // WriteBands goes band by band, so the first four of the eight pieces are rows 0 to 23.
  for (std::uint32_t i = 0; i < 4; ++i) first.Append(chunks[i]);
  chunks = std::move(first);
  SetPsd();
  EXPECT_FALSE(WriteLayersPSD(m));
  EXPECT_EQ(ErrorId(), "LAYR 30");
  EXPECT_EQ(ReadBytes(psd_), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(LayerPsdTest, FailedPsdLeavesTheEarlierFile) {
  WriteBytes(psd_, {1, 2, 3});
  Start();
  MakeSets();
  ASSERT_TRUE(InitTempFile(m));
  WriteBands();
  SetPsd();
  // Raised after all pieces are stored, so the data is complete and the earlier error alone has to
  // stop the PSD.
  UEMemoryError(Atlas::MakeFourCC("LAYR"), 1, 100, nullptr);  // a shortage in the band output
  EXPECT_FALSE(WriteLayersPSD(m));
  EXPECT_EQ(ReadBytes(psd_), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(LayerPsdTest, EdgeFilterAndUnpremultiply) {
  LayerRecord mask{};
  CChunkImage piece{0, 0, 1, 2, 2, 1, 0, 0, 0, 0};
  mask.chunks.Append(piece);
  m.currentMask = &mask;
  std::uint8_t row[8] = {0, 1, 2, 3, 200, 1, 2, 3};
  std::uint8_t* rows[1] = {row};
  const std::uint8_t maskRow[8] = {128, 0, 0, 0, 128, 0, 0, 0};
  const std::uint8_t* maskRows[1] = {maskRow};
  // The filter works on the mask values saved here, so this comes before DoEdgeFilter. Under 128,
  // alpha 0 is lifted to 1 and 200 reaches the limit of 255.
  ASSERT_TRUE(SaveEdgeMask(m, const_cast<std::uint8_t* const*>(maskRows), 2, 1));
  DoEdgeFilter(m, rows);
  EXPECT_EQ(row[0], 1);
  EXPECT_EQ(row[4], 255);
  std::uint8_t p[4] = {128, 64, 32, 0};
  UnpremultiplyPixel(p);
  // The numbers fit a scale by the largest colour, 64: alpha becomes 128 * 64 / 255 = 32, and the
  // colours 64 and 32 become 255 and 127.
  EXPECT_EQ(std::vector<std::uint8_t>(p, p + 4), (std::vector<std::uint8_t>{32, 255, 127, 0}));
  // The mask is a local of this test, so the pointer must be gone before TearDown destroys the
  // manager.
  m.currentMask = nullptr;
  m.edgeMask.SetCapacity(0);
}

}  // namespace
