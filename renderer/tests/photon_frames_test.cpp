// Whole frames lit through photons: the tests' lit scene under a point
// light whose 'PHMP' record stores its direct light (mode 3, flag 0x40).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <cstring>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "control_file_builder.h"
#include "frame_builder.h"
#include "job_record_fixture.h"
#include "lit_scene.h"
#include "png_golden.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/bridge/HostRecord.h"
#include "scoped_env.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

namespace {

using lit_scene::kHeight;

// The process's file size limit for its lifetime (0: none); a write past it
// fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uint64_t bytes) : active_(bytes > 0) {
    if (!active_) return;
    getrlimit(RLIMIT_FSIZE, &saved_);
    handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    if (!active_) return;
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  bool active_;
  rlimit saved_{};
  void (*handler_)(int) = nullptr;
};
using lit_scene::kWidth;

class PhotonFramesTest : public JobFolderTest {
 protected:
  std::vector<std::uint8_t> Render(std::int32_t flags, std::int32_t threads, std::string* error) {
    HostRecordSet32(kHRThreadCount, threads);
    const LightFields light = lit_scene::PhotonPointLight(flags);
    const ControlJobFile file = lit_scene::Job(job_, {light});
    WriteBytes(job_ + "job.ccn", file.Bytes());
    CameraMain(record_.data());
    *error = JobError();
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    if (*error == "none") {
      EXPECT_TRUE(ReadPngRGBA(job_ + "frame.png", &rgba, &width, &height));
      EXPECT_EQ(width, kWidth);
      EXPECT_EQ(height, kHeight);
    }
    return rgba;
  }
};

TEST_F(PhotonFramesTest, APhotonLitFrameMatchesItsGoldenAndOneThreadAgreesWithSixteen) {
  std::string error;
  const std::vector<std::uint8_t> one = Render(0x4 | 0x40, 1, &error);
  ASSERT_EQ(error, "none") << ErrorText();
  const std::vector<std::uint8_t> sixteen = Render(0x4 | 0x40, 16, &error);
  ASSERT_EQ(error, "none");
  ASSERT_EQ(one.size(), sixteen.size());
  int worst = 0;
  for (std::size_t i = 0; i < one.size(); ++i) worst = std::max(worst, std::abs(int(one[i]) - int(sixteen[i])));
  EXPECT_LE(worst, 1);
  EXPECT_TRUE(MatchesGoldenRGBA("photon_point_light", sixteen, kWidth, kHeight, 2));
  // The ground beside the cube is lit by the photons, brighter near the light.
  auto at = [&](int x, int y) { return int(sixteen[(std::size_t(y) * kWidth + x) * 4 + 1]); };
  EXPECT_GT(at(40, 92), 20);
  EXPECT_GT(at(40, 92), at(5, 118));
}

// Jobs whose photon light keeps its photons in a named file.
class PhotonFileFramesTest : public PhotonFramesTest {
 protected:
  // Renders the frames, each lit by its light; the file is table entry 2 + frames.
  std::string RenderFrames(const std::vector<LightFields>& lights, int floorCells = 1, float ambient = 0.1f) {
    HostRecordSet32(kHRThreadCount, 4);
    std::vector<std::vector<LightFields>> frames;
    for (const LightFields& l : lights) frames.push_back({l});
    WriteBytes(job_ + "job.ccn", lit_scene::Frames(job_, frames, {"light.phm"}, floorCells, ambient).Bytes());
    // Each job starts with a clear error, as the host hands it a fresh record.
    Atlas::StoreLE32(record_.data() + kHRErrorNumber, 0);
    {
      const FileSizeLimit limit(sizeLimit_);
      CameraMain(record_.data());
    }
    return JobError();
  }
  // Files the job writes beside the photon file (a partial file left behind).
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(job_))
      if (entry.path().filename().string().starts_with(".light.phm")) names.push_back(entry.path().filename());
    return names;
  }
  // While set, the job's writes stop at this many bytes a file, as on a full disk.
  std::uint64_t sizeLimit_ = 0;
  LightFields Light(std::size_t frames, std::int32_t flags, double x = 0) {
    return lit_scene::PhotonPointLight(0x4 | 0x40 | 0x10 | flags, static_cast<std::int32_t>(2 + frames), x);
  }
  std::vector<std::uint8_t> Frame(int k) {
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    EXPECT_TRUE(ReadPngRGBA(job_ + "frame" + std::to_string(k) + ".png", &rgba, &width, &height));
    return rgba;
  }
  static int Worst(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    EXPECT_EQ(a.size(), b.size());
    int worst = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
  }
  // The file's inode: a rewrite puts a new file in its place.
  std::uint64_t Inode() const {
    struct stat st {};
    return stat((job_ + "light.phm").c_str(), &st) == 0 ? st.st_ino : 0;
  }
};

