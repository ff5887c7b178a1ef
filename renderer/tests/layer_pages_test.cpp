/*
 * Checks how layer records are laid out in pages, stored pass by pass and read back as blocks or
 * image rows. The fixture builds its own manager with one set of two layers, A and B, whose
 * default bytes begin with their letter, so a position nobody shaded is easy to recognise. Each
 * storage test first calls SetSlabR to lay the page grid over a window. Samples then go in through
 * ProcessPixel, or blocks through ReadWritePixs, and come out through ReadWritePixs or
 * UnpackLayerPages.
 */
#include <gtest/gtest.h>

#include <omp.h>

#include <cstring>
#include <vector>

#include "cache_fixture.h"
#include "renderer/Source/Layers/LayerBands.h"
#include "renderer/Source/Layers/LayerPages.h"

namespace {

TEST(LayerPageShapeTest, PagesHoldWholeRowsOfRecords) {
  // A page holds 65536 bytes. The rows are the whole square root of the records that fit, and the
  // columns are that count divided by the rows. For 3-byte records 21845 fit: 147 rows, and 21845
  // / 147 gives 148 columns. A record one byte larger than the page has no shape, which is
  // reported as zeros.
  const struct {
    std::int32_t size, rows, columns;
  } cases[] = {{4, 128, 128}, {3, 147, 148}, {7, 96, 97}, {65536, 1, 1}, {65537, 0, 0}};
  for (const auto& c : cases) {
    std::int32_t r, col;
    LayerPageShape(c.size, &r, &col);
    EXPECT_EQ(r, c.rows) << c.size;
    EXPECT_EQ(col, c.columns) << c.size;
  }
}

class LayerPagesTest : public CacheTest {
 protected:
  void SetUp() override {
    CacheTest::SetUp();
    StartJob();
    ASSERT_TRUE(InitLayersManager(m, 1));
    LayerPixelState& s = m.states[0];
    AddSet(s, nullptr);
    // The literals are split because a hex escape takes every hex digit after it: "\x01A" would be
    // a single character.
    for (const char* name : {"\x01" "A", "\x01" "B"}) {
      TWLayerInfo info;
      std::memset(&info, 0, sizeof info);
      LayerInfoInit(&info);
      info.standardKind = -1;
      info.defaultData[0] = name[1];
      std::memcpy(info.name, name, 2);
      ASSERT_EQ(AddLayer(s, &info, nullptr), 0);
    }
    // The pixel is prepared after both layers are in, since it is built from the set's layers.
    ASSERT_TRUE(InitPixDef(s));
  }
  void TearDown() override {
    DestroyLayersManager(m);
    EndJob();
    CacheTest::TearDown();
  }
  // Shades layer A at (x, y) with the colour on the manager's pass.
  void Shade(std::int32_t x, std::int32_t y, float r, float g, float b) {
    LayerPixelState& s = m.states[0];
    // Clears what the previous sample left in the state, so that only the data set here is stored.
    ResetPixel(s);
    // Alpha comes first, so opaque red reads back as the bytes 255, 255, 0, 0.
    const float v[4] = {1, r, g, b};
    SetLayerData(s, (1 << 16) | 1, v);
    TouchSet(s, 0);
    LayerSample sample{};
    sample.x = x, sample.y = y;
    ProcessPixel(m, s, sample);
  }
  std::vector<std::uint8_t> Read(std::int32_t x, std::int32_t y, std::vector<std::int32_t> ids) {
    // Ordered top, left, bottom, right, which makes this a single position. The result has four
    // bytes per layer in the order of the ids.
    const std::int32_t rect[4] = {y, x, y + 1, x + 1};
    std::vector<std::uint8_t> out(4 * ids.size());
    EXPECT_EQ(ReadWritePixs(m, 0, rect, std::int32_t(ids.size()), ids.data(), out.data()), 0);
    return out;
  }
  CLayersManager m;
};

TEST_F(LayerPagesTest, BandGridAndItsDefaults) {
  const std::int32_t window[4] = {10, 20, 310, 1020};  // 1000 x 300 positions
  ASSERT_TRUE(SetSlabR(m, window));
  // Two 4-byte layers: 8 bytes a record, 90 rows of 91 positions a page.
  EXPECT_EQ(m.rowsPerPage, 90);
  EXPECT_EQ(m.positionsPerRow, 91);
  // 1000 / 91 and 300 / 90 are rounded up, to 11 and 4, so the last pages are only partly used.
  EXPECT_EQ(m.pagesAcross, 11);
  EXPECT_EQ(m.pagesDown, 4);
  // The window's last position: its right and bottom edges are exclusive.
  EXPECT_EQ(Read(1019, 309, {(1 << 16) | 1, (1 << 16) | 2}), (std::vector<std::uint8_t>{'A', 0, 0, 0, 'B', 0, 0, 0}));
  // One row beyond the window refuses the whole read.
  const std::int32_t outside[4] = {10, 20, 311, 1020};
  std::vector<std::uint8_t> out(8 * 1000 * 301);
  const std::int32_t ids[1] = {(1 << 16) | 1};
  EXPECT_EQ(ReadWritePixs(m, 0, outside, 1, ids, out.data()), -1);
  // The set has two layers, so layer 3 is unknown.
  const std::int32_t bad[1] = {(1 << 16) | 3};
  EXPECT_EQ(ReadWritePixs(m, 0, window, 1, bad, out.data()), -1);
}

TEST_F(LayerPagesTest, FourByteRecordsMakeEightByThreePages) {
  LayerPixelState& s = m.states[0];
  // Setting the record size directly gives pages of 128 x 128: 1000 / 128 rounds up to 8 and 300 /
  // 128 to 3.
  s.recordSize = 4;
  const std::int32_t window[4] = {0, 0, 300, 1000};
  ASSERT_TRUE(SetSlabR(m, window));
  EXPECT_EQ(m.pagesAcross, 8);
  EXPECT_EQ(m.pagesDown, 3);
  // A record that fits no page must fail with an error rather than lead to a division by zero
  // rows.
  s.recordSize = 65537;
  EXPECT_FALSE(SetSlabR(m, window));
  EXPECT_EQ(ErrorId(), "LAYR 1");
}

TEST_F(LayerPagesTest, PassesStoreThenCombine) {
  const std::int32_t window[4] = {0, 0, 4, 4};
  ASSERT_TRUE(SetSlabR(m, window));
  m.passNumber = 1;
  Shade(1, 2, 1.0f, 0.0f, 0.0f);
  EXPECT_EQ(Read(1, 2, {(1 << 16) | 1}), (std::vector<std::uint8_t>{255, 255, 0, 0}));
  // An opaque stored colour stays on later passes; other positions keep their defaults.
  m.passNumber = 2;
  Shade(1, 2, 0.0f, 1.0f, 0.0f);
  EXPECT_EQ(Read(1, 2, {(1 << 16) | 1}), (std::vector<std::uint8_t>{255, 255, 0, 0}));
  EXPECT_EQ(Read(2, 2, {(1 << 16) | 1}), (std::vector<std::uint8_t>{'A', 0, 0, 0}));
  // The same sample copied to another position, over its default alpha 65 ('A'):
  // green = 255 x w / (65 + w) with w = 255 x (255 - 65).
  CopyPixel(m, m.states[0], 3, 3);
  // Here w is 48450, and 255 x 48450 / 48515 is 254.66, cut to 254.
  EXPECT_EQ(Read(3, 3, {(1 << 16) | 1}), (std::vector<std::uint8_t>{255, 0, 254, 0}));
}

TEST_F(LayerPagesTest, BlockWritesAndReadsInListOrder) {
  const std::int32_t window[4] = {0, 0, 2, 2};
  ASSERT_TRUE(SetSlabR(m, window));
  const std::int32_t rect[4] = {0, 0, 1, 2};
  // Each position in the buffer holds layer B's four bytes and then layer A's.
  const std::int32_t ids[2] = {(1 << 16) | 2, (1 << 16) | 1};  // reversed: two parts
  std::vector<std::uint8_t> in = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  ASSERT_EQ(ReadWritePixs(m, 1, rect, 2, ids, in.data()), 0);
  // Position (1, 0) is the second one, bytes 9 to 16: B took 9 to 12 and A took 13 to 16. Reading
  // A first therefore returns 13 to 16 before 9 to 12.
  EXPECT_EQ(Read(1, 0, {(1 << 16) | 1, (1 << 16) | 2}), (std::vector<std::uint8_t>{13, 14, 15, 16, 9, 10, 11, 12}));
  EXPECT_EQ(Read(1, 1, {(1 << 16) | 1}), (std::vector<std::uint8_t>{'A', 0, 0, 0}));
}

TEST_F(LayerPagesTest, ThreadsStoreTheSameRecordsAsOne) {
  // Eight thread states shade the rows of a band that spans several pages;
  // the stored records are those one thread stores.
  const std::int32_t window[4] = {0, 0, 180, 300};
  auto shadeAll = [&](int threads) {
    ASSERT_TRUE(SetSlabR(m, window));
    m.passNumber = 1;
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
    for (int y = 0; y < 180; ++y) {
      // Each thread works in its own pixel state; the manager and its pages are what they share.
      LayerPixelState& s = m.states[std::uint32_t(omp_get_thread_num())];
      for (int x = 0; x < 300; x += 3) {
        ResetPixel(s);
        const float v[4] = {1, float(x % 256) / 255.0f, float(y % 256) / 255.0f, 0.5f};
        SetLayerData(s, (1 << 16) | 1, v);
        TouchSet(s, 0);
        LayerSample sample{};
        sample.x = x, sample.y = y;
        ProcessPixel(m, s, sample);
      }
    }
  };
  auto readAll = [&] {
    std::vector<std::uint8_t> out(180 * 300 * 4);
    const std::int32_t ids[1] = {(1 << 16) | 1};
    EXPECT_EQ(ReadWritePixs(m, 0, window, 1, ids, out.data()), 0);
    return out;
  };
  shadeAll(1);
  const std::vector<std::uint8_t> one = readAll();
  // Seven states are added as copies of state 0, giving one for each thread number from 0 to 7.
  for (int t = 1; t < 8; ++t) {
    ASSERT_NE(m.states.AppendNew(), nullptr);
    ASSERT_TRUE(CopyPixelState(m.states[m.states.Count() - 1], m.states[0]));
  }
  shadeAll(8);
  EXPECT_EQ(readAll(), one);
  // The last shaded position must hold its red byte, 41, which rules out two runs that agree only
  // because both stored nothing.
  EXPECT_EQ(one[(179 * 300 + 297) * 4 + 1], 297 % 256);
}

TEST_F(LayerPagesTest, PagesUnpackIntoSampleRows) {
  const std::int32_t window[4] = {0, 0, 2, 200};  // three pages across, one down
  ASSERT_TRUE(SetSlabR(m, window));
  m.passNumber = 1;
  Shade(5, 1, 0.0f, 0.0f, 1.0f);  // its page is now resident, the others lie in the page file
  // The filler 0xEE makes samples that unpacking never wrote stand out.
  std::vector<std::uint8_t> colour(2 * 200 * 4, 0xEE), trans(2 * 200 * 4, 0xEE);
  // A row is 200 samples of four bytes, hence the step of 800.
  std::uint8_t* colourRows[2] = {colour.data(), colour.data() + 800};
  std::uint8_t* transRows[2] = {trans.data(), trans.data() + 800};
  ASSERT_TRUE(UnpackLayerPages(m, m.states[0].sets[0].layers[0], colourRows, transRows));
  auto at = [](std::vector<std::uint8_t>& v, int x, int y) { return std::vector<std::uint8_t>(&v[(y * 200 + x) * 4], &v[(y * 200 + x) * 4 + 4]); };
  EXPECT_EQ(at(colour, 5, 1), (std::vector<std::uint8_t>{255, 0, 0, 255}));
  // With no separate transparency layer, the transparency rows receive the sample's alpha in the
  // first byte and zeros after it.
  EXPECT_EQ(at(trans, 5, 1), (std::vector<std::uint8_t>{255, 0, 0, 0}));
  EXPECT_EQ(at(colour, 0, 0), (std::vector<std::uint8_t>{'A', 0, 0, 0}));
  EXPECT_EQ(at(colour, 199, 1), (std::vector<std::uint8_t>{'A', 0, 0, 0}));  // read from the page file
  EXPECT_EQ(at(colour, 150, 0), (std::vector<std::uint8_t>{'A', 0, 0, 0}));
  // Without a transparency buffer only the colour rows change.
  std::vector<std::uint8_t> alone(2 * 200 * 4, 0xEE);
  std::uint8_t* aloneRows[2] = {alone.data(), alone.data() + 800};
  // Passing the same rows twice stands for having no transparency buffer. Layer B was never given
  // data, so even the shaded position shows its default.
  ASSERT_TRUE(UnpackLayerPages(m, m.states[0].sets[0].layers[1], aloneRows, aloneRows));
  EXPECT_EQ(at(alone, 5, 1), (std::vector<std::uint8_t>{'B', 0, 0, 0}));
}

// The band output zeroes only what unpacking leaves: every kind said to fill
// its samples must set each one of the window, whatever the rows held.
TEST_F(LayerPagesTest, KindsSaidToFillTheWindowSetEverySample) {
  const std::int32_t window[4] = {0, 0, 3, 200};  // three pages across, one down
  ASSERT_TRUE(SetSlabR(m, window));
  LayerRecord& a = m.states[0].sets[0].layers[0];
  const std::int32_t savedType = a.info.type, savedTrans = a.transId;
  struct Case {
    std::int32_t type;
    bool transLayer;
  };
  // Types are tried with and without a transparency layer, because both decide which rows
  // unpacking fills.
  for (const Case c : {Case{2, false}, Case{3, false}, Case{kLayerBitMask, false}, Case{7, false}, Case{7, true},
                       Case{2, true}}) {
    a.info.type = c.type;
    // Layer B serves as the transparency layer, and 0 means there is none.
    a.transId = c.transLayer ? m.states[0].sets[0].layers[1].info.id : 0;
    std::vector<std::uint8_t> colour(3 * 800, 0xEE), trans(3 * 800, 0xEE);
    std::uint8_t* colourRows[3] = {colour.data(), colour.data() + 800, colour.data() + 1600};
    std::uint8_t* transRows[3] = {trans.data(), trans.data() + 800, trans.data() + 1600};
    ASSERT_TRUE(UnpackLayerPages(m, a, colourRows, transRows));
    // True if at least one sample still has all four filler bytes.
    auto untouched = [](const std::vector<std::uint8_t>& v) {
      for (std::size_t i = 0; i < v.size(); i += 4)
        if (v[i] == 0xEE && v[i + 1] == 0xEE && v[i + 2] == 0xEE && v[i + 3] == 0xEE) return true;
      return false;
    };
    const bool colourFilled = Write1PageFills(m, a, false), transFilled = Write1PageFills(m, a, true);
    // The comparison works both ways: a kind said to fill must leave no filler, and a kind said
    // not to fill must leave some. Claiming too much would leave stale samples in the band output.
    EXPECT_EQ(colourFilled, !untouched(colour)) << c.type << " " << c.transLayer;
    EXPECT_EQ(transFilled, !untouched(trans)) << c.type << " " << c.transLayer;
  }
  // The layer was changed in place, so its own type and link are put back before the manager is
  // destroyed.
  a.info.type = savedType, a.transId = savedTrans;
}

}  // namespace
