// The shader preview: the engine driving the test shaders (which count their
// entry calls in the probe record of their parameter block) and the panel
// around it.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "animator/feedback/busy_cursor_services.h"
#include "animator/plugin_host/shader_dialog_interface.h"
#include "animator/plugin_host/shader_preview.h"
#include "animator/plugin_host/tests/shaders/interface_entry.h"
#include "animator/plugin_host/tests/shaders/surface_shader.h"
#include "base/files/resource_file.h"
#include "base/tests/scratch_folder.h"
#include "base/ticks.h"
#include "framework/draw/fw_color.h"
#include "framework/draw/image_buffer.h"
#include "framework/tests/golden_image.h"
#include "renderer/tests/shaders/probe_shader.h"

namespace {

Atlas::FS_Locator Shader(const std::string& name) {
  return Atlas::FS_Locator((std::string(PLUGIN_HOST_SHADER_DIR) + "/" + name + ".shd").c_str());
}

// Hands a plain block of parameters to the preview.
template <typename Parameters>
class BlockPreview : public ShadePreviewInterface {
 public:
  explicit BlockPreview(const std::string& shader) : file_(Shader(shader)) {}
  void GetShaderFile(Atlas::FS_Locator& out) const override { out = file_; }
  bool GetParameterBlockSize(std::uint32_t& size) const override {
    size = sizeof parameters;
    return true;
  }
  void GetParameterBlock(std::uint8_t* destination) const override {
    std::memcpy(destination, &parameters, sizeof parameters);
  }
  Parameters parameters;

 private:
  Atlas::FS_Locator file_;
};

// The probe's parameters, naming the probe record.
class ProbePreview final : public BlockPreview<ProbeParameters> {
 public:
  explicit ProbePreview(const std::string& shader) : BlockPreview(shader) { parameters.probe = &probe; }
  ProbeRecord probe;
};

// A shader that colours every pixel itself, fully opaque.
void Flat(ProbeParameters& p, float r, float g, float b) {
  p.flags = kShaderUsesLighting;
  p.scalar = 1;
  p.colour[0] = r, p.colour[1] = g, p.colour[2] = b;
}

std::uint32_t Pixel(const ShaderPreviewPanel& panel, int column, int row) {
  return panel.Image().Row32(row)[column];
}

class ShaderPreview : public ::testing::Test {
 protected:
  void SetUp() override { FWInitStandardColors(); }
};

// The busy cursors pushed and popped, and how far the shader's start had
// come at each.
class CursorLog final : public BusyCursorServices {
 public:
  explicit CursorLog(const ProbeRecord& probe) : probe_(probe) {}
  void User_PushCursorAnimated(std::int16_t id, std::int32_t interval) override {
    pushed.push_back({id, interval});
    startsAtPush = probe_.informationCalls;
  }
  void AnimateBusyCursor() override {}
  void User_PopCursor() override {
    ++pops;
    startsAtPop = probe_.informationCalls;
  }
  void User_CheckCancel() override {}
  std::vector<std::pair<std::int16_t, std::int32_t>> pushed;
  int pops = 0, startsAtPush = -1, startsAtPop = -1;

 private:
  const ProbeRecord& probe_;
};

// Loading the library shows the animated busy cursor for the start alone.
TEST_F(ShaderPreview, TheBusyCursorShowsWhileTheShaderStarts) {
  ProbePreview preview("checker");
  CursorLog cursor(preview.probe);
  BusyCursor::Install(&cursor);
  {
    ShaderPreviewPanel panel(&preview, FWRect(0, 0, 8, 8), true);
    EXPECT_TRUE(cursor.pushed.empty()) << "made, not started";
    panel.Step();
    panel.Restart();
    panel.Step();
  }
  BusyCursor::Install(nullptr);
  EXPECT_EQ(cursor.pushed, (std::vector<std::pair<std::int16_t, std::int32_t>>{{7000, 20}}));
  EXPECT_EQ(cursor.pops, 1);
  EXPECT_EQ(cursor.startsAtPush, 0);
  EXPECT_EQ(cursor.startsAtPop, 1);
}

TEST_F(ShaderPreview, LibrariesThatFailToStartGetNoCallAndLeaveTheGreyField) {
  for (const char* name : {"noinfo", "nolayers", "missing"}) {
    SCOPED_TRACE(name);
    ProbePreview preview(name);
    {
      ShaderPreviewPanel panel(&preview, FWRect(0, 0, 16, 8), true);
      EXPECT_TRUE(panel.EnsureStarted());
      EXPECT_TRUE(panel.Engine()->Failed());
      panel.Restart();
      panel.SetLightFromPixel(3, 3);
      panel.Step();
      panel.RenderAll();
      EXPECT_TRUE(panel.IsDone());
      EXPECT_FALSE(panel.HasShadeEntry());
      for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 16; ++column)
          ASSERT_EQ(Pixel(panel, column, row), FWGetStandardColor(0).Word()) << column << ", " << row;
    }
    EXPECT_EQ(preview.probe.informationCalls, 0);
    EXPECT_EQ(preview.probe.initializeCalls, 0);
    EXPECT_EQ(preview.probe.finishCalls, 0);
    EXPECT_EQ(preview.probe.shadeCalls, 0);
  }
}

