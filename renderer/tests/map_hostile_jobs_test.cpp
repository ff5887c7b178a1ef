// Maps of hostile jobs, rendered whole: map settings that are no numbers or
// out of every range, pictures whose headers claim far more than their files
// hold, and a map file replaced after a load that failed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "job_record_fixture.h"
#include "own_image_bytes.h"
#include "record_bodies.h"
#include "renderer/bridge/HostRecord.h"
#include "textured_square_job.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr std::uint16_t kRepeat = (1u << 15) | (1u << 14);
constexpr std::uint16_t kMirror = kRepeat | (1u << 10) | (1u << 9);

class MapHostileJobTest : public JobFolderTest {
 protected:
  // Renders the square with the checker map of these settings over the
  // picture `name` (written with `bytes` unless empty); the job's error.
  std::string Render(const MapFields& map, const std::string& name = "checker.img",
                     const std::vector<std::uint8_t>& bytes = {}) {
    std::remove((job_ + "frame.png").c_str());
    SquareScene scene;
    scene.mapName = name;
    ByteWriter records;
    Inline(records, "TMAP", TMAPBody(map));
    scene.records = records.Bytes();
    if (name == "checker.img") {
      TexturedSquareJob(job_, map);  // writes the checker
    } else {
      SaveFile(job_ + name, bytes);
    }
    RunJob(SquareJob(job_, scene).Bytes(), 2);
    return JobError();
  }
  // The picture: its file bytes, and those with the JPEG frame header saying
  // width x height.
  static std::vector<std::uint8_t> Fixture(const std::string& name) {
    return ReadBytes(std::string(TEST_DATA_DIR) + "/maps/" + name);
  }
  static std::vector<std::uint8_t> ClaimingSize(std::vector<std::uint8_t> jpeg, int width, int height) {
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i)
      if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
        Atlas::StoreBE16(jpeg.data() + i + 5, std::uint16_t(height));
        Atlas::StoreBE16(jpeg.data() + i + 7, std::uint16_t(width));
        return jpeg;
      }
    ADD_FAILURE() << "no frame header";
    return jpeg;
  }
};

struct SettingsCase {
  const char* name;
  std::function<void(MapFields&)> change;
};

// Whatever the control file puts into a map's numbers, the frame ends with
// the texture module's report or is rendered whole; nothing is read outside a
// map (the sanitizers watch) and no stage is missing.
TEST_F(MapHostileJobTest, ExtremeSettingsEndWithAReportOrAWholeFrame) {
  std::vector<SettingsCase> cases = {
      {"centre not finite", [](MapFields& m) { m.centre[0] = kNaN, m.centre[1] = kInf; }},
      {"centre 1e30", [](MapFields& m) { m.centre[0] = 1e30f, m.centre[1] = -1e30f; }},
      {"scale NaN", [](MapFields& m) { m.scale[0] = kNaN; }},
      {"scale 1e-30", [](MapFields& m) { m.scale[0] = m.scale[1] = 1e-30f; }},
      {"scale 1e30", [](MapFields& m) { m.scale[0] = 1e30f; }},
      {"matrix 1e300", [](MapFields& m) { m.matrix.m[0][0] = m.matrix.m[3][0] = 1e300; }},
      {"matrix NaN", [](MapFields& m) { m.matrix.m[3][1] = std::nan(""); }},
      {"rect empty", [](MapFields& m) { m.rect[2] = m.rect[3] = 0; }},
      {"rect far negative", [](MapFields& m) { m.rect[0] = m.rect[1] = -30000; }},
      {"rect past the picture", [](MapFields& m) { m.rect[2] = m.rect[3] = 32767; }},
      {"footprint NaN", [](MapFields& m) { m.minBlur = kNaN; }},
      {"footprint infinite", [](MapFields& m) { m.minBlur = kInf; }},
      {"footprint 1e30", [](MapFields& m) { m.minBlur = 1e30f; }},
      {"grid 65535 of 1e6 texels", [](MapFields& m) { m.blurSamples = 65535, m.minBlur = 1e6f; }},
      {"grid 1", [](MapFields& m) { m.blurSamples = 1; }},
      {"repeat past 1e30", [](MapFields& m) { m.flags |= kRepeat, m.centre[0] = 1e30f, m.centre[1] = -1e30f; }},
      {"repeat of tiles 1e-20", [](MapFields& m) { m.flags |= kRepeat, m.scale[0] = m.scale[1] = 1e-20f; }},
      {"mirror past -1e30", [](MapFields& m) { m.flags |= kMirror, m.centre[0] = -1e30f, m.centre[1] = 3e9f; }},
      {"mirror NaN", [](MapFields& m) { m.flags |= kMirror, m.centre[0] = kNaN; }},
      {"mirror footprint 1e30", [](MapFields& m) { m.flags |= kMirror, m.minBlur = 1e30f; }},
      {"footprint from neighbours", [](MapFields& m) { m.flags |= 1u << 5, m.scale[0] = 1e-30f; }},
      {"frame 2^31 - 1", [](MapFields& m) { m.frameIndex = 0x7fffffff; }},
      {"frame -5", [](MapFields& m) { m.frameIndex = -5; }},
      {"bump NaN", [](MapFields& m) { m.mode = 1, m.value = kNaN; }},
      {"bump infinite", [](MapFields& m) { m.mode = 1, m.value = kInf; }},
      {"normal 1e30", [](MapFields& m) { m.mode = 27, m.value = 1e30f; }},
  };
  for (std::int16_t p : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 255}) {
    cases.push_back({"projections, NaN", [p](MapFields& m) { m.projection = p, m.centre[0] = m.scale[2] = kNaN; }});
    cases.push_back({"projections, 1e30", [p](MapFields& m) { m.projection = p, m.centre[0] = m.scale[2] = 1e30f; }});
  }
  for (const SettingsCase& c : cases) {
    MapFields m = SquareChecker();
    c.change(m);
    SCOPED_TRACE(std::string(c.name) + ", projection " + std::to_string(m.projection));
    const std::string error = Render(m);
    if (error == "none") {
      EXPECT_EQ(JobPng("frame").size(), 64u * 64 * 4);
    } else {
      EXPECT_EQ(error.substr(0, 4), "TRTN");
    }
  }
}

