// Frames with lens flares, rendered through the renderer entry with the
// kit's test flare plug-in: its disc is added onto the frame in front of the
// objects or shows behind them, an occluded flare is not drawn, and the
// plug-in's answers decide the frame's outcome.  The frames have an alpha
// channel: the background is transparent.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "control_file_builder.h"
#include "frame_builder.h"
#include "job_record_fixture.h"
#include "plugins/kit/tests/flare/flare_settings.h"

namespace {

constexpr std::uint32_t kFlareLight = 0x40, kVisible = 0x80, kOnScreenOnly = 0x200, kBehind = 0x2000;
constexpr std::uint32_t kSoftRadius = 0x80000;

struct FlareLight {
  double x = 0, y = 0, z = 20;       // eye space
  std::uint32_t flags = kFlareLight | kVisible;
  FlareTestSettings settings;
  float softRadius = 0;              // above 0: written with flag 0x80000, the light's visible size
};

class FlareJobTest : public JobFolderTest {
 protected:
  void SetUp() override {
    JobFolderTest::SetUp();
    log_ = Scratch() + "flare.log";
    setenv("PROBE_LOG", log_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("PROBE_LOG");
    JobFolderTest::TearDown();
  }

  // Two cubes under the flare lights.
  std::int32_t Run(const std::string& name, const std::vector<FlareLight>& flares) {
    std::remove(log_.c_str());
    std::int64_t group = 0;
    ControlJobFile file = CubesPngJob(job_, name, {PathEntry(KIT_FLARE_PATH)}, &group);
    RenderOptionsFields options;
    options.output = 3 | 4;
    AddRenderOptions(file.commands, options);
    AddCamera(file.commands, CameraFields{});
    LightFields ambient;
    ambient.kind = 1;
    std::vector<LightFields> lights{ambient};
    for (const FlareLight& f : flares) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(&f.settings);
      LightFields l = FlareLightFields(f.x, f.y, f.z, f.flags, 3, {bytes, bytes + sizeof f.settings});
      if (f.softRadius > 0) {
        // Its real and two shorts come before the flare's fields.
        ByteWriter soft;
        soft.BE32(std::bit_cast<std::uint32_t>(float(f.softRadius))).BE16(4).BE16(0).Append(l.fields);
        l.flags |= kSoftRadius;
        l.fields = soft.Bytes();
      }
      lights.push_back(l);
    }
    AddLights(file.commands, lights);
    AddBackground(file.commands, BackgroundFields{});
    AddTwoCubes(file.commands, group, {});
    file.commands.Text("QUIT");
    return RunJob(file.Bytes());
  }
  static std::vector<int> At(const std::vector<std::uint8_t>& p, int x, int y) {
    const std::size_t i = std::size_t(y * 64 + x) * 4;
    if (i + 4 > p.size()) return {};
    return {p[i], p[i + 1], p[i + 2], p[i + 3]};
  }
  std::vector<std::string> Log() const { return ReadLines(log_); }
  // The calls the plug-in logged, by their first word.
  std::string Calls() const {
    std::string calls;
    for (const std::string& line : Log()) {
      const std::string word = line.substr(0, line.find(' '));
      if (word == "INIT" || word == "FINI" || word == "GENF" || (word == "SETF" && line.find(" frame ") != std::string::npos))
        calls += (calls.empty() ? "" : " ") + word;
    }
    return calls;
  }
  // The light's projected point from the 'SETF' line.
  std::pair<double, double> Projected() const {
    for (const std::string& line : Log()) {
      const std::size_t at = line.find(" projected ");
      if (line.rfind("SETF", 0) != 0 || at == std::string::npos) continue;
      std::istringstream in(line.substr(at + 11));
      double x = -1, y = -1;
      in >> x >> y;
      return {x, y};
    }
    return {-1, -1};
  }
  // A number the 'SETF' line gives after the word, NaN without one.
  double SetupValue(const std::string& word) const {
    for (const std::string& line : Log()) {
      const std::size_t at = line.find(" " + word + " ");
      if (line.rfind("SETF frame", 0) != 0 || at == std::string::npos) continue;
      std::istringstream in(line.substr(at + word.size() + 2));
      double v = 0;
      if (in >> v) return v;
    }
    return std::nan("");
  }
  bool FlareFilesLeft() const {
    for (const std::string& folder : {Home(), job_, Scratch()})
      for (const char* name : {"ForegroundFlare.temp", "BackgroundFlare.temp"})
        if (Exists(folder + name)) return true;
    return false;
  }