// A layout's preview area may leave no room for a picture: the preview is
// done at once, and the shader still starts (its dialog set-up needs it).
TEST_F(ShaderPreview, AnAreaWithoutRoomForAPictureIsDoneAtOnce) {
  for (const FWRect& rect : {FWRect(5, 5, 5, 5), FWRect(0, 0, -3, 8), FWRect(0, 0, 8, 0)}) {
    ProbePreview preview("checker");
    ShaderPreviewPanel panel(&preview, rect, true);
    panel.Step();
    ASSERT_TRUE(panel.IsDone()) << rect.Width() << " x " << rect.Height();
    panel.RenderAll();
    EXPECT_EQ(preview.probe.shadeCalls, 0);
    EXPECT_EQ(preview.probe.informationCalls, 1);
  }
}

// A shader whose initialize fails is treated as the render treats it: it is
// not shaded (its instance would be none) nor finished; a restart whose
// initialize succeeds draws again.
TEST_F(ShaderPreview, AShaderThatFailsToInitialiseIsNeitherShadedNorFinished) {
  ScratchFolder folder;
  const std::string log = folder.Path("calls");
  ::setenv("SHADER_TEST_LOG", log.c_str(), 1);
  ProbePreview preview("checker");
  preview.parameters.initializeResult = 7;
  {
    ShaderPreviewPanel panel(&preview, FWRect(0, 0, 8, 4), true);
    panel.RenderAll();
    EXPECT_TRUE(panel.IsDone());
    EXPECT_EQ(preview.probe.initializeCalls, 1);
    EXPECT_EQ(Pixel(panel, 0, 0) >> 24, 0u) << "no pixel shaded";
    EXPECT_EQ(Pixel(panel, 7, 3) >> 24, 0u);
    panel.Restart();
    panel.RenderAll();
    EXPECT_EQ(Pixel(panel, 3, 2) >> 24, 0u);
    EXPECT_EQ(folder.ReadFile("calls").find("TWShaderFinish"), std::string::npos);

    preview.parameters.initializeResult = 0;
    panel.Restart();
    EXPECT_FALSE(panel.IsDone());
    panel.RenderAll();
    EXPECT_EQ(preview.probe.shadeCalls, 32);
    EXPECT_EQ(Pixel(panel, 7, 3) >> 24, 0xFFu);
  }
  ::unsetenv("SHADER_TEST_LOG");
  EXPECT_EQ(preview.probe.finishCalls, 1) << "the one instance made";
}