TEST_F(PhotonFileFramesTest, ALaterFrameLoadsTheFileAndGivesTheSamePicture) {
  ASSERT_EQ(RenderFrames({Light(2, 0), Light(2, 0)}), "none") << ErrorText();
  EXPECT_LE(Worst(Frame(1), Frame(2)), 1);
  const std::vector<std::uint8_t> written = ReadBytes(job_ + "light.phm");
  ASSERT_GT(written.size(), 200000u);
  EXPECT_EQ(std::string(written.begin(), written.begin() + 4), "LGHT");
  const std::vector<std::uint8_t> first = Frame(1);
  // A later job with the same light loads the file: it stays as it was.
  const std::uint64_t inode = Inode();
  ASSERT_EQ(RenderFrames({Light(1, 0)}), "none") << ErrorText();
  EXPECT_EQ(Inode(), inode);
  EXPECT_EQ(ReadBytes(job_ + "light.phm"), written);
  EXPECT_LE(Worst(first, Frame(1)), 1);
  EXPECT_TRUE(MatchesGoldenRGBA("photon_point_light", Frame(1), kWidth, kHeight, 2));
  // Moved by 0.001 the light emits again and rewrites the file.
  ASSERT_EQ(RenderFrames({Light(1, 0, 0.001)}), "none") << ErrorText();
  EXPECT_NE(Inode(), inode);
  EXPECT_NE(ReadBytes(job_ + "light.phm"), written);
}

TEST_F(PhotonFileFramesTest, AnIncompatibleFileIsAnErrorWhenTheLightAsksAndTheFilesStay) {
  ASSERT_EQ(RenderFrames({Light(1, 0)}), "none") << ErrorText();
  const std::vector<std::uint8_t> written = ReadBytes(job_ + "light.phm");
  const std::vector<std::uint8_t> control = ReadBytes(job_ + "job.ccn");
  EXPECT_EQ(RenderFrames({Light(1, 0x100, 0.001)}), "PHMP -37");
  EXPECT_EQ(ErrorText().rfind("Incompatible Photon Map File: ", 0), 0u) << ErrorText();
  EXPECT_NE(ErrorText().find("light.phm"), std::string::npos);
  EXPECT_EQ(ReadBytes(job_ + "light.phm"), written);
  EXPECT_TRUE(Exists(job_ + "job.ccn"));
  EXPECT_NE(ReadBytes(job_ + "job.ccn"), control);  // the second job's, kept
}

TEST_F(PhotonFileFramesTest, ALightThatLightsNothingKeepsAnEmptyListThatLoads) {
  LightFields dark = Light(2, 0);
  dark.intensity = 0;
  ASSERT_EQ(RenderFrames({dark, dark}), "none") << ErrorText();
  const std::vector<std::uint8_t> b = ReadBytes(job_ + "light.phm");
  ASSERT_GE(b.size(), 8u);
  EXPECT_EQ(std::string(b.end() - 8, b.end() - 4), "PHOT");
  EXPECT_EQ(Atlas::LoadBE32(b.data() + b.size() - 4), 0u);
  EXPECT_LE(Worst(Frame(1), Frame(2)), 1);
}

