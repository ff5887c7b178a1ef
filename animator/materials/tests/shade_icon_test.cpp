// The material preview ball: backgrounds, the default material's light and
// shade, a back colour, the caches, golden balls, and tables that are
// missing or short.
#include "animator/materials/shade_icon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "animator/materials/shade_tables/shade_tables_encoder.h"
#include "base/files/resource_file.h"
#include "base/files/resource_fork.h"
#include "base/tests/resource_test_files.h"
#include "base/ticks.h"
#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "framework/draw/image_buffer.h"
#include "framework/tests/native_test_window.h"

namespace {

// A clock that stands still: every slice renders the whole ball.
std::uint64_t StillClock() { return 5'000'000'000; }

class ShadeIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_.Start();
    window_ = new NativeTestWindow({0, 0, 200, 200});
    previous_ = FWSetTickSource({StillClock, [](std::uint64_t) {}});
    resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
    ASSERT_NE(resources_, 0);
    MShadeIcon_FreeTables();
  }
  void TearDown() override {
    MShadeIcon_FreeTables();
    if (resources_) CloseResourceFile(resources_);
    FWSetTickSource(previous_);
    screen_.Stop();
  }
  static std::uint32_t At(const MShadeIcon& icon, int x, int y) { return icon.Image()->Row32(y)[x]; }
  // A checksum of the whole ball (FNV-1a over its pixels).
  static std::uint64_t Digest(const MShadeIcon& icon) {
    std::uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < MShadeIcon::kSize; ++y)
      for (int x = 0; x < MShadeIcon::kSize; ++x) h = (h ^ At(icon, x, y)) * 1099511628211ull;
    return h;
  }
  static bool AllBackground(const MShadeIcon& icon) {
    for (int y = 0; y < MShadeIcon::kSize; ++y)
      for (int x = 0; x < MShadeIcon::kSize; ++x)
        if (At(icon, x, y) != icon.Background(x, y)) return false;
    return true;
  }

  HeadlessDialogScreen screen_;
  NativeTestWindow* window_ = nullptr;
  FWTickSource previous_;
  int resources_ = 0;
};

TEST_F(ShadeIconTest, BackgroundsAndUncoveredPixels) {
  MShadeIcon icon(window_, FWRect(10, 10, 73, 73), false);
  EXPECT_EQ(icon.NextRow(), 62) << "the last row is rendered again by the first step";
  EXPECT_EQ(At(icon, 0, 0), 0xFF000000u);
  EXPECT_EQ(At(icon, 9, 0), 0xFFFFFFFFu);
  EXPECT_EQ(At(icon, 9, 9), 0xFF000000u);
  struct Case {
    std::int32_t kind;
    std::uint32_t even, odd;
  } cases[] = {{2, 0xFF323232u, 0xFFC8C8C8u}, {3, 0xFF000000u, 0xFF000000u}, {4, 0xFFFFFFFFu, 0xFFFFFFFFu},
               {5, 0xFF102030u, 0xFF102030u}};
  // Everything on: the corners stay the background all the same.
  MaterialAttributes busy;
  InitMaterialAttributes(&busy);
  busy.colour26 = {255, 200, 200, 200};  // mirror
  busy.colour18 = {120, 30, 60, 90};     // filter
  busy.colour80 = {255, 90, 0, 0};       // back
  icon.SetMaterial(busy, {255, 40, 40, 40});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    icon.SetBackground(c.kind, {255, 0x10, 0x20, 0x30});
    EXPECT_EQ(icon.NextRow(), 0);
    EXPECT_TRUE(icon.Step(10));
    EXPECT_FALSE(icon.Step(10)) << "nothing left";
    EXPECT_EQ(At(icon, 0, 0), c.even);
    EXPECT_EQ(At(icon, 9, 0), c.odd);
    EXPECT_EQ(At(icon, 62, 62), icon.Background(62, 62));
  }
}