TEST_F(ShaderPreview, RasterRunsAcrossTheSquareRowByRow) {
  ProbePreview preview("checker");
  Flat(preview.parameters, 0, 0, 0);
  {
    ShaderPreviewPanel panel(&preview, FWRect(10, 20, 110, 70), false);
    EXPECT_EQ(panel.Bounds(), FWRect(0, 0, 100, 50));
    panel.RenderAll();
    const ShaderPreviewEngine& e = *panel.Engine();
    EXPECT_DOUBLE_EQ(e.PixelStep(), 0.02);
    EXPECT_DOUBLE_EQ(e.StartX(), -1.0);
    EXPECT_DOUBLE_EQ(e.TopY(), 0.5);
    EXPECT_EQ(preview.probe.shadeCalls, 5000);
    EXPECT_EQ(preview.probe.informationCalls, 1);
    EXPECT_EQ(preview.probe.initializeCalls, 1);
    // The last pixel: x one step short of 1, its right neighbour at 1.
    EXPECT_NEAR(preview.probe.point[0], 0.98, 1e-5);
    EXPECT_NEAR(preview.probe.point[1], -0.48, 1e-5);
    EXPECT_NEAR(preview.probe.neighbourX[0], 1.0, 1e-5);
    EXPECT_NEAR(preview.probe.footprint[2], 0.02, 1e-7);
    EXPECT_EQ(e.RowsShown(), 50);
    EXPECT_TRUE(panel.IsDone());
    // One more slice finds nothing left.
    panel.Step();
    EXPECT_EQ(e.SliceStartRow(), 50);
    EXPECT_TRUE(panel.IsDone());
    EXPECT_EQ(preview.probe.shadeCalls, 5000);
  }
  EXPECT_EQ(preview.probe.finishCalls, 1);
}

TEST_F(ShaderPreview, ResultColoursAreClampedToTheByteRange) {
  const struct {
    float r, g, b;
    std::uint32_t pixel;
  } cases[] = {
      {2.0f, 0.5f, -1.0f, 0xFFFF7F00u},
      {1.0f, 0.999f, 0.0f, 0xFFFFFE00u},
      {0.25f, 70.0f, -0.001f, 0xFF3FFF00u},
      {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
       -std::numeric_limits<float>::infinity(), 0xFF00FF00u},
  };
  for (const auto& c : cases) {
    ProbePreview preview("checker");
    Flat(preview.parameters, c.r, c.g, c.b);
    ShaderPreviewPanel panel(&preview, FWRect(0, 0, 4, 2), false);
    panel.RenderAll();
    EXPECT_EQ(Pixel(panel, 0, 0), c.pixel) << c.r << " " << c.g << " " << c.b;
    EXPECT_EQ(Pixel(panel, 3, 1), c.pixel);
  }
}

TEST_F(ShaderPreview, RestartsReinitialiseOrFinishAndInitialiseAgain) {
  // checker has TWShaderReinitialize; noreinit has not.
  const struct {
    const char* shader;
    int finishes, initializes;
  } cases[] = {{"checker", 0, 1}, {"noreinit", 3, 4}};
  // Starting initialises once: its first picture needs no restart.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shader);
    ProbePreview preview(c.shader);
    Flat(preview.parameters, 1, 1, 1);
    {
      ShaderPreviewPanel panel(&preview, FWRect(0, 0, 4, 4), false);
      panel.RenderAll();
      for (int i = 0; i < 3; ++i) panel.Restart();
      EXPECT_FALSE(panel.IsDone());
      EXPECT_EQ(preview.probe.finishCalls, c.finishes);
      EXPECT_EQ(preview.probe.initializeCalls, c.initializes);
      panel.RenderAll();
      EXPECT_EQ(preview.probe.shadeCalls, 32);
    }
    // Destroying finishes the last instance.
    EXPECT_EQ(preview.probe.finishCalls, c.finishes + 1);
  }
}

TEST_F(ShaderPreview, RefillTakesTheBlockAgainAtEveryRestart) {
  for (bool refill : {true, false}) {
    SCOPED_TRACE(refill);
    ProbePreview preview("noreinit");
    Flat(preview.parameters, 1, 0, 0);
    ShaderPreviewPanel panel(&preview, FWRect(0, 0, 2, 2), refill);
    panel.RenderAll();
    EXPECT_EQ(Pixel(panel, 1, 1), 0xFFFF0000u);
    Flat(preview.parameters, 0, 0, 1);
    panel.Restart();
    panel.RenderAll();
    EXPECT_EQ(Pixel(panel, 1, 1), refill ? 0xFF0000FFu : 0xFFFF0000u);
  }
}

TEST_F(ShaderPreview, MovingTheLightToWhereItIsDoesNotRestart) {
  ProbePreview preview("noreinit");
  Flat(preview.parameters, 1, 1, 1);
  // 40 x 40: step 0.025 from x -0.5; the light (-0.25, 0.25) is over pixel (10, 10).
  ShaderPreviewPanel panel(&preview, FWRect(0, 0, 40, 40), false);
  panel.RenderAll();
  panel.SetLightFromPixel(10, 10);
  EXPECT_TRUE(panel.IsDone());
  EXPECT_EQ(preview.probe.initializeCalls, 1);
  panel.SetLightFromPixel(11, 10);
  EXPECT_FALSE(panel.IsDone());
  EXPECT_EQ(preview.probe.initializeCalls, 2);
  // The light is now there.
  panel.RenderAll();
  panel.SetLightFromPixel(11, 10);
  EXPECT_TRUE(panel.IsDone());
}