TEST_F(PhotonFileFramesTest, ATemporaryFileServesTheJob) {
  ASSERT_EQ(RenderFrames({Light(2, 0x8), Light(2, 0x8)}), "none") << ErrorText();
  EXPECT_LE(Worst(Frame(1), Frame(2)), 1);
  EXPECT_FALSE(Exists(job_ + "light.phm"));  // the temporary file replaces the named one
  // The temporary file goes with the job's other temporary files.
  for (const auto& entry : std::filesystem::directory_iterator(job_))
    EXPECT_FALSE(entry.path().filename().string().starts_with("photon_")) << entry.path();
}

// Where a file's body starts: after the header's fixed fields and its
// sub-records up to the end mark.
std::size_t BodyStart(const std::vector<std::uint8_t>& b) {
  std::size_t at = 156;
  while (at + 8 <= b.size() && Atlas::LoadBE32(b.data() + at) != 0) at += 8 + Atlas::LoadBE32(b.data() + at + 4);
  return at + 8;
}

// A finely tessellated floor baked into its vertex colours, without an
// ambient light (baked light stands in for the ambient light's).
class PhotonVertexBakeTest : public PhotonFileFramesTest {
 protected:
  std::string RenderFloor(const std::vector<LightFields>& lights) { return RenderFrames(lights, 64, 0); }
};

TEST_F(PhotonVertexBakeTest, BakedVerticesMatchTheLivePhotonsAndALaterFrameLoadsThem) {
  ASSERT_EQ(RenderFloor({lit_scene::PhotonPointLight(0x4 | 0x40)}), "none") << ErrorText();
  const std::vector<std::uint8_t> live = Frame(1);
  ASSERT_EQ(RenderFloor({Light(2, 0x400), Light(2, 0x400)}), "none") << ErrorText();
  const std::vector<std::uint8_t> baked = Frame(1);
  ASSERT_EQ(live.size(), baked.size());
  double sum = 0;
  for (std::size_t i = 0; i < live.size(); ++i) sum += std::abs(int(live[i]) - int(baked[i]));
  EXPECT_LE(sum / live.size(), 3.0);
  // Away from the floor's near edge (row 110), where a vertex sees photons on one side only.
  const std::size_t inside = std::size_t(104) * kWidth * 4;
  EXPECT_LE(Worst(std::vector<std::uint8_t>(live.begin(), live.begin() + inside),
                  std::vector<std::uint8_t>(baked.begin(), baked.begin() + inside)), 12);
  EXPECT_LE(Worst(baked, Frame(2)), 1);
  // The file: the header, then one vertex record of the floor's 65 x 65 vertices.
  const std::vector<std::uint8_t> written = ReadBytes(job_ + "light.phm");
  const std::size_t record = BodyStart(written);
  ASSERT_EQ(written.size(), record + 8 + 65 * 65 * 4);
  EXPECT_EQ(std::string(written.begin() + record, written.begin() + record + 4), "VERT");
  EXPECT_EQ(Atlas::LoadBE32(written.data() + record + 4), 65u * 65 * 4);
  const std::uint64_t inode = Inode();
  ASSERT_EQ(RenderFloor({Light(1, 0x400)}), "none") << ErrorText();
  EXPECT_EQ(Inode(), inode);
  EXPECT_EQ(ReadBytes(job_ + "light.phm"), written);
  EXPECT_LE(Worst(baked, Frame(1)), 1);
}