TEST_F(ShadeIconTest, TheDefaultBallIsLitFromTheUpperLeft) {
  MShadeIcon icon(window_, FWRect(10, 10, 73, 73), false);
  const std::uint32_t centre = At(icon, 31, 31);
  EXPECT_GE(centre >> 16 & 0xFF, 128u);
  EXPECT_EQ(centre >> 16 & 0xFF, centre & 0xFF) << "white surface: grey light";
  EXPECT_EQ(At(icon, 50, 50), 0xFF000000u) << "the unlit side without a back colour";
  // The highlight lies up and left of the centre, brighter than it.
  std::uint32_t brightest = 0;
  for (int y = 5; y < 31; ++y)
    for (int x = 5; x < 31; ++x) brightest = std::max(brightest, At(icon, x, y) & 0xFF);
  EXPECT_EQ(brightest, 255u);
  MaterialAttributes backed;
  InitMaterialAttributes(&backed);
  backed.colour80 = {255, 200, 0, 0};
  icon.SetMaterial(backed, {255, 0, 0, 0});
  EXPECT_GT(At(icon, 50, 50) >> 16 & 0xFF, 0u);
  EXPECT_EQ(At(icon, 50, 50) & 0xFF, 0u);
}

TEST_F(ShadeIconTest, CachedRenderingsEqualTheFirstAndGoldenBallsHold) {
  MaterialAttributes mirror;
  InitMaterialAttributes(&mirror);
  mirror.colour26 = {255, 255, 255, 255};
  mirror.reals50[0] = 2;  // a diffuse power, cached too
  MShadeIcon cached(window_, FWRect(0, 0, 63, 63), true);
  MShadeIcon plain(window_, FWRect(0, 0, 63, 63), false);
  const std::uint64_t defaultBall = Digest(plain);
  EXPECT_EQ(Digest(cached), defaultBall);
  cached.SetMaterial(mirror, {255, 0, 0, 0});
  const std::uint64_t first = Digest(cached);
  cached.SetMaterial(mirror, {255, 0, 0, 0});  // from the caches now
  EXPECT_EQ(Digest(cached), first);
  plain.SetMaterial(mirror, {255, 0, 0, 0});
  EXPECT_EQ(Digest(plain), first);
  EXPECT_NE(first, defaultBall);
  // The golden balls of this program's tables (looked at once, then pinned).
  EXPECT_EQ(defaultBall, 15724400180681434129ull) << "the default ball changed";
  EXPECT_EQ(first, 14050921727525865778ull) << "the mirror ball changed";
}

TEST_F(ShadeIconTest, MissingOrShortTablesShowTheBackgroundOnly) {
  std::vector<Atlas::ResourceBlock> blocks;
  for (Atlas::FourCC type : {kShadeMirrorType, kShadeEdgeType, kShadeHighlightType})
    blocks.push_back({type, 0, 0, ShadeTableBytes(type)});
  blocks.push_back({kShadeCoverageType, 0, 0, std::vector<std::uint8_t>(100, 0xFF)});  // cut short
  const auto path = resource_test::WriteScratchFile("short_tables.rsrc", Atlas::BuildResourceFile("short", blocks));
  const int shortFile = OpenResourceFileByName(path.string());
  ASSERT_NE(shortFile, 0);
  MShadeIcon icon(window_, FWRect(0, 0, 63, 63), true);
  EXPECT_TRUE(AllBackground(icon));
  CloseResourceFile(shortFile);
  std::filesystem::remove(path);
  // Read again from the program's own file: a ball.
  MShadeIcon_FreeTables();
  icon.SetMaterial(MaterialAttributes{}, {255, 0, 0, 0});
  EXPECT_FALSE(AllBackground(icon));
  // Without a window nothing is drawn, and the rendering goes on.
  MShadeIcon lone(nullptr, FWRect(0, 0, 63, 63), false);
  lone.Draw();
  EXPECT_NE(At(lone, 31, 31), lone.Background(31, 31));
}

