// The third pass: reductions, pixel filters and transparency on small bands
// at every samples-per-pixel factor.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "own_image_reader.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/FrameSetup.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/PixelFilters.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/ThirdPass.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer_fixture.h"

namespace {

using Pixel = std::uint32_t;

std::uint32_t P(std::uint8_t a, std::uint8_t r, std::uint8_t g, std::uint8_t b) { return PixelWord(a, r, g, b); }

// A band's sample rows as the shading pass leaves them: H + 2 pixel rows of
// W + 2 pixels at N samples per pixel edge.
struct BandRows {
  // W and H leave out the border of one pixel on each side. N = 4, W = 3, H = 2 gives 4 x 4 = 16
  // sample rows of 4 x 5 = 20 samples.
  std::int32_t N, W, H;
  std::vector<std::vector<Pixel>> colour, filter;
  // Pointers into the rows above, in the form ctx takes them. A move keeps them right, because
  // moved vectors hand over their storage; a copy would leave them aimed at the source's rows.
  std::vector<unsigned char*> colourRows, filterRows;
  ShadeContext ctx{};

  BandRows(std::int32_t n, std::int32_t w, std::int32_t h) : N(n), W(w), H(h) {
    const std::size_t rows = std::size_t(N) * (H + 2), width = std::size_t(N) * (W + 2);
    colour.assign(rows, std::vector<Pixel>(width, 0));
    filter.assign(rows, std::vector<Pixel>(width, 0));
    // Runs after both images have their full size, as resizing them later would invalidate the row
    // pointers.
    for (std::size_t i = 0; i < rows; ++i) {
      colourRows.push_back(reinterpret_cast<unsigned char*>(colour[i].data()));
      filterRows.push_back(reinterpret_cast<unsigned char*>(filter[i].data()));
    }
    SetLRect(&ctx.SubpixelRect, 0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(rows));
    SetLRect(&ctx.PixelRect, 0, 0, W, H);
    ctx.ColorRows = colourRows.data();
    ctx.TransmissionRows = filterRows.data();
    ctx.FacetRows = ctx.FrontFacetRows = colourRows.data();
    // Has to be set for the pass to work on the band; without facets it leaves the samples as they
    // are.
    ctx.HasFacets = true;
  }
  // Every sample of pixel (x, y) of the bordered band (x, y from -1 to W, H).
  void SetPixel(std::int32_t x, std::int32_t y, Pixel p, bool transparency = false) {
    // The + 1 skips the border. At N = 2, pixel (0, 0) covers sample rows and columns 2 and 3, and
    // pixel (-1, -1) covers 0 and 1.
    for (std::int32_t i = 0; i < N; ++i)
      for (std::int32_t j = 0; j < N; ++j)
        (transparency ? filter : colour)[std::size_t(N * (y + 1) + i)][std::size_t(N * (x + 1) + j)] = p;
  }
  // The pass reduces in place and packs its results from the first row and column, without a
  // border. Pixel (0, 0) therefore replaces a sample that belonged to the border before.
  Pixel Out(std::int32_t x, std::int32_t y) const { return colour[std::size_t(y)][std::size_t(x)]; }
  Pixel FilterOut(std::int32_t x, std::int32_t y) const { return filter[std::size_t(y)][std::size_t(x)]; }
};

class ThirdPassTest : public RendererTest {
 protected:
  // The scene and the seed are globals, so both are reset to keep one test's settings from
  // reaching the next.
  void SetUp() override {
    RendererTest::SetUp();
    gRenderScene = RenderScene{};
    gFrameSeed = 0;
  }
  // Sets the options the filters depend on. The threshold filter gets 10 to 60 with a range of 50,
  // the others the full 0 to 255. Gamma, device code and the transparency flags are left alone, so
  // a test may set them before or after this call.
  static void Frame(std::int32_t N, std::int32_t filter, bool dither = false) {
    RenderScene& s = gRenderScene;
    s.SubsampleCount = N;
    s.antialiasing = true;
    s.options.antialiasFilter = filter;
    s.options.levelLow = filter == 3 ? 10 : 0;
    s.options.levelHigh = filter == 3 ? 60 : 255;
    s.options.levelRange = s.options.levelHigh - s.options.levelLow;
    s.randomDither = dither;
    s.options.height = 480;
  }
};

constexpr std::int32_t kBox = 1, kSoft = 0, kThreshold = 3;

// Alpha is the sum over 4, rounded down, and colours are weighted by alpha. In the last case the
// alphas sum to 255 + 85 = 340, which gives 85, and red is (200 x 255 + 20 x 85) / 340 = 155. A
// sum of 3 gives alpha 0 and an entirely empty pixel.
TEST_F(ThirdPassTest, TwoByTwoReductions) {
  struct Case {
    const char* name;
    Pixel s[4];
    Pixel out;
  } cases[] = {
      {"one opaque colour", {P(255, 9, 200, 31), P(255, 9, 200, 31), P(255, 9, 200, 31), P(255, 9, 200, 31)},
       P(255, 9, 200, 31)},
      {"opaque colours average", {P(255, 0, 0, 0), P(255, 3, 0, 0), P(255, 0, 0, 0), P(255, 0, 0, 0)}, P(255, 0, 0, 0)},
      {"alphas summing to 1", {P(1, 255, 0, 0), 0, 0, 0}, 0},
      {"alphas summing to 3", {P(1, 255, 0, 0), P(1, 0, 255, 0), P(1, 0, 0, 255), 0}, 0},
      {"one opaque of four", {P(255, 200, 0, 0), 0, 0, 0}, P(63, 200, 0, 0)},
      {"colours weighted by alpha", {P(255, 200, 0, 0), P(85, 20, 0, 0), 0, 0}, P(85, 155, 0, 0)},
  };
  for (const Case& c : cases) {
    Pixel a[2] = {c.s[0], c.s[1]}, b[2] = {c.s[2], c.s[3]};
    // Starts as garbage, so an output that was never written can't pass for an empty pixel.
    Pixel out = 0xDEADBEEF;
    ReduceBy2Pixels(reinterpret_cast<unsigned char*>(a), reinterpret_cast<unsigned char*>(b),
                    reinterpret_cast<unsigned char*>(&out), 1);
    EXPECT_EQ(PixelBytes(out), PixelBytes(c.out)) << c.name;
  }
}

// Four quadrants of one colour each: the box filter gives every pixel its
// quadrant's colour exactly, whatever the factor; the soft and threshold
// filters do so away from the quadrant edges.
TEST_F(ThirdPassTest, QuadrantsComeOutWhereTheyWereAtEveryFactor) {
  const Pixel colours[4] = {P(255, 250, 10, 10), P(255, 10, 250, 10), P(255, 10, 10, 250), P(255, 120, 120, 120)};
  const std::int32_t W = 8, H = 6;
  for (std::int32_t N : {1, 2, 4, 8, 16, 32, 64}) {
    for (std::int32_t filter : {kBox, kSoft, kThreshold}) {
      for (bool dither : {false, true}) {
        SCOPED_TRACE(testing::Message() << "N " << N << " filter " << filter << " dither " << dither);
        Frame(N, filter, dither);
        // Frame switches antialiasing on whatever the factor; one sample per pixel needs it off.
        gRenderScene.antialiasing = N > 1;
        BandRows band(N, W, H);
        // The right half adds 1 and the lower half 2: pixel (5, 1) of the 8 x 6 band takes colour
        // 1, pixel (5, 4) colour 3. Border pixels get the colour of the quadrant they adjoin, so a
        // filter reaching over the band's edge still finds a uniform area.
        auto quadrant = [&](std::int32_t x, std::int32_t y) { return colours[(x >= W / 2) + 2 * (y >= H / 2)]; };
        for (std::int32_t y = -1; y <= H; ++y)
          for (std::int32_t x = -1; x <= W; ++x) band.SetPixel(x, y, quadrant(x, y));
        if (N == 1) {
          // Without antialiasing the samples are the pixels: the band has no border.
          band = BandRows(1, W - 2, H - 2);
          for (std::int32_t y = 0; y < H - 2; ++y)
            for (std::int32_t x = 0; x < W - 2; ++x) band.colour[std::size_t(y)][std::size_t(x)] = quadrant(x, y);
          // The constructor counts a border into the sample rectangle. Here both rectangles have
          // to be the 6 x 4 pixels just filled.
          SetLRect(&band.ctx.SubpixelRect, 0, 0, W - 2, H - 2);
          SetLRect(&band.ctx.PixelRect, 0, 0, W - 2, H - 2);
        }
        ThirdPass(&band.ctx, nullptr);
        const std::int32_t w = N == 1 ? W - 2 : W, h = N == 1 ? H - 2 : H;
        for (std::int32_t y = 0; y < h; ++y)
          for (std::int32_t x = 0; x < w; ++x) {
            // Columns 3 and 4 and rows 2 and 3 touch another quadrant. The wider filters mix in
            // samples from there, so those pixels are compared for the box filter and for
            // unfiltered samples alone.
            const bool edge = x == W / 2 - 1 || x == W / 2 || y == H / 2 - 1 || y == H / 2;
            if (filter == kBox || N == 1 || !edge) EXPECT_EQ(band.Out(x, y), quadrant(x, y)) << x << ", " << y;
          }
      }
    }
  }
}

TEST_F(ThirdPassTest, UniformColourThroughTheLinearLightFilters) {
  RenderScene& s = gRenderScene;
  s.options.deviceCode = 4;
  s.camera.outputGamma = 2.2f;
  for (std::int32_t filter : {kBox, kSoft, kThreshold}) {
    SCOPED_TRACE(filter);
    Frame(4, filter);
    // Frame doesn't touch the tables. Clearing them drops the pointer to the block released at the
    // end of the previous round, and the new ones are then built from the device code and gamma
    // set above.
    s.gamma = GammaTables{};
    SetupGammaTables();
    // Without this check the test could pass on the plain filters and never run the linear-light
    // ones.
    ASSERT_TRUE(s.gamma.outputOn);
    BandRows band(4, 3, 2);
    for (Pixel colour : {P(255, 128, 64, 200), P(255, 0, 255, 1)}) {
      // The pass overwrites its input, so the whole band, border included, is filled again for the
      // second colour.
      for (std::int32_t y = -1; y <= 2; ++y)
        for (std::int32_t x = -1; x <= 3; ++x) band.SetPixel(x, y, colour);
      ThirdPass(&band.ctx, nullptr);
      // Rounding through the tables and the dither moves a channel by one at most.
      const std::vector<std::uint8_t> want = PixelBytes(colour), got = PixelBytes(band.Out(1, 1));
      EXPECT_EQ(got[0], 255);
      for (int k = 1; k < 4; ++k) EXPECT_NEAR(got[k], want[k], 1) << k;
    }
    // Each round builds its own table, so its block is given back before the next round clears the
    // pointer.
    ReleaseMemoryBlock(const_cast<float*>(s.gamma.outputFloat));
  }
}

TEST_F(ThirdPassTest, ThresholdFilterKeepsFlatAreasSharpAndSoftensEdges) {
  // One pixel: a window of 4 x 4 half-resolution samples.
  const Pixel centre = P(255, 100, 100, 100);
  // Filters a single pixel from a window with one colour in its inner 2 x 2 samples and another in
  // the twelve around them. The random state has to come back unchanged, since these parameters
  // ask for no dither.
  auto run = [](const Pixel outer, const Pixel inner, bool fullRange) {
    std::vector<std::vector<Pixel>> rows(4, std::vector<Pixel>(6, 0));
    // The window sits in columns 1 to 4 of six; columns 0 and 5 stay empty.
    for (int r = 0; r < 4; ++r)
      for (int c = 1; c <= 4; ++c) rows[std::size_t(r)][std::size_t(c)] = (r == 1 || r == 2) && (c == 2 || c == 3) ? inner : outer;
    std::vector<unsigned char*> in;
    for (auto& r : rows) in.push_back(reinterpret_cast<unsigned char*>(r.data()));
    FilterParams p;
    p.low = 10;
    p.high = 60;
    p.range = 50;
    p.fullRange = fullRange;
    Pixel out = 0;
    std::uint32_t state = 1;
    FixXPixels(in.data(), reinterpret_cast<unsigned char*>(&out), 1, p, state);
    EXPECT_EQ(state, 1u) << "no draw without dither";
    return out;
  };
  // The difference between outer and inner decides how much the outer samples count. Differences
  // up to 8 are under 10 and leave the centre alone. 100 is over 60 and gives the full average, (4
  // x 100 + 12 x 200) / 16 = 175. 35 lies halfway, (35 - 10) / 50 = 0.5, so half of the step from
  // 100 to 126 is taken: 113. Over the full range, 100 / 255 of the step of 75 gives 129. With an
  // empty centre, alpha is 12 x 255 / 16 = 191.
  struct Case {
    const char* name;
    Pixel outer, inner;
    bool fullRange;
    Pixel out;
  } cases[] = {
      {"outer within the low threshold", P(255, 108, 95, 100), centre, false, centre},
      // 4 centre + 12 outer samples of 256: (256 x sum + 2048) / 4096.
      {"outer at or above the high threshold", P(255, 200, 100, 100), centre, false, P(255, 175, 100, 100)},
      {"between the thresholds", P(255, 135, 100, 100), centre, false, P(255, 113, 100, 100)},
      {"full range ramp", P(255, 200, 100, 100), centre, true, P(255, 129, 100, 100)},
      // An empty centre: a weighted average of the twelve outer samples.
      {"empty centre", P(255, 40, 50, 60), 0, false, P(191, 40, 50, 60)},
      {"coverage below 17 weight units", P(0, 0, 0, 0), P(0, 90, 90, 90), false, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PixelBytes(run(c.outer, c.inner, c.fullRange)), PixelBytes(c.out)) << c.name;
}

TEST_F(ThirdPassTest, LinearLightFiltersAlwaysDrawAndTheThresholdFilterOnlyWithDither) {
  RenderScene& s = gRenderScene;
  s.options.deviceCode = 4;
  s.camera.outputGamma = 1.8f;
  SetupGammaTables();
  std::vector<std::vector<Pixel>> rows(4, std::vector<Pixel>(6, P(200, 30, 60, 90)));
  rows[1][2] = P(255, 1, 2, 3);
  std::vector<unsigned char*> in;
  for (auto& r : rows) in.push_back(reinterpret_cast<unsigned char*>(r.data()));
  // Taken after the gamma tables are set up, because the parameters carry them to the filters; the
  // next line makes sure they did.
  FilterParams p = FrameFilterParams();
  ASSERT_NE(p.gammaToLinear, nullptr);
  Pixel out;
  auto* o = reinterpret_cast<unsigned char*>(&out);
  std::uint32_t state = 5;
  // This filter is handed the row table from its second entry, as it works on the window's middle
  // rows; the two others get all four rows.
  FixAGPixels(in.data() + 1, o, 1, p, state);
  EXPECT_NE(state, 5u);
  // Put back before each call, so that a change can be blamed on that call alone.
  state = 5;
  FixDGPixels(in.data(), o, 1, p, state);
  EXPECT_NE(state, 5u);
  state = 5;
  FixXGPixels(in.data(), o, 1, p, state);
  EXPECT_EQ(state, 5u);
  p.dither = true;
  FixXGPixels(in.data(), o, 1, p, state);
  EXPECT_NE(state, 5u);
}

TEST_F(ThirdPassTest, SmallCoverageGivesEmptyPixels) {
  std::vector<std::vector<Pixel>> rows(4, std::vector<Pixel>(6, 0));
  std::vector<unsigned char*> in;
  for (auto& r : rows) in.push_back(reinterpret_cast<unsigned char*>(r.data()));
  // Three alphas of 1 over four samples: 3 / 4 rounds down to 0, and the full-strength colour has
  // to vanish with it.
  rows[1][2] = rows[1][3] = rows[2][2] = P(1, 255, 255, 255);  // alpha sum 3
  Pixel out = 1;
  FixAPixels(in.data() + 1, reinterpret_cast<unsigned char*>(&out), 1);
  EXPECT_EQ(out, 0u);
  // The wider filter divides by sixteen: 3 + 12 = 15 still gives 0, and one more alpha unit below
  // makes 16 / 16 = 1.
  rows[0][1] = P(12, 255, 255, 255);  // alpha sum 15 over sixteen
  out = 1;
  FixDPixels(in.data(), reinterpret_cast<unsigned char*>(&out), 1);
  EXPECT_EQ(out, 0u);
  rows[0][2] = P(1, 255, 255, 255);  // 16
  FixDPixels(in.data(), reinterpret_cast<unsigned char*>(&out), 1);
  EXPECT_EQ(PixelBytes(out)[0], 1);
}

TEST_F(ThirdPassTest, ABandWithNothingDrawnStaysAsItIsAndTheStatusCompletes) {
  Frame(4, kSoft);
  StatusEnable(1);
  BandRows band(4, 3, 2);
  // Gives the band something that a reduction would move, so unchanged rows prove that the missing
  // facets alone stopped the pass.
  band.SetPixel(0, 0, P(255, 1, 2, 3));
  band.ctx.HasFacets = false;
  const auto before = band.colour;
  ThirdPass(&band.ctx, nullptr);
  EXPECT_EQ(band.colour, before);
  // The level is kept as the bits of a float in a 32-bit field; 1.0 means complete, although no
  // row was processed.
  EXPECT_EQ(std::bit_cast<float>(HostRecordGet32(kSRLevel1)), 1.0f);
  const unsigned char* title = HostRecordField(kSRTitle1);
  // The title starts with its length byte, followed by the characters.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(title + 1), title[0]), "Sampling Pixels");
  StatusEnable(0);
}

// Host callback that asks for the abort through the host record as soon as it is called.
void CancelAtOnce() { HostRecordSet32(kHRAbortRequest, 1); }

TEST_F(ThirdPassTest, ACancelStopsTheBandAndTheStatusStillCompletes) {
  Frame(4, kSoft);
  StatusEnable(1);
  SetHostCallbacks(CancelAtOnce, nullptr);
  HostRecordSet32(kHRProgressTick, 1);
  BandRows band(4, 3, 4);
  for (std::int32_t y = -1; y <= 4; ++y)
    for (std::int32_t x = -1; x <= 3; ++x) band.SetPixel(x, y, P(255, 7, 7, 7));
  band.colour.back()[0] = P(255, 1, 1, 1);  // the last sample row is never reached
  ThirdPass(&band.ctx, nullptr);
  EXPECT_TRUE(UEAborted());
  EXPECT_EQ(band.colour.back()[0], P(255, 1, 1, 1));
  // The callback and the status are global; left in place, they would cancel the passes of later
  // tests.
  SetHostCallbacks(nullptr, nullptr);
  StatusEnable(0);
}

TEST_F(ThirdPassTest, TransparencyIsFoldedIntoCoveredSamples) {
  Frame(1, kSoft);
  gRenderScene.antialiasing = false;
  gRenderScene.LayeredTransparency = true;
  BandRows band(1, 2, 1);
  // The band is allocated with a border, but without antialiasing the samples are the pixels, so
  // both rectangles are cut to the two samples under test.
  SetLRect(&band.ctx.SubpixelRect, 0, 0, 2, 1);
  SetLRect(&band.ctx.PixelRect, 0, 0, 2, 1);
  const Pixel colour = P(255, 100, 50, 0), filter = P(128, 200, 100, 50);
  band.colour[0][0] = colour;
  band.colour[0][1] = 0;
  band.filter[0][0] = filter;
  band.filter[0][1] = filter;
  ThirdPass(&band.ctx, nullptr);
  // CalcTransBackground changes its first argument in place, so it gets byte copies. Using it for
  // the expected value means the test checks where the fold is applied, and not its formula.
  unsigned char expected[4], f[4];
  std::memcpy(expected, &colour, 4);
  std::memcpy(f, &filter, 4);
  CalcTransBackground(expected, f);
  EXPECT_EQ(PixelBytes(band.Out(0, 0)), std::vector<std::uint8_t>(expected, expected + 4));
  EXPECT_EQ(band.FilterOut(0, 0), 0u);       // used up
  EXPECT_EQ(band.FilterOut(1, 0), filter);   // under an empty sample: left in place
  EXPECT_EQ(band.Out(1, 0), 0u);
}

TEST_F(ThirdPassTest, SeparateTransparencyLeavesTheFilterImage) {
  for (std::int32_t filter : {kBox, kSoft}) {
    Frame(2, filter);
    // With both flags set the filter image is an output of its own: it is reduced along with the
    // colours and neither folded into them nor cleared. Both images are uniform, so each pixel
    // must keep its exact value.
    gRenderScene.LayeredTransparency = gRenderScene.SeparateTransparency = true;
    BandRows band(2, 3, 2);
    const Pixel colour = P(255, 10, 20, 30), tint = P(90, 200, 100, 50);
    for (std::int32_t y = -1; y <= 2; ++y)
      for (std::int32_t x = -1; x <= 3; ++x) {
        band.SetPixel(x, y, colour);
        band.SetPixel(x, y, tint, true);
      }
    ThirdPass(&band.ctx, nullptr);
    for (std::int32_t y = 0; y < 2; ++y)
      for (std::int32_t x = 0; x < 3; ++x) {
        EXPECT_EQ(band.Out(x, y), colour);  // not folded
        EXPECT_EQ(band.FilterOut(x, y), tint);
      }
  }
}

}  // namespace

// The waves of an in-place pass stay on the job's render threads, however
// few rows a wave has: a smaller team would end threads of the runtime's
// pool and start new ones for the next larger wave, at every band.
TEST_F(ThirdPassTest, InPlaceWavesRunOnTheJobsThreadsAndEachRowOnce) {
  // The preference outlives the test, so it is put back before the checks.
  const std::int32_t saved = RendererPreferences().threadCount;
  RendererPreferences().threadCount = 4;
  constexpr std::int32_t kRows = 64;
  // Gives 1 for 0, 2 for 1 and 8 for 4. When halving, output row i is made from rows 2i and 2i +
  // 1, so writing rows a to 2a - 1 destroys nothing that rows from a on still have to read. At 0
  // doubling would make no progress, hence a + 1.
  auto halving = [](std::int32_t a) { return std::max(a + 1, 2 * a); };
  std::mutex lock;
  std::set<pid_t> threads;
  std::vector<int> runs(kRows, 0);
  // A run with empty bodies comes first and is not recorded.
  InPlaceRows(0, kRows, halving, [](std::int32_t) {}, [](std::int32_t) {});
  for (int pass = 0; pass < 2; ++pass)
    InPlaceRows(
        0, kRows, halving,
        [&](std::int32_t i) {
          // Rows of one wave run at the same time, and neither the set nor the counters may be
          // changed by two threads at once.
          const std::lock_guard<std::mutex> hold(lock);
          threads.insert(gettid());
          ++runs[std::size_t(i)];
        },
        [](std::int32_t) {});
  RendererPreferences().threadCount = saved;
  // A thread that was ended and replaced would add a fifth id over the two passes.
  EXPECT_EQ(threads.size(), 4u);
  // Two passes make exactly 2 runs of each row; a skipped or repeated row would show as another
  // number.
  EXPECT_EQ(runs, std::vector<int>(kRows, 2));
}

// Row by row as the shading pass hands rows over, the third pass gives the
// whole pass's pixels at every factor, filter, dither and gamma: the rows not
// yet shaded hold garbage until they are, so a row read or written too early
// shows.  So does the rest taken at once on four threads after the slab has
// been handed over up to some row (its waves run on the team from there).
TEST_F(ThirdPassTest, RowByRowAsTheRowsAreShadedItGivesTheWholePassesPixels) {
  RenderScene& s = gRenderScene;
  const std::int32_t saved = RendererPreferences().threadCount;
  const std::int32_t W = 7, H = 9;
  std::uint32_t seed = 12345;
  // Unsigned arithmetic wraps at 32 bits, and the fixed start gives the same samples and step
  // sizes on every run.
  auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  for (std::int32_t N : {1, 2, 4, 8, 16}) {
    for (std::int32_t filter : {kBox, kSoft, kThreshold}) {
      for (bool dither : {false, true}) {
        for (bool gamma : {false, true}) {
          for (bool rest : {false, true}) {
            SCOPED_TRACE(testing::Message() << "N " << N << " filter " << filter << " dither " << dither << " gamma "
                                            << gamma << " rest " << rest);
            Frame(N, filter, dither);
            s.antialiasing = N > 1;
            // Both passes below work from the same seed, so dithered pixels can be compared
            // exactly even though their rows are finished in a different order.
            gFrameSeed = 77;
            s.gamma = GammaTables{};
            s.options.deviceCode = 4;
            s.camera.outputGamma = gamma ? 2.2f : 1.0f;
            if (gamma) {
              SetupGammaTables();
              ASSERT_TRUE(s.gamma.outputOn);
            }
            BandRows whole(N, W, H), rows(N, W, H);
            // Mostly opaque samples of few colours, some partly covered or empty.
            for (auto& row : whole.colour)
              for (Pixel& p : row) {
                // The low bits of such a generator repeat after short periods, so the lowest eight
                // are thrown away.
                const std::uint32_t r = next() >> 8;
                const std::uint8_t alpha = r % 5 == 0 ? std::uint8_t(r >> 4) : 255;
                p = r % 7 == 0 ? 0
                               : P(alpha, std::uint8_t(r % 3 * 100), std::uint8_t(r >> 12), std::uint8_t(r % 11 * 20));
              }
            // Copied before the whole pass runs, since that overwrites its samples with the
            // result.
            const std::vector<std::vector<Pixel>> samples = whole.colour;
            for (auto& row : rows.colour) std::fill(row.begin(), row.end(), P(255, 1, 2, 3));
            ThirdPass(&whole.ctx, nullptr);

            ThirdPassRows pass(rows.ctx);
            const std::int32_t total = static_cast<std::int32_t>(rows.colour.size());
            // The rest starts in the first third of the slab, where its waves are many.
            const std::int32_t handed = rest ? static_cast<std::int32_t>(next() % std::uint32_t(total / 3 + 1)) : total;
            std::int32_t shaded = 0, done = 0;
            // Copies just the rows from shaded up to the new end. Earlier rows must not be copied
            // again, because finished pixels may already be stored in them.
            auto shade = [&](std::int32_t to) {
              for (std::int32_t r = shaded; r < to; ++r)
                std::copy(samples[std::size_t(r)].begin(), samples[std::size_t(r)].end(),
                          rows.colour[std::size_t(r)].begin());
              shaded = to;
            };
            while (shaded < handed) {
              // Hands over 1 to 2N + 3 rows at a time, so a step may end in the middle of a
              // pixel's samples.
              shade(std::min(handed, shaded + 1 + static_cast<std::int32_t>(next() % (2 * std::uint32_t(N) + 3))));
              // Advance answers how many output rows are finished. The number may stand still
              // while the samples for the next row are incomplete, but must not fall.
              const std::int32_t now = pass.Advance(shaded, 1 + static_cast<std::int32_t>(next() % 4));
              EXPECT_GE(now, done);
              done = now;
            }
            if (rest) {
              // Rest works through everything that is left, so the remaining rows have to hold
              // their samples before it starts.
              shade(total);
              RendererPreferences().threadCount = 4;
              EXPECT_EQ(pass.Rest(), H);
              RendererPreferences().threadCount = saved;
            } else {
              // With all samples present every call has to finish at least one more row; the
              // assertion ends a loop that would otherwise run forever.
              while (done < H) {
                const std::int32_t now = pass.Advance(total, 3);
                ASSERT_GT(now, done) << "stalled";
                done = now;
              }
            }
            for (std::int32_t y = 0; y < H; ++y)
              for (std::int32_t x = 0; x < W; ++x) ASSERT_EQ(rows.Out(x, y), whole.Out(x, y)) << x << ", " << y;
            if (gamma) ReleaseMemoryBlock(const_cast<float*>(s.gamma.outputFloat));
          }
        }
      }
    }
  }
}