// The doubling of a bounced curve that doubles values below 0.4: where the
// plain frame is dark, the curved one is twice as bright: on the whole, and
// byte by byte within `tolerance` (0: not compared byte by byte, for the
// database, whose mesh follows the light it bakes).
void ExpectDoubledWhereDark(const std::vector<std::uint8_t>& plain, const std::vector<std::uint8_t>& doubled,
                            int tolerance) {
  ASSERT_EQ(doubled.size(), plain.size());
  int compared = 0;
  double sumPlain = 0, sumDoubled = 0;
  for (std::size_t i = 0; i < plain.size(); ++i) {
    if (i % 4 == 3 || plain[i] < 10 || plain[i] > 35) continue;
    ++compared;
    sumPlain += plain[i];
    sumDoubled += doubled[i];
    if (tolerance > 0) {
      EXPECT_NEAR(doubled[i], 2 * plain[i], tolerance) << "byte " << i;
    }
  }
  ASSERT_GT(compared, 200);
  EXPECT_NEAR(sumDoubled / sumPlain, 2.0, 0.05);
}

LightFields WithDoublingCurve(LightFields light) {
  ByteWriter ext;
  ext.Append(light.extension).Text("CSTB").BE32(16).F32(0.4f).F32(0.8f).F32(0.9f).F32(0.95f);
  light.extension = ext.Bytes();
  return light;
}

// A light with a bounced curve whose photons are baked: its baked light goes
// through the curve, which doubles values below 0.4 (below 82 on the 0.8 grey
// floor), vertex by vertex before the colours are interpolated.
TEST_F(PhotonVertexBakeTest, ABakedLightsColoursGoThroughItsBouncedCurve) {
  ASSERT_EQ(RenderFloor({Light(1, 0x400)}), "none") << ErrorText();
  const std::vector<std::uint8_t> plain = Frame(1);
  // A fresh bake, not the file of the light without its curve.
  std::filesystem::remove(job_ + "light.phm");
  ASSERT_EQ(RenderFloor({WithDoublingCurve(Light(1, 0x400))}), "none") << ErrorText();
  ExpectDoubledWhereDark(plain, Frame(1), 3);
}

// A photon list or a vertex bake whose write fails (a full disk) fails the
// job and keeps the earlier file, with nothing left beside it.
TEST_F(PhotonVertexBakeTest, AFailedWriteKeepsTheEarlierFile) {
  struct Case {
    const char* name;
    std::int32_t flags;
    int floorCells;
  };
  for (const Case& c : {Case{"photon list", 0, 1}, Case{"vertex bake", 0x400, 64}}) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(RenderFrames({Light(1, c.flags)}, c.floorCells, 0), "none") << ErrorText();
    const std::vector<std::uint8_t> written = ReadBytes(job_ + "light.phm");
    sizeLimit_ = written.size() / 2;
    EXPECT_NE(RenderFrames({Light(1, c.flags, 0.001)}, c.floorCells, 0), "none");
    sizeLimit_ = 0;
    EXPECT_EQ(ReadBytes(job_ + "light.phm"), written);
    EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  }
}

TEST_F(PhotonVertexBakeTest, AFileOfAnotherVertexCountIsBakedAgain) {
  ASSERT_EQ(RenderFloor({Light(1, 0x400)}), "none") << ErrorText();
  std::vector<std::uint8_t> b = ReadBytes(job_ + "light.phm");
  const std::size_t record = BodyStart(b);
  Atlas::StoreBE32(b.data() + record + 4, 64 * 65 * 4);  // another group's count
  WriteBytes(job_ + "light.phm", b);
  const std::uint64_t inode = Inode();
  ASSERT_EQ(RenderFloor({Light(1, 0x400)}), "none") << ErrorText();
  EXPECT_NE(Inode(), inode);
  EXPECT_EQ(Atlas::LoadBE32(ReadBytes(job_ + "light.phm").data() + record + 4), 65u * 65 * 4);
}