TEST_F(ShaderPreview, BuiltInLightingIsBrightestUnderTheLight) {
  ProbePreview preview("checker");
  preview.parameters.scalar = 1;  // opaque, lit by the preview
  ShaderPreviewPanel panel(&preview, FWRect(0, 0, 40, 40), false);
  panel.RenderAll();
  const FWColor under = FWColor::FromWord(Pixel(panel, 10, 10));
  const FWColor corner = FWColor::FromWord(Pixel(panel, 39, 39));
  EXPECT_EQ(under.alpha, 255);
  EXPECT_EQ(under.red, under.green);
  EXPECT_EQ(under.green, under.blue);
  EXPECT_GT(under.red, corner.red);
  EXPECT_GT(corner.red, 0);
}

TEST_F(ShaderPreview, TheLitSquareMatchesItsGoldenPicture) {
  // The shader leaves the lighting to the preview (brightest under the light
  // at pixel 8, 8) and is half transparent over the background.
  ProbePreview preview("checker");
  preview.parameters.scalar = 0.5f;
  ShaderPreviewPanel panel(&preview, FWRect(0, 0, 32, 32), false);
  panel.RenderAll();
  const ImageBuffer& image = panel.Image();
  EXPECT_TRUE(MatchesGolden("shader_preview_checker", image.GetPixels(), 32, 32, image.GetRowBytes(), 1));
}

TEST_F(ShaderPreview, TransparentResultsShowTheBackgroundThroughThem) {
  // The square lies at z 0, on a line of the checker: the background is half grey.
  const struct {
    float opacity;
    std::uint32_t pixel;
  } cases[] = {{1.0f, 0xFF000000u}, {0.5f, 0xFF3F3F3Fu}, {0.0f, 0xFF7F7F7Fu}};
  for (const auto& c : cases) {
    ProbePreview preview("checker");
    Flat(preview.parameters, 0, 0, 0);
    preview.parameters.scalar = c.opacity;
    ShaderPreviewPanel panel(&preview, FWRect(0, 0, 8, 8), false);
    panel.RenderAll();
    EXPECT_EQ(Pixel(panel, 1, 1), c.pixel) << c.opacity;
    EXPECT_EQ(Pixel(panel, 6, 2), c.pixel) << c.opacity;
  }
}

TEST_F(ShaderPreview, InterfaceSetUpReachesOnlyAShaderThatHasIt) {
  // noreinit exports TWShaderInterfaceSetup, checker does not; noinfo fails to start.
  const struct {
    const char* shader;
    int calls;
  } cases[] = {{"noreinit", 1}, {"checker", 0}, {"noinfo", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shader);
    ProbePreview preview(c.shader);
    ShaderPreviewPanel panel(&preview, FWRect(0, 0, 2, 2), false);
    panel.EnsureStarted();
    InterfaceSetupSeen seen;
    panel.SetupInterface(&seen);
    EXPECT_EQ(seen.calls, c.calls);
    if (c.calls == 0) continue;
    EXPECT_EQ(seen.resourceFile, CurrentResourceFile());
    // The host's dialog callback: the pointer is no live shader dialog.
    EXPECT_EQ(seen.callbackResult, -100);
  }
}

TEST_F(ShaderPreview, TheBlendColourTintsTheLitSurface) {
  for (bool blend : {false, true}) {
    SCOPED_TRACE(blend);
    ProbePreview preview("checker");
    preview.parameters.scalar = 1;
    preview.parameters.flags = blend ? kShaderMapResult : 0;
    preview.parameters.coverage = 1;
    preview.parameters.mapColour[0] = 1;  // red
    ShaderPreviewPanel panel(&preview, FWRect(0, 0, 16, 16), false);
    panel.RenderAll();
    const FWColor corner = FWColor::FromWord(Pixel(panel, 15, 15));
    EXPECT_GT(corner.red, 0);
    EXPECT_EQ(corner.green, corner.blue);
    if (blend)
      EXPECT_LT(corner.green, corner.red / 2);
    else
      EXPECT_EQ(corner.green, corner.red);
  }
}