  std::string log_;
};

FlareLight GreenDisc(double x, double y, double z, std::int32_t radius) {
  FlareLight f;
  f.x = x;
  f.y = y;
  f.z = z;
  f.settings.colour = 0xff00c800u;  // (0, 200, 0)
  f.settings.radius = radius;
  return f;
}

TEST_F(FlareJobTest, AForegroundFlareAddsItsDiscOntoTheFrame) {
  ASSERT_EQ(Run("plain", {}), 1);
  // Up and to the right of the right cube, where the frame shows background.
  ASSERT_EQ(Run("flare", {GreenDisc(4, -3.5, 20, 4)}), 1);
  EXPECT_EQ(JobError(), "none");
  EXPECT_EQ(Calls(), "INIT SETF GENF FINI");
  const auto [cx, cy] = Projected();
  ASSERT_GT(cx, 8);
  ASSERT_LT(cx, 56);
  ASSERT_GT(cy, 4);
  ASSERT_LT(cy, 44);
  const std::vector<std::uint8_t> plain = JobPng("plain"), flare = JobPng("flare");
  ASSERT_EQ(plain.size(), 64u * 48 * 4);
  ASSERT_EQ(flare.size(), plain.size());
  const int x = int(cx), y = int(cy);
  EXPECT_EQ(At(plain, x, y), (std::vector<int>{0, 0, 0, 0}));
  // Over the transparent background the flare's brightest channel is the
  // alpha, the colour scaled up by it.
  EXPECT_EQ(At(flare, x, y), (std::vector<int>{0, 255, 0, 200}));
  EXPECT_EQ(At(flare, x - 6, y), At(plain, x - 6, y));  // outside the disc
  EXPECT_EQ(At(flare, 13, 24), At(plain, 13, 24));      // the left cube
  EXPECT_FALSE(FlareFilesLeft());
}

TEST_F(FlareJobTest, ABackgroundFlareShowsBehindTheObjectNotOverIt) {
  ASSERT_EQ(Run("plain", {}), 1);
  // Far behind the left cube; not tested for occlusion, so it is drawn.
  FlareLight behind = GreenDisc(-7.5, 0, 40, 22);
  behind.flags = kFlareLight | kBehind;
  ASSERT_EQ(Run("behind", {behind}), 1);
  EXPECT_EQ(JobError(), "none");
  const auto [cx, cy] = Projected();
  FlareLight front = behind;
  front.flags = kFlareLight;
  ASSERT_EQ(Run("front", {front}), 1);
  const std::vector<std::uint8_t> plain = JobPng("plain"), back = JobPng("behind"), fore = JobPng("front");
  ASSERT_EQ(plain.size(), 64u * 48 * 4);
  ASSERT_EQ(back.size(), plain.size());
  ASSERT_EQ(fore.size(), plain.size());
  const int x = int(cx), y = int(cy);
  ASSERT_NE(At(plain, x, y), At(plain, 0, 0)) << "the disc's centre lies on the cube";
  EXPECT_EQ(At(back, x, y), At(plain, x, y));  // the cube hides it
  EXPECT_NE(At(fore, x, y), At(plain, x, y));  // in front, it lies over the cube
  // Beside the cube, inside the disc, both show it over the background.
  const int bx = x, by = y - 19;
  ASSERT_EQ(At(plain, bx, by), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(At(fore, bx, by), (std::vector<int>{0, 255, 0, 200}));
  EXPECT_EQ(At(back, bx, by), At(fore, bx, by));
  EXPECT_FALSE(FlareFilesLeft());
}

TEST_F(FlareJobTest, AFlareBehindAnObjectIsHidden) {
  ASSERT_EQ(Run("plain", {}), 1);
  // Behind the left cube and tested for occlusion: the cube covers it.
  ASSERT_EQ(Run("hidden", {GreenDisc(-7.5, 0, 40, 14)}), 1);
  EXPECT_EQ(JobError(), "none");
  EXPECT_EQ(Calls().find("GENF"), std::string::npos) << Calls();
  ASSERT_EQ(JobPng("plain").size(), 64u * 48 * 4);
  EXPECT_EQ(JobPng("hidden"), JobPng("plain"));
  // Beside the cube it is seen.
  ASSERT_EQ(Run("seen", {GreenDisc(-7.5, -14, 40, 14)}), 1);
  EXPECT_NE(Calls().find("GENF"), std::string::npos) << Calls();
  EXPECT_NE(JobPng("seen"), JobPng("plain"));
}

TEST_F(FlareJobTest, ALightsVisibleSizeDimsItsFlareByTheShareOnScreen) {
  FlareLight f = GreenDisc(4, -3.5, 20, 4);
  f.flags |= kOnScreenOnly;
  f.softRadius = 1;
  ASSERT_EQ(Run("inside", {f}), 1);
  ASSERT_EQ(JobError(), "none");
  const double whole = SetupValue("intensity"), cx = Projected().first;
  EXPECT_EQ(SetupValue("flaresize"), 1);
  EXPECT_GT(SetupValue("flarescale"), 0);
  ASSERT_GT(whole, 0);
  // The same light moved onto the frame's left edge: about half its disc is
  // on the screen.
  const double pixelsPerUnit = (cx - 32) / f.x;
  ASSERT_GT(pixelsPerUnit, 0);
  f.x = -32 / pixelsPerUnit;
  ASSERT_EQ(Run("edge", {f}), 1);
  ASSERT_EQ(JobError(), "none");
  EXPECT_NEAR(Projected().first, 0, 0.5);
  const double half = SetupValue("intensity");
  EXPECT_GT(half, 0.3 * whole);
  EXPECT_LT(half, 0.7 * whole);
  EXPECT_NE(Calls().find("GENF"), std::string::npos) << Calls();
  // Without 0x200 the samples off the screen count as seen.
  f.flags &= ~kOnScreenOnly;
  ASSERT_EQ(Run("edge", {f}), 1);
  EXPECT_GT(SetupValue("intensity"), 0.9 * whole);
}

TEST_F(FlareJobTest, ThePlugInsAnswersDecideTheFrame) {
  struct Case {
    std::int32_t FlareTestSettings::*answer;
    std::int32_t value;
    std::string error, calls;
  };
  const Case cases[] = {
      {&FlareTestSettings::setupAnswer, 2, "none", "INIT SETF GENF FINI"},
      {&FlareTestSettings::setupAnswer, 8, "none", "INIT SETF GENF FINI"},
      {&FlareTestSettings::setupAnswer, 5, "LENS 4", "INIT SETF FINI"},
      {&FlareTestSettings::initAnswer, 9, "LENS 3", "INIT"},
      {&FlareTestSettings::generateAnswer, 9, "LENS 7", "INIT SETF GENF FINI"},
      {&FlareTestSettings::finishAnswer, 9, "LENS 5", "INIT SETF GENF FINI"},
  };
  for (const Case& c : cases) {
    FlareLight f = GreenDisc(4, -3.5, 20, 4);
    f.settings.*c.answer = c.value;
    f.settings.keptBytes = 4096;  // left to the host to release
    Run("answer", {f});
    EXPECT_EQ(JobError(), c.error) << c.value;
    EXPECT_EQ(Calls(), c.calls) << c.error;
    EXPECT_FALSE(FlareFilesLeft()) << c.error;
  }
}

}  // namespace