TEST_F(PhotonVertexBakeTest, ATinyTwoSidedAreaLightLightsAsThePointLightAndOtherAreaLightsAreSampled) {
  ASSERT_EQ(RenderFloor({Light(1, 0x400)}), "none") << ErrorText();
  const std::vector<std::uint8_t> point = Frame(1);
  // Its photons leave one point over the whole sphere, as the point light's.
  ASSERT_EQ(RenderFloor({lit_scene::WithArea(Light(1, 0x400), 0.001f)}), "none") << ErrorText();
  const std::vector<std::uint8_t> area = Frame(1);
  // The file names the light an area light of that size.
  const std::vector<std::uint8_t> file = ReadBytes(job_ + "light.phm");
  ASSERT_GT(file.size(), 180u);
  EXPECT_EQ(Atlas::LoadBE32(file.data() + 8), 3u);
  EXPECT_EQ(std::string(file.begin() + 156, file.begin() + 160), "AREA");
  const std::uint32_t width = Atlas::LoadBE32(file.data() + 164);
  float w = 0;
  std::memcpy(&w, &width, 4);
  EXPECT_EQ(w, 0.001f);
  // A later job finds the file matching the light and loads it.
  const std::uint64_t inode = Inode();
  ASSERT_EQ(RenderFloor({lit_scene::WithArea(Light(1, 0x400), 0.001f)}), "none") << ErrorText();
  EXPECT_EQ(Inode(), inode);
  EXPECT_EQ(ReadBytes(job_ + "light.phm"), file);
  EXPECT_LE(Worst(area, Frame(1)), 1);
  ASSERT_EQ(point.size(), area.size());
  double sum = 0, lit = 0;
  for (std::size_t i = 0; i < point.size(); ++i) {
    sum += std::abs(int(point[i]) - int(area[i]));
    lit += area[i];
  }
  EXPECT_LE(sum / point.size(), 3.0);
  EXPECT_GT(lit / area.size(), 20.0);
  // Kept for the render in photon mode 3, it lights the floor as well.
  ASSERT_EQ(RenderFloor({lit_scene::WithArea(lit_scene::PhotonPointLight(0x4 | 0x40), 0.001f)}), "none") << ErrorText();
  const std::vector<std::uint8_t> live = Frame(1);
  sum = 0;
  for (std::size_t i = 0; i < point.size(); ++i) sum += std::abs(int(point[i]) - int(live[i]));
  EXPECT_LE(sum / point.size(), 3.0);
  // Lights that shading samples take the area-light sampler.
  Atlas::StoreLE32(record_.data() + kHRErrorNumber, 0);
  EXPECT_EQ(RenderFloor({lit_scene::WithArea(lit_scene::PhotonPointLight(0x2 | 0x40), 1)}), "none") << ErrorText();
  Atlas::StoreLE32(record_.data() + kHRErrorNumber, 0);
  LightFields plain = lit_scene::PhotonPointLight(0x4);
  plain.extension.clear();
  EXPECT_EQ(RenderFloor({lit_scene::WithArea(plain, 1)}), "none") << ErrorText();
}

// The ground alone as a grid, baked into the database of a named file.
class PhotonDataBaseBakeTest : public PhotonFileFramesTest {
 protected:
  // The renderer folder, where the check writes "Photon_Error.txt", in the scratch folder.
  void SetUp() override {
    PhotonFileFramesTest::SetUp();
    data_.emplace("XDG_DATA_HOME", Scratch() + "data");
  }
  void TearDown() override {
    data_.reset();
    PhotonFileFramesTest::TearDown();
  }
  std::string RendererFolder() const { return Scratch() + "data/Radeda/"; }
  std::optional<ScopedEnv> data_;
  static constexpr int kCells = 1;
  LightFields Baked(std::size_t frames, std::int32_t flags = 0, double x = 0) {
    return lit_scene::WithBake(Light(frames, 0x400 | 0x800 | flags, x), 0.1f, 100);
  }
  std::string RenderFloor(const std::vector<LightFields>& lights) { return RenderFrames(lights, kCells, 0); }
};