// A header claiming a picture its file cannot hold reports a damaged map, as
// every reader does for it, not a map too large for memory (which sent the
// user to convert a file of a few hundred bytes).
TEST_F(MapHostileJobTest, PicturesClaimingMoreThanTheirFilesHoldAreDamagedMaps) {
  OwnFrame own = RGBFrame(8, 8, 1);
  own.bottom = own.right = 32767;
  std::vector<std::uint8_t> tga(18 + 100, 0x80);
  tga[2] = 2, tga[16] = 24;
  Atlas::StoreLE16(tga.data() + 12, 65535);
  Atlas::StoreLE16(tga.data() + 14, 65535);
  struct Claim {
    std::string name;
    std::vector<std::uint8_t> bytes;
    std::string error;
  };
  for (const Claim& c : {Claim{"m.img", OwnImageBytes({own}), "TRTN 25"}, Claim{"m.tga", tga, "TRTN 9"},
                         Claim{"m.jpg", ClaimingSize(Fixture("grey.jpg"), 65500, 4000), "TRTN 9"},
                         Claim{"m.jpg", ClaimingSize(Fixture("progressive.jpg"), 65500, 4000), "TRTN 9"},
                         Claim{"m.jpg", ClaimingSize(Fixture("cmyk.jpg"), 16384, 16384), "TRTN 9"}}) {
    SCOPED_TRACE(c.name + " of " + std::to_string(c.bytes.size()) + " bytes");
    EXPECT_EQ(Render(SquareChecker(), c.name, c.bytes), c.error) << ErrorText();
    EXPECT_TRUE(JobPng("frame").empty());
  }
}

// A JPEG map that fails after its probe (here for memory) and is then
// replaced by a good picture of the same name: the next job reads the new
// file, where it took the decode the failed load left open, with the old
// header over the new bytes.
TEST_F(MapHostileJobTest, AMapReplacedAfterALoadThatFailedIsReadAgain) {
  const std::vector<std::uint8_t> grey = Fixture("grey.jpg");
  ASSERT_EQ(Render(SquareChecker(), "m.jpg", grey), "none");
  const std::vector<std::uint8_t> before = JobPng("frame");
  ASSERT_EQ(before.size(), 64u * 64 * 4);
  // 4000 x 4000 with a comment that makes the file big enough to hold it,
  // in a budget too small for its pixels.
  std::vector<std::uint8_t> big = ClaimingSize(grey, 4000, 4000);
  std::vector<std::uint8_t> comment = {0xFF, 0xFE, 0xFF, 0xFF};
  comment.resize(2 + 0xFFFF);
  big.insert(big.begin() + 2, comment.begin(), comment.end());
  Atlas::StoreLE64(record_.data() + kHRMemoryLimit, std::uint64_t(12) << 20);
  Render(SquareChecker(), "m.jpg", big);
  ASSERT_EQ(Field(kHRErrorNumber), 12) << ErrorText();  // its pixels are refused
  Atlas::StoreLE64(record_.data() + kHRMemoryLimit, std::uint64_t(64) << 20);
  EXPECT_EQ(Render(SquareChecker(), "m.jpg", grey), "none") << ErrorText();
  EXPECT_TRUE(JobPng("frame") == before) << "the old picture's header over the new bytes";
}

}  // namespace