TEST_F(ShaderPreview, NormalOffsetsTiltTheLitSurfaceOnlyWhenAsked) {
  auto render = [](std::uint32_t flags, float bumpX) {
    ProbePreview preview("checker");
    preview.parameters.scalar = 1;
    preview.parameters.flags = flags;
    preview.parameters.bump[0] = bumpX;
    ShaderPreviewPanel panel(&preview, FWRect(0, 0, 16, 16), false);
    panel.RenderAll();
    return Pixel(panel, 4, 4);  // under the light
  };
  const std::uint32_t flat = render(0, 0);
  EXPECT_EQ(render(0, 0.5f), flat);
  EXPECT_EQ(render(kShaderBumpResult, 0), flat);
  EXPECT_LT(FWColor::FromWord(render(kShaderBumpResult, 0.5f)).red, FWColor::FromWord(flat).red);
}

// Every reading of the clock is one tick later.
std::uint64_t gNow = 0;
std::uint64_t SteppingClock() { return (++gNow) * 16666667u; }
void NoSleep(std::uint64_t) {}

TEST_F(ShaderPreview, ASliceEndsWhenItsTicksAreUp) {
  const FWTickSource previous = FWSetTickSource({SteppingClock, NoSleep});
  ProbePreview preview("checker");
  Flat(preview.parameters, 1, 1, 1);
  {
    ShaderPreviewPanel panel(&preview, FWRect(0, 0, 8, 8), false);
    ASSERT_TRUE(panel.EnsureStarted());
    int slices = 0;
    std::int32_t last = 0;
    while (!panel.IsDone() && slices < 100) {
      const std::int32_t before = preview.probe.shadeCalls;
      panel.Step();
      const std::int32_t shaded = preview.probe.shadeCalls - before;
      ++slices;
      if (panel.IsDone()) break;
      EXPECT_GT(shaded, 0);
      EXPECT_LT(shaded, 10);  // the clock is read before every pixel
      EXPECT_GE(panel.Engine()->RowsShown(), last);
      last = panel.Engine()->RowsShown();
    }
    EXPECT_TRUE(panel.IsDone());
    EXPECT_GE(slices, 64 / 9);
    EXPECT_EQ(preview.probe.shadeCalls, 64);
  }
  FWSetTickSource(previous);
}

}  // namespace

// A clock that a pixel moves on by 100 ns, counting its readings.
const ProbeRecord* gPixelClockProbe = nullptr;
int gPixelClockReadings = 0;
std::uint64_t PixelClock() {
  ++gPixelClockReadings;
  return std::uint64_t(gPixelClockProbe->shadeCalls.load()) * 100;
}

// Quick pixels are shaded in batches between readings of the clock, and the
// slice still ends within one batch of its time.
TEST_F(ShaderPreview, QuickPixelsReadTheClockLessOftenAndStillEndTheSliceOnTime) {
  ProbePreview preview("checker");
  Flat(preview.parameters, 1, 1, 1);
  preview.parameters.mode = kProbeDirection;  // no wait in the call
  gPixelClockProbe = &preview.probe;
  gPixelClockReadings = 0;
  const FWTickSource previous = FWSetTickSource({PixelClock, NoSleep});
  {
    ShaderPreviewPanel panel(&preview, FWRect(0, 0, 512, 512), false);
    ASSERT_TRUE(panel.EnsureStarted());
    panel.Engine()->SetTimeSlice(1);
    gPixelClockReadings = 0;
    panel.Step();
    EXPECT_FALSE(panel.IsDone());
    // One tick is 166,667 pixels of this clock; a batch is at most 64.
    const std::int32_t shaded = preview.probe.shadeCalls;
    EXPECT_GE(shaded, 166667);
    EXPECT_LT(shaded, 166667 + 64);
    EXPECT_LT(gPixelClockReadings, shaded / 8);
  }
  FWSetTickSource(previous);
}

// ------------------------------------------------- pixels of whole pictures

