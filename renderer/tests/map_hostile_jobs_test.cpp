// Maps of hostile jobs, rendered whole: pictures whose headers claim far more
// than their files hold, and a map file replaced after a load that failed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "job_record_fixture.h"
#include "map_reader_fixture.h"
#include "own_image_bytes.h"
#include "record_bodies.h"
#include "renderer/bridge/HostRecord.h"
#include "textured_square_job.h"

namespace {

class MapHostileJobTest : public JobFolderTest {
 protected:
  // Renders the square with the checker map's settings over the picture
  // `name`, written with these bytes; the job's error.
  std::string Render(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::remove((job_ + "frame.png").c_str());
    SquareScene scene;
    scene.mapName = name;
    ByteWriter records;
    Inline(records, "TMAP", TMAPBody(SquareChecker()));
    scene.records = records.Bytes();
    SaveFile(job_ + name, bytes);
    RunJob(SquareJob(job_, scene).Bytes(), 2);
    return JobError();
  }
  // The bytes of the map fixture.
  static std::vector<std::uint8_t> Fixture(const std::string& name) {
    return ReadBytes(std::string(TEST_DATA_DIR) + "/maps/" + name);
  }
};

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
                         Claim{"m.jpg", JPEGClaimingSize(Fixture("grey.jpg"), 65500, 4000), "TRTN 9"},
                         Claim{"m.jpg", JPEGClaimingSize(Fixture("progressive.jpg"), 65500, 4000), "TRTN 9"},
                         Claim{"m.jpg", JPEGClaimingSize(Fixture("cmyk.jpg"), 16384, 16384), "TRTN 9"}}) {
    SCOPED_TRACE(c.name + " of " + std::to_string(c.bytes.size()) + " bytes");
    EXPECT_EQ(Render(c.name, c.bytes), c.error) << ErrorText();
    EXPECT_TRUE(JobPng("frame").empty());
  }
}

// A JPEG map that fails after its probe (here for memory) and is then
// replaced by a good picture of the same name: the next job reads the new
// file whole, not through a decode the failed load left open, whose header
// is the old file's.
TEST_F(MapHostileJobTest, AMapReplacedAfterALoadThatFailedIsReadAgain) {
  const std::vector<std::uint8_t> grey = Fixture("grey.jpg");
  ASSERT_EQ(Render("m.jpg", grey), "none");
  const std::vector<std::uint8_t> before = JobPng("frame");
  ASSERT_EQ(before.size(), 64u * 64 * 4);
  // 4000 x 4000 with a comment that makes the file big enough to hold it,
  // in a budget too small for its pixels.
  std::vector<std::uint8_t> big = JPEGClaimingSize(grey, 4000, 4000);
  std::vector<std::uint8_t> comment = {0xFF, 0xFE, 0xFF, 0xFF};
  comment.resize(2 + 0xFFFF);
  big.insert(big.begin() + 2, comment.begin(), comment.end());
  Atlas::StoreLE64(record_.data() + kHRMemoryLimit, std::uint64_t(12) << 20);
  Render("m.jpg", big);
  ASSERT_EQ(Field(kHRErrorNumber), 12) << ErrorText();  // its pixels are refused
  Atlas::StoreLE64(record_.data() + kHRMemoryLimit, std::uint64_t(64) << 20);
  EXPECT_EQ(Render("m.jpg", grey), "none") << ErrorText();
  EXPECT_TRUE(JobPng("frame") == before) << "the old picture's header over the new bytes";
}

}  // namespace