TEST_F(PhotonDataBaseBakeTest, ABakedFloorMatchesTheLivePhotonsAndALaterFrameLoadsTheFile) {
  ASSERT_EQ(RenderFloor({lit_scene::PhotonPointLight(0x4 | 0x40)}), "none") << ErrorText();
  const std::vector<std::uint8_t> live = Frame(1);
  ASSERT_EQ(RenderFloor({Baked(2), Baked(2)}), "none") << ErrorText();
  const std::vector<std::uint8_t> baked = Frame(1);
  ASSERT_EQ(live.size(), baked.size());
  double sum = 0;
  for (std::size_t i = 0; i < live.size(); ++i) sum += std::abs(int(live[i]) - int(baked[i]));
  EXPECT_LE(sum / live.size(), 3.0);
  // The cube's faces agree too: its front face, seen from the side its baked
  // normal turns away from, takes the unlit back colours.  The bake blurs the
  // cube's shadow over one segment (rows 80 to 95).
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int k = 0; k < 3; ++k) {
        const std::size_t i = (std::size_t(y) * kWidth + x) * 4 + k;
        ASSERT_LE(std::abs(int(live[i]) - int(baked[i])), y >= 80 && y <= 95 ? 24 : 12) << x << ", " << y;
      }
  EXPECT_LE(Worst(baked, Frame(2)), 1);
  const std::vector<std::uint8_t> written = ReadBytes(job_ + "light.phm");
  const std::size_t record = BodyStart(written);
  ASSERT_GT(written.size(), record + 36);
  EXPECT_EQ(std::string(written.begin() + record, written.begin() + record + 4), "GRUP");
  // A later job loads the file without baking again.
  const std::uint64_t inode = Inode();
  ASSERT_EQ(RenderFloor({Baked(1)}), "none") << ErrorText();
  EXPECT_EQ(Inode(), inode);
  EXPECT_EQ(ReadBytes(job_ + "light.phm"), written);
  EXPECT_LE(Worst(baked, Frame(1)), 1);
}

// The database bake of a light with a bounced curve goes through the curve too.
TEST_F(PhotonDataBaseBakeTest, ABakedLightsDataBaseGoesThroughItsBouncedCurve) {
  ASSERT_EQ(RenderFloor({Baked(1)}), "none") << ErrorText();
  const std::vector<std::uint8_t> plain = Frame(1);
  std::filesystem::remove(job_ + "light.phm");
  ASSERT_EQ(RenderFloor({WithDoublingCurve(Baked(1))}), "none") << ErrorText();
  ExpectDoubledWhereDark(plain, Frame(1), 0);
}

