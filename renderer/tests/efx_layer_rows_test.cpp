// EFX files carry the shading stage's rows: the frame's EFX buffers, filled
// by hand as a shading pass would, written band by band through the slab
// output and read back by a reader of the file layout written here.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/byte_order.h"
#include "efx_reader.h"
#include "output_fixture.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/EFXChannels.h"
#include "renderer/Source/FrameBuffers.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"

namespace {

class EfxLayerRowsTest : public FrameOutputTest {
 protected:
  void SetUp() override {
    FrameOutputTest::SetUp();
    gJob.frameCount = 1;
    gRenderScene.camera.duration = 1.0 / 25;
    gRenderScene.camera.projection.aspect = 1;
    gEfxBuffers = EfxBuffers{};
  }
  void TearDown() override {
    ReleaseFrameRows(ctx);
    ClearEfxRows();
    FrameOutputTest::TearDown();
  }

  // The frame: its EFX type, size, subpixels per pixel edge (antialiased
  // when above 1), and the published set of each slot before allocation.
  void Efx(std::int32_t type, std::int32_t W, std::int32_t H, std::int32_t N = 1, bool colours = false,
           std::array<std::int32_t, 3> indexes = {0, 1, 2}) {
    SetFrame(W, H, 32);
    RenderScene& s = gRenderScene;
    s.options.effectOutputFrame = true;
    s.EfxOutput = true;
    s.EfxKind = static_cast<std::uint32_t>(type);
    // The colour option is the job's overlay flag; the buffers see it as
    // the absence of the kind's alternate option.
    s.efxOption = false;
    gJob.effect.formatCode = static_cast<std::uint32_t>(type);
    gJob.effect.overlay = colours;
    s.SubsampleCount = N;
    s.antialiasing = N > 1;
    if (N > 1) s.frameWindow = {-(N + N * (H / 2)), -(N + N * (W / 2)), N + N * (H - H / 2), N + N * (W - W / 2)};
    else s.frameWindow = {-(H / 2), -(W / 2), H - H / 2, W - W / 2};
    for (int k = 0; k < 3; ++k) gEfxBuffers.slot[k].index = indexes[std::size_t(k)];
    AllocateBuffers(ctx);
    ASSERT_FALSE(UEAborted()) << ErrorId();
    ASSERT_GE(ctx.SlabRowCount / std::uint32_t(N), std::uint32_t(H + (N > 1 ? 2 : 0)));
    // One slab from the window's top, its pixel rows the whole frame.
    SetLRect(&ctx.PixelRect, 0, 0, W, H);
    SetLRect(&ctx.vars.slabRect, s.frameWindow.firstColumn, s.frameWindow.firstRow, s.frameWindow.endColumn,
             s.frameWindow.endRow);
    // Cleared as every slab clears them before its shading.
    const std::size_t pixelWidth = std::size_t(s.frameWindow.endColumn - s.frameWindow.firstColumn) / std::size_t(N);
    for (std::uint32_t i = 0; i < ctx.DeepScanCount; ++i)
      for (std::uint32_t r = 0; r < ctx.SlabRowCount / std::uint32_t(N); ++r)
        std::memset(ctx.DeepScanLists[i].rows[r], 0, 4 * pixelWidth);
    picture = Picture(W, H);
  }

  // Scan-list cells, in the tables' own rows and columns (border included).
  static void Cell(DeepScanList* list, std::int32_t row, std::int32_t column, std::uint32_t word) {
    ASSERT_NE(list, nullptr);
    std::memcpy(list->rows[row] + 4 * column, &word, 4);
  }
  static void Value(std::int32_t row, std::int32_t column, float v) {
    Cell(gEfxBuffers.mask, row, column, std::bit_cast<std::uint32_t>(v));
  }
  static void Layer(int slot, std::int32_t row, std::int32_t column, std::uint32_t word, float p, float q) {
    const EfxChannelSlot& s = gEfxBuffers.slot[slot];
    Cell(s.scanA, row, column, word);
    Cell(s.scanB, row, column, std::bit_cast<std::uint32_t>(p));
    Cell(s.scanC, row, column, std::bit_cast<std::uint32_t>(q));
  }