// Each table missing, one byte short or one byte long: never read, the ball
// shows its background only.
TEST_F(ShadeIconTest, EveryTableOfTheWrongSizeShowsTheBackground) {
  const Atlas::FourCC types[] = {kShadeCoverageType, kShadeMirrorType, kShadeEdgeType, kShadeHighlightType};
  for (Atlas::FourCC bad : types)
    for (int change : {-1, 1, 0}) {  // 0: missing
      SCOPED_TRACE(testing::Message() << "table " << int(bad & 0xFF) << " change " << change);
      std::vector<Atlas::ResourceBlock> blocks;
      for (Atlas::FourCC type : types) {
        std::vector<std::uint8_t> bytes = ShadeTableBytes(type);
        if (type == bad && change == 0) continue;
        if (type == bad) bytes.resize(bytes.size() + change, 0xFF);
        blocks.push_back({type, 0, 0, bytes});
      }
      const auto path = resource_test::WriteScratchFile("sized_tables.rsrc", Atlas::BuildResourceFile("sized", blocks));
      // Without the program's own file a missing table is missing indeed.
      CloseResourceFile(resources_);
      resources_ = 0;
      const int file = OpenResourceFileByName(path.string());
      ASSERT_NE(file, 0);
      MShadeIcon_FreeTables();
      MShadeIcon icon(window_, FWRect(0, 0, 63, 63), true);
      EXPECT_TRUE(AllBackground(icon));
      CloseResourceFile(file);
      std::filesystem::remove(path);
      resources_ = OpenResourceFileByName(resource_test::OwnResourceFilePath());
      ASSERT_NE(resources_, 0);
    }
}

// Material numbers from a damaged scene (no numbers, infinities, huge
// values) shade a ball without an overflow; a mirror brightness that is no
// number is no mirror.
TEST_F(ShadeIconTest, WildMaterialNumbersShadeABall) {
  const float nan = std::nanf(""), inf = INFINITY;
  MaterialAttributes plain;
  InitMaterialAttributes(&plain);
  plain.colour26 = {255, 255, 255, 255};
  plain.colour80 = {255, 200, 100, 50};  // a back colour: the unlit side is shaded too
  plain.colour3 = {200, 255, 255, 255};
  MShadeIcon icon(window_, FWRect(0, 0, 63, 63), false);
  plain.real22 = 0;
  icon.SetMaterial(plain, {255, 0, 0, 0});
  const std::uint64_t noMirror = Digest(icon);
  struct Case {
    const char* name;
    float MaterialAttributes::*real;
    int index;  // into reals50 / reals92 when real is null
    float value;
  } cases[] = {
      {"mirror NaN", &MaterialAttributes::real22, 0, nan},
      {"mirror huge", &MaterialAttributes::real22, 0, 1e30f},
      {"mirror -huge", &MaterialAttributes::real22, 0, -1e30f},
      {"highlight NaN", &MaterialAttributes::real14, 0, nan},
      {"highlight -inf", &MaterialAttributes::real14, 0, -inf},
      {"edge NaN", &MaterialAttributes::real34, 0, nan},
      {"edge inf", &MaterialAttributes::real34, 0, inf},
      {"diffuse NaN", nullptr, 0, nan},
      {"diffuse -huge", nullptr, 0, -1e30f},
      {"highlight level NaN", nullptr, 1, nan},
      {"highlight level huge", nullptr, 1, 1e30f},
      {"mirror edge NaN", nullptr, 2, nan},
      {"edge mix inf", nullptr, 3, inf},
      {"mirror edge power NaN", nullptr, 4, nan},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    MaterialAttributes m = plain;
    m.real22 = 1;
    if (k.real)
      m.*k.real = k.value;
    else if (k.index < 4)
      m.reals50[k.index] = k.value;
    else
      m.reals92[0] = k.value;
    icon.SetMaterial(m, {255, 0, 0, 0});
    const std::uint64_t first = Digest(icon);
    icon.SetMaterial(m, {255, 0, 0, 0});
    EXPECT_EQ(Digest(icon), first);
    EXPECT_FALSE(AllBackground(icon));
  }
  plain.real22 = nan;
  icon.SetMaterial(plain, {255, 0, 0, 0});
  EXPECT_EQ(Digest(icon), noMirror);
}

}  // namespace