// Damaged database files, their facet words included: refused by the check,
// with the file's error 'PHMP' -37 when the light asks and otherwise by
// baking again; a refused file is not replaced.
TEST_F(PhotonDataBaseBakeTest, DamagedDataBaseFilesAreRefusedAndKept) {
  ASSERT_EQ(RenderFloor({Baked(1)}), "none") << ErrorText();
  const std::vector<std::uint8_t> good = ReadBytes(job_ + "light.phm");
  const std::size_t at = BodyStart(good);
  auto word = [&](const std::vector<std::uint8_t>& b, std::size_t k) { return Atlas::LoadBE32(b.data() + at + k); };
  const std::uint32_t L = word(good, 24), D = word(good, 16);
  const std::uint32_t T = word(good, 32 + L);
  ASSERT_EQ(D, L + T);
  const std::size_t words = at + 36 + L;
  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const char* errorFile;  // the start of "Photon_Error.txt" after its first line, or null
  };
  const std::string renderer = RendererFolder() + "Photon_Error.txt";
  const Case cases[] = {
      {"cut in the record head", [&](auto& b) { b.resize(at + 10); }, nullptr},
      {"cut in the colours", [&](auto& b) { b.resize(at + 28 + L / 2); }, nullptr},
      {"cut in the words", [&](auto& b) { b.resize(words + T / 2); }, nullptr},
      {"last byte cut", [&](auto& b) { b.pop_back(); }, nullptr},
      {"vertex count 2^31 - 1", [&](auto& b) { Atlas::StoreBE32(b.data() + at + 8, 0x7FFFFFFF); },
       "Vertices count mismatch: stored in map = 2147483647, actual = 4\n"},
      {"L beyond D", [&](auto& b) { Atlas::StoreBE32(b.data() + at + 24, D + 8); }, nullptr},
      {"L not a multiple of 8", [&](auto& b) { Atlas::StoreBE32(b.data() + at + 24, L + 4); }, nullptr},
      {"huge L", [&](auto& b) { Atlas::StoreBE32(b.data() + at + 24, 0x7FFFFFF8); }, nullptr},
      {"D unequal to L + T", [&](auto& b) { Atlas::StoreBE32(b.data() + at + 16, D + 4); },
       "Summary size mismatch: "},
      {"a corner at the point count", [&](auto& b) { Atlas::StoreBE32(b.data() + words, L / 8); }, nullptr},
      {"a node whose first child runs past its facet",
       [&](auto& b) { Atlas::StoreBE32(b.data() + words + 12, Atlas::LoadBE32(b.data() + words + 12) | 0x7FFF << 2); },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(renderer);
    std::vector<std::uint8_t> bad = good;
    c.damage(bad);
    WriteBytes(job_ + "light.phm", bad);
    EXPECT_EQ(RenderFloor({Baked(1, 0x100)}), "PHMP -37") << ErrorText();
    EXPECT_EQ(ErrorText().rfind("Incompatible Photon Map File: ", 0), 0u) << ErrorText();
    EXPECT_NE(ErrorText().find("light.phm"), std::string::npos) << ErrorText();
    EXPECT_EQ(ReadBytes(job_ + "light.phm"), bad);
    if (c.errorFile) {
      const std::vector<std::uint8_t> text = ReadBytes(renderer);
      const std::string s(text.begin(), text.end());
      EXPECT_EQ(s.rfind("Error loading photon map ", 0), 0u) << s;
      const std::size_t blank = s.find("\n\n");
      ASSERT_NE(blank, std::string::npos) << s;
      EXPECT_EQ(s.substr(blank + 2, std::strlen(c.errorFile)), c.errorFile) << s;
    }
  }
  // Without the light's demand for a matching file every damaged one is baked again.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ", baked again");
    std::vector<std::uint8_t> bad = good;
    c.damage(bad);
    WriteBytes(job_ + "light.phm", bad);
    ASSERT_EQ(RenderFloor({Baked(1)}), "none") << ErrorText();
    // The emission is random: the colours differ, the record's sizes and words do not.
    const std::vector<std::uint8_t> again = ReadBytes(job_ + "light.phm");
    ASSERT_EQ(again.size(), good.size());
    EXPECT_TRUE(std::equal(good.begin(), good.begin() + at + 28, again.begin()));
    EXPECT_TRUE(std::equal(good.begin() + words - 8, good.end(), again.begin() + words - 8));
  }
}

// "Photon_Error.txt" that cannot be written (a folder in its place) changes
// nothing but itself: the check still refuses the file, and nothing is left
// in the renderer folder.
TEST_F(PhotonDataBaseBakeTest, AnErrorFileThatCannotBeWrittenLeavesTheCheckAsItWas) {
  ASSERT_EQ(RenderFloor({Baked(1)}), "none") << ErrorText();
  std::vector<std::uint8_t> bad = ReadBytes(job_ + "light.phm");
  Atlas::StoreBE32(bad.data() + BodyStart(bad) + 8, 5);  // another vertex count
  const std::string folder = RendererFolder();
  std::filesystem::remove(folder + "Photon_Error.txt");
  std::filesystem::create_directories(folder + "Photon_Error.txt");
  WriteBytes(job_ + "light.phm", bad);
  EXPECT_EQ(RenderFloor({Baked(1, 0x100)}), "PHMP -37") << ErrorText();
  EXPECT_EQ(ReadBytes(job_ + "light.phm"), bad);
  ASSERT_EQ(RenderFloor({Baked(1)}), "none") << ErrorText();
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"Photon_Error.txt"});
  EXPECT_TRUE(std::filesystem::is_directory(folder + "Photon_Error.txt"));
}

}  // namespace