// FNV-1a over the picture's pixel words, row by row.
std::uint64_t PictureHash(const ShaderPreviewPanel& panel) {
  std::uint64_t h = 14695981039346656037ull;
  const ImageBuffer& image = panel.Image();
  for (int row = 0; row < image.Height(); ++row)
    for (int column = 0; column < image.Width(); ++column) {
      std::uint32_t word = image.Row32(row)[column];
      for (int i = 0; i < 4; ++i, word >>= 8) h = (h ^ (word & 0xFF)) * 1099511628211ull;
    }
  return h;
}

struct PictureCase {
  const char* name;
  const char* shader;
  void (*set)(ProbeParameters&);
  int lightColumn, lightRow;  // -1: the light where it starts
  std::uint64_t hash;
};

void Lit(ProbeParameters& p) { p.scalar = 1, p.colour[0] = 0.5f; }
void Glowing(ProbeParameters& p) {
  p.scalar = 0.4f;
  p.colour[0] = 0.9f, p.colour[1] = 0.3f, p.colour[2] = 0.1f;
  p.added[0] = 0.1f, p.added[1] = 0.2f;
}
void Blended(ProbeParameters& p) {
  p.flags = kShaderMapResult;
  p.scalar = 1;
  p.coverage = 0.6f;
  p.mapColour[0] = 0.2f, p.mapColour[1] = 0.9f, p.mapColour[2] = 0.4f;
}
void BlendedAndTilted(ProbeParameters& p) {
  p.flags = kShaderMapResult | kShaderBumpResult;
  p.scalar = 1;
  p.coverage = 0.6f;
  p.mapColour[0] = 0.2f, p.mapColour[1] = 0.9f, p.mapColour[2] = 0.4f;
  p.bump[0] = 0.3f, p.bump[1] = -0.2f;
}
void OwnLighting(ProbeParameters& p) {
  Flat(p, 0.3f, 0.6f, 0.9f);
  p.scalar = 0.7f;
}
void AsHanded(ProbeParameters&) {}

// The pictures of 128 x 128 previews as the engine drew them when these
// values were taken: every path of the built-in lighting, the blend, the
// normal offsets, the background and a surface the shader rewrites, with the
// light where it starts and moved.
const PictureCase kPictures[] = {
    {"lit", "checker", Lit, -1, -1, 0x300eea6a7d309984u},
    {"glowing, half transparent", "checker", Glowing, -1, -1, 0xc04de58b93354270u},
    {"blended", "checker", Blended, -1, -1, 0xe5830628b8744561u},
    {"blended and tilted", "checker", BlendedAndTilted, -1, -1, 0xe685292d32e9b9c0u},
    {"its own lighting", "checker", OwnLighting, -1, -1, 0x2e9a87709871a325u},
    {"rewritten surface", "surface", AsHanded, -1, -1, 0xa66f8a872b2c0a11u},
    {"lit, light moved", "checker", Lit, 100, 20, 0x79071900d258b92au},
    {"rewritten surface, light at the corner", "surface", AsHanded, 127, 127, 0x88fa6ef0baecfbb3u},
};

const PictureCase& Picture(const std::string& name) {
  for (const PictureCase& c : kPictures)
    if (c.name == name) return c;
  throw std::invalid_argument(name);
}

std::uint64_t RenderPicture(const PictureCase& c, bool moveFirst) {
  ProbePreview preview(c.shader);
  preview.parameters.probe = nullptr;  // the probe would slow every call
  c.set(preview.parameters);
  ShaderPreviewPanel panel(&preview, FWRect(0, 0, 128, 128), false);
  if (c.lightColumn >= 0 && moveFirst) panel.SetLightFromPixel(c.lightColumn, c.lightRow);
  panel.RenderAll();
  if (c.lightColumn >= 0 && !moveFirst) {
    panel.SetLightFromPixel(c.lightColumn, c.lightRow);
    panel.RenderAll();
  }
  return PictureHash(panel);
}

TEST_F(ShaderPreview, WholePicturesKeepTheirPixels) {
  for (const PictureCase& c : kPictures) {
    SCOPED_TRACE(c.name);
    const std::uint64_t hash = RenderPicture(c, false);
    EXPECT_EQ(hash, c.hash) << std::hex << "0x" << hash;
    // The light moved before the first picture or after it: the same picture.
    if (c.lightColumn >= 0) {
      EXPECT_EQ(RenderPicture(c, true), hash);
    }
  }
}