  // Writes the picture as the render loop does: the slab's pixel rows in
  // bands of `bandRows`, then reads the file back.
  EfxReader Write(std::int32_t bandRows = 0) {
    const std::string path = Scratch() + "layers.efx";
    UFFileRec* file = Open(path);
    const std::int32_t H = picture.height, step = bandRows > 0 ? bandRows : H;
    for (std::int32_t y = 0; y < H; ++y) std::memcpy(ctx.ColorRows[y], &picture.At(0, y), 4 * std::size_t(picture.width));
    for (std::int32_t top = 0; top < H; top += step) {
      LRect band;
      SetLRect(&band, 0, top, picture.width, std::min(top + step, H));
      WriteSlabImage(file, ctx, top, &band, true, false);
      // The rows are the band's only.
      EXPECT_EQ(gEfxLayerRows.value, nullptr);
      EXPECT_EQ(gEfxLayerRows.coverage[0], nullptr);
    }
    EXPECT_TRUE(Close(file)) << ErrorId();
    EfxReader reader(ReadBytes(path));
    EXPECT_TRUE(reader.Read());
    return reader;
  }

  ShadeContext ctx{};
  Picture picture;
};

TEST_F(EfxLayerRowsTest, TheValueRowRaisesTheAlphaChannel) {
  Efx(0, 4, 2);
  picture.At(0, 0) = PixelWord(0, 0, 0, 0);
  picture.At(1, 0) = PixelWord(200, 9, 9, 9);
  picture.At(2, 1) = PixelWord(90, 1, 2, 3);
  Value(0, 0, 0.6f);
  Value(0, 1, 0.6f);
  Value(1, 3, 2.5f);
  const EfxReader r = Write();
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.rows[0].bytes.at(1), (std::vector<std::uint8_t>{153, 200, 0, 0}));
  EXPECT_EQ(r.rows[1].bytes.at(1), (std::vector<std::uint8_t>{0, 0, 90, 255}));
}

TEST_F(EfxLayerRowsTest, ObjectLayersAreTheSlotsOfTheirPublishedSets) {
  // Slot 0 is published as set 1 and slot 1 as set 0: layer 1 is slot 1.
  Efx(4, 4, 1, 1, false, {1, 0, 2});
  ASSERT_EQ(gEfxBuffers.slot[1].index, 0);
  ASSERT_EQ(gEfxBuffers.slot[0].index, 1);
  Layer(1, 0, 0, 128, 0.25f, 0.5f);
  Layer(0, 0, 0, 64, 1.5f, 2.5f);
  Layer(0, 0, 2, 0xFFFFFF00u, 7, 8);  // a coverage of 0 in the low byte: no layer
  const EfxReader r = Write();
  ASSERT_EQ(r.rows.size(), 1u);
  const EfxRow& row = r.rows[0];
  EXPECT_EQ(row.bytes.at(4)[0], 128);
  EXPECT_EQ(row.bytes.at(7)[0], 64);
  EXPECT_FLOAT_EQ(row.values.at(6)[0], 0.25f);
  EXPECT_FLOAT_EQ(row.values.at(5)[0], 0.5f);
  EXPECT_FLOAT_EQ(row.values.at(9)[0], 1.5f);
  EXPECT_FLOAT_EQ(row.values.at(8)[0], 2.5f);
  EXPECT_EQ(row.bytes.at(7)[2], 0);
  EXPECT_FLOAT_EQ(row.values.at(9)[2], 0);
}

TEST_F(EfxLayerRowsTest, ASlotOfNoSetHasNoLayer) {
  Efx(4, 2, 1);
  Layer(0, 0, 0, 100, 1, 2);
  Layer(1, 0, 0, 50, 3, 4);
  gEfxBuffers.slot[1].index = -1;
  const EfxReader r = Write();
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0].bytes.at(4)[0], 100);
  EXPECT_EQ(r.rows[0].bytes.at(7)[0], 0);
  EXPECT_FLOAT_EQ(r.rows[0].values.at(9)[0], 0);
}