// Slices that stop inside rows, and a restart in the middle of a picture,
// leave the same pixels as one render from start to end.
TEST_F(ShaderPreview, PicturesDrawnInSlicesAndRestartedMidwayKeepTheirPixels) {
  const FWTickSource previous = FWSetTickSource({SteppingClock, NoSleep});
  for (const PictureCase& c :
       {Picture("lit"), Picture("rewritten surface"), Picture("rewritten surface, light at the corner")}) {
    SCOPED_TRACE(c.name);
    ProbePreview preview(c.shader);
    preview.parameters.probe = nullptr;
    c.set(preview.parameters);
    ShaderPreviewPanel panel(&preview, FWRect(0, 0, 128, 128), false);
    if (c.lightColumn >= 0) panel.SetLightFromPixel(c.lightColumn, c.lightRow);
    for (int i = 0; i < 1000; ++i) panel.Step();
    ASSERT_FALSE(panel.IsDone());
    ASSERT_GT(panel.Engine()->RowsShown(), 2);
    panel.Restart();
    int slices = 0;
    while (!panel.IsDone() && ++slices < 100000) panel.Step();
    EXPECT_EQ(PictureHash(panel), c.hash);
  }
  FWSetTickSource(previous);
}

// What a picture remembers for the next one under the same light must not
// outlive a change: a restart with values that blend, tilt the normal or
// show the background draws what a fresh preview of those values draws.
TEST_F(ShaderPreview, ARestartWithOtherValuesDrawsWhatAFreshPreviewDraws) {
  for (const PictureCase& c : kPictures) {
    if (std::string(c.shader) != "checker") continue;
    SCOPED_TRACE(c.name);
    // The checker's reinitialize keeps its first values; this one starts again.
    ProbePreview preview("noreinit");
    preview.parameters.probe = nullptr;
    c.set(preview.parameters);
    // The same flags (they are read once, at the start) with results that
    // change nothing: opaque, no glow, no blend weight, no normal offsets.
    const ProbeParameters changed = preview.parameters;
    preview.parameters.scalar = 1;
    preview.parameters.coverage = 0;
    std::fill(std::begin(preview.parameters.added), std::end(preview.parameters.added), 0.0f);
    std::fill(std::begin(preview.parameters.bump), std::end(preview.parameters.bump), 0.0f);
    ShaderPreviewPanel panel(&preview, FWRect(0, 0, 128, 128), true);
    panel.RenderAll();
    preview.parameters = changed;
    if (c.lightColumn >= 0) panel.SetLightFromPixel(c.lightColumn, c.lightRow);
    panel.Restart();
    panel.RenderAll();
    EXPECT_EQ(PictureHash(panel), c.hash);
  }
}

// A shader that starts rewriting its surface after a picture that did not.
TEST_F(ShaderPreview, ARestartThatRewritesTheSurfaceDrawsWhatAFreshPreviewDraws) {
  const PictureCase& rewritten = Picture("rewritten surface");
  BlockPreview<SurfaceShaderParameters> preview("surface");
  preview.parameters.rewrite = 0;
  ShaderPreviewPanel panel(&preview, FWRect(0, 0, 128, 128), true);
  panel.RenderAll();
  const std::uint64_t plain = PictureHash(panel);
  preview.parameters.rewrite = 1;
  panel.Restart();
  panel.RenderAll();
  EXPECT_EQ(PictureHash(panel), rewritten.hash);
  EXPECT_NE(plain, rewritten.hash);
}

// Every pixel's call gets the record words the preview sets and the surface
// as the first call got them, whatever the calls before it wrote there:
// drawn whole, in slices, and restarted midway.
TEST_F(ShaderPreview, EveryPixelIsShadedWithAFreshRecordAndSurface) {
  const auto allFresh = [](const ShaderPreviewPanel& panel) {
    int stale = 0;
    for (int row = 0; row < 48; ++row)
      for (int column = 0; column < 48; ++column) stale += Pixel(panel, column, row) != 0xFF00FF00u;
    return stale;
  };
  BlockPreview<std::uint32_t> preview("fresh");
  ShaderPreviewPanel panel(&preview, FWRect(0, 0, 48, 48), false);
  panel.RenderAll();
  EXPECT_EQ(allFresh(panel), 0);
  const FWTickSource previous = FWSetTickSource({SteppingClock, NoSleep});
  panel.Restart();
  for (int i = 0; i < 50; ++i) panel.Step();
  ASSERT_FALSE(panel.IsDone());
  panel.Restart();
  int slices = 0;
  while (!panel.IsDone() && ++slices < 100000) panel.Step();
  FWSetTickSource(previous);
  EXPECT_EQ(allFresh(panel), 0);
}