TEST_F(EfxLayerRowsTest, WithTheColourOptionTheLayerIsTheSlotsColour) {
  Efx(6, 2, 1, 1, true);
  picture.At(0, 0) = PixelWord(255, 10, 20, 30);
  // The slot's pixel word: alpha 255, red 200, green 100, blue 50.
  Layer(0, 0, 0, PixelWord(255, 200, 100, 50), 4, 5);
  const EfxReader r = Write();
  ASSERT_EQ(r.rows.size(), 1u);
  const EfxRow& row = r.rows[0];
  // Read back as red, green, blue: the file's triple is (B, G, R) of the slot.
  EXPECT_EQ(row.triples.at(4)[0], (std::array<std::uint8_t, 3>{200, 100, 50}));
  EXPECT_EQ(row.triples.at(4)[1], (std::array<std::uint8_t, 3>{0, 0, 0}));
  EXPECT_FLOAT_EQ(row.values.at(6)[0], 4);
  EXPECT_FLOAT_EQ(row.values.at(5)[0], 5);
}

TEST_F(EfxLayerRowsTest, WithAntialiasingTheTablesHaveABorder) {
  Efx(0, 4, 3, 2);
  Value(1, 1, 1.0f);  // band row 0, column 0
  Value(3, 4, 1.0f);  // band row 2, column 3
  Value(0, 0, 1.0f);  // the border: never read
  Value(4, 5, 1.0f);
  const EfxReader r = Write();
  ASSERT_EQ(r.rows.size(), 3u);
  EXPECT_EQ(r.rows[0].bytes.at(1), (std::vector<std::uint8_t>{255, 0, 0, 0}));
  EXPECT_EQ(r.rows[1].bytes.at(1), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(r.rows[2].bytes.at(1), (std::vector<std::uint8_t>{0, 0, 0, 255}));
}

TEST_F(EfxLayerRowsTest, EveryBandReadsItsOwnRows) {
  Efx(0, 2, 8, 2);
  // Rows of band b (two rows each) hold 0.1 * (b + 1).
  for (std::int32_t y = 0; y < 8; ++y) Value(y + 1, 1, 0.1f * float(y / 2 + 1));
  const EfxReader r = Write(2);
  ASSERT_EQ(r.rows.size(), 8u);
  for (std::int32_t y = 0; y < 8; ++y) {
    const double want = std::floor(std::min(0.1f * float(y / 2 + 1), 1.0f) * 255.9);
    EXPECT_EQ(int(r.rows[std::size_t(y)].bytes.at(1)[0]), int(want)) << y;
  }
}

TEST_F(EfxLayerRowsTest, APositionThatIsNotANumberIsWrittenAsZero) {
  Efx(3, 4, 1);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  Layer(0, 0, 0, 255, 1, 2);
  Layer(0, 0, 1, 255, nan, 3);
  Layer(0, 0, 2, 255, 4, -inf);
  Layer(0, 0, 3, 255, 5, 6);
  const EfxReader r = Write();
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0].values.at(6), (std::vector<float>{1, 0, 4, 5}));
  EXPECT_EQ(r.rows[0].values.at(5), (std::vector<float>{2, 3, 0, 6}));
}

TEST_F(EfxLayerRowsTest, ABandTallerThanTheSlabIsARenderLoopError) {
  Efx(0, 2, 4);
  UFFileRec* file = Open(Scratch() + "tall.efx");
  LRect band;
  SetLRect(&band, 0, 0, 2, 4);
  const std::int32_t rows = static_cast<std::int32_t>(ctx.SlabRowCount);
  WriteSlabImage(file, ctx, rows - 1, &band, true, false);
  EXPECT_TRUE(UEAborted());
  EXPECT_EQ(Error().tag, kRenderLoopTag);
  EXPECT_EQ(Error().code, 9);
  EXPECT_EQ(gEfxLayerRows.value, nullptr);
  CloseOutput(file);
  UFReleaseFile(file);
}

}  // namespace