// ------------------------------------------------------------ hostile cases

// A picture of one pixel, one column or one row is drawn whole; the one
// pixel of a single-pixel picture is the square's top left corner.
TEST_F(ShaderPreview, PicturesOfOnePixelOrOneLineAreDrawnWhole) {
  const struct {
    int width, height;
  } cases[] = {{1, 1}, {1, 7}, {7, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    ProbePreview preview("checker");
    Lit(preview.parameters);
    ShaderPreviewPanel panel(&preview, FWRect(0, 0, c.width, c.height), false);
    panel.RenderAll();
    EXPECT_TRUE(panel.IsDone());
    EXPECT_EQ(preview.probe.shadeCalls, c.width * c.height);
    for (int row = 0; row < c.height; ++row)
      for (int column = 0; column < c.width; ++column) EXPECT_EQ(Pixel(panel, column, row) >> 24, 0xFFu);
    if (c.width * c.height == 1) {
      EXPECT_FLOAT_EQ(preview.probe.point[0], -0.5f);
      EXPECT_FLOAT_EQ(preview.probe.point[1], 0.5f);
    }
  }
}

// A shader answering NaN for every result draws black and leaves nothing
// behind: the next picture is that of a fresh preview.
TEST_F(ShaderPreview, AShaderAnsweringNaNDrawsBlackAndLeavesNothingBehind) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ProbePreview preview("noreinit");
  ProbeParameters& p = preview.parameters;
  p.probe = nullptr;
  p.flags = kShaderMapResult | kShaderBumpResult;
  p.scalar = p.coverage = nan;
  for (float* v : {p.colour, p.added, p.mapColour, p.bump}) std::fill(v, v + 3, nan);
  ShaderPreviewPanel panel(&preview, FWRect(0, 0, 128, 128), true);
  panel.RenderAll();
  for (int row = 0; row < 128; ++row)
    for (int column = 0; column < 128; ++column)
      ASSERT_EQ(Pixel(panel, column, row), 0xFF000000u) << column << ", " << row;
  // The same flags with results that blend by nothing and tilt nothing:
  // the lit picture.
  p = ProbeParameters{};
  p.flags = kShaderMapResult | kShaderBumpResult;
  Lit(p);
  panel.Restart();
  panel.RenderAll();
  EXPECT_EQ(PictureHash(panel), Picture("lit").hash);
}

// However short its time, a slice shades a pixel, so the picture gets done.
TEST_F(ShaderPreview, ASliceWithoutTimeStillShadesAPixel) {
  ProbePreview preview("checker");
  Flat(preview.parameters, 1, 1, 1);
  ShaderPreviewPanel panel(&preview, FWRect(0, 0, 4, 4), false);
  ASSERT_TRUE(panel.EnsureStarted());
  panel.Engine()->SetTimeSlice(0);
  panel.Step();
  ASSERT_GE(preview.probe.shadeCalls, 1);
  panel.RenderAll();
  EXPECT_TRUE(panel.IsDone());
  EXPECT_EQ(preview.probe.shadeCalls, 16);
}

// A shader may move its point anywhere; the background's checker takes a
// huge coordinate as the even line it is on and an undefined one as the
// middle of an even cell.
TEST_F(ShaderPreview, TheBackgroundTakesAnyPointTheShaderMovesTo) {
  const auto render = [](float moved) {
    BlockPreview<SurfaceShaderParameters> preview("surface");
    preview.parameters.rewrite = 0;
    preview.parameters.moved = moved;
    ShaderPreviewPanel panel(&preview, FWRect(0, 0, 16, 16), false);
    panel.RenderAll();
    return PictureHash(panel);
  };
  EXPECT_EQ(render(1e30f), render(1e6f));
  EXPECT_EQ(render(-1e30f), render(1e6f));
  EXPECT_EQ(render(std::numeric_limits<float>::quiet_NaN()), render(0.05f));
  EXPECT_NE(render(1e6f), render(0.05f));
}
