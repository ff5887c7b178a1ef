// Bump maps of whole jobs: the lit square bumped through projections whose
// tangent frame turns from sample to sample, by maps of every kind of
// picture and by placements that give frames of no number or none at all.
// A render thread keeps the last frame it bumped with, so a frame carried
// to a sample, frame or job of another would show as pictures that follow
// the thread count or what was rendered before.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "job_record_fixture.h"
#include "lit_scene.h"
#include "own_image_bytes.h"
#include "record_bodies.h"
#include "textured_square_job.h"

namespace {

// A map's picture: its file's name and bytes.
struct Picture {
  const char* name;
  std::string file;
  std::vector<std::uint8_t> bytes;
};

// A w x h frame of greys, grey(x, y) at texel (x, y).
OwnFrame Greys(std::int16_t w, std::int16_t h, const std::function<std::uint8_t(int, int)>& grey) {
  OwnFrame f;
  f.right = w, f.bottom = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f.data.insert(f.data.end(), 3, grey(x, y));
  return f;
}

// Rises to the middle column and falls after it, and differs row by row,
// so that every direction of the frame has a slope.
std::uint8_t Ridge(int x, int y) { return std::uint8_t((x < 4 ? x * 50 : (7 - x) * 50) + y * 4); }

// A repeated bump map (channel 1, no depth range, strength 2) over the
// square, of the projection given.
MapFields Bump(std::int16_t projection) {
  MapFields m = SquareChecker();
  m.flags |= 0x2000 | 3u << 14;  // repeated
  m.mode = 1;
  m.value = 2;
  m.projection = projection;
  // The cylinder's axis and the sphere's centre a unit behind the square,
  // so that the frame turns over it.
  if (projection != 0) m.matrix.m[3][2] = -1;
  return m;
}

class MapBumpJobTest : public JobFolderTest {
 protected:
  // The lit square with these maps over the picture (written here unless
  // it has no bytes) and the records after each map's; rendered on
  // `threads` threads: its pixels, empty when the job ended with an error
  // (in *error).
  std::vector<std::uint8_t> Render(const std::vector<MapFields>& maps, const Picture& picture, int threads,
                                   const std::vector<std::uint8_t>& options = {}, std::string* error = nullptr) {
    std::remove((job_ + "frame.png").c_str());
    SquareScene scene;
    scene.shading = 1;  // lit
    scene.lights = {lit_scene::PointLight(-4, 0, 2, 50)};
    scene.mapName = picture.file;
    ByteWriter records;
    for (const MapFields& m : maps) {
      Inline(records, "TMAP", TMAPBody(m));
      records.Append(options);
    }
    scene.records = records.Bytes();
    if (!picture.bytes.empty()) SaveFile(job_ + scene.mapName, picture.bytes);
    RunJob(SquareJob(job_, scene).Bytes(), threads);
    if (error) *error = JobError();
    return JobError() == "none" ? JobPng("frame") : std::vector<std::uint8_t>{};
  }
};

// Through the flat, cylindrical and spherical projections and two maps of
// the two last at once, over pictures of one texel, one row, one column, a
// palette, alpha and colour (as a masked colour), and an HDR picture under
// an HDR curve: the frame on one thread is the frame on sixteen, byte for
// byte, and the bump changes the unbumped square.
TEST_F(MapBumpJobTest, BumpedFramesAreTheSameOnOneThreadAndOnSixteen) {
  // The ridge's levels as indices of a palette of colours, not greys.
  OwnFrame palette;
  palette.right = palette.bottom = 8;
  palette.bits = 8, palette.colours = 256;
  for (int c = 0; c < 256; ++c)
    palette.palette.insert(palette.palette.end(), {std::uint8_t(c), std::uint8_t(255 - c), std::uint8_t(c / 2)});
  for (int k = 0; k < 64; ++k) palette.data.push_back(Ridge(k % 8, k / 8));
  const OwnFrame masked = ARGBFrame(8, 8, [](int x, int y) {
    return std::array<std::uint8_t, 4>{std::uint8_t(255 - x * 30), Ridge(x, y), std::uint8_t(y * 30), 40};
  });
  auto own = [](const char* name, const OwnFrame& f) { return Picture{name, "bump.img", OwnImageBytes({f})}; };
  const Picture pictures[] = {
      own("a ridge", Greys(8, 8, Ridge)),
      own("one texel", Greys(1, 1, [](int, int) { return std::uint8_t(200); })),
      own("one row", Greys(8, 1, Ridge)),
      own("one column", Greys(1, 8, [](int, int y) { return std::uint8_t(y * 30); })),
      own("a palette", palette),
      own("alpha and colour", masked),
  };
  ByteWriter hdr;
  // Version 2: floor 0.1, ceiling 4, modulated, knee 0.5, level 2, exponent 0.7.
  Real(Real(Real(Real(hdr.Text("HDRI").BE32(2), 0.1f).BE32(0), 4).BE32(0).U8(1), 0.5f), 2);
  Real(hdr, 0.7f);
  struct Placing {
    const char* name;
    std::vector<MapFields> maps;
    std::vector<std::uint8_t> options;
  } placings[] = {
      {"flat", {Bump(0)}, {}},
      {"cylindrical", {Bump(2)}, {}},
      {"spherical", {Bump(3)}, {}},
      {"cylindrical and spherical", {Bump(2), Bump(3)}, {}},
      {"spherical, masked colour", {Bump(3)}, {}},
      {"spherical, HDR curve", {Bump(3)}, hdr.Bytes()},
  };
  placings[4].maps[0].mode |= 1u << 14;
  for (const Placing& p : placings) {
    // One texel has no slope: the square as no bump leaves it.
    const std::vector<std::uint8_t> unbumped = Render(p.maps, pictures[1], 1, p.options);
    ASSERT_EQ(unbumped.size(), 64u * 64 * 4) << p.name << ": " << JobError();
    for (const Picture& picture : pictures) {
      SCOPED_TRACE(std::string(p.name) + " over " + picture.name);
      std::string error;
      const std::vector<std::uint8_t> one = Render(p.maps, picture, 1, p.options, &error);
      ASSERT_EQ(one.size(), unbumped.size()) << error;
      EXPECT_TRUE(Render(p.maps, picture, 16, p.options) == one) << "the thread count changed the picture";
      if (&picture != &pictures[1]) {
        EXPECT_FALSE(one == unbumped) << "nothing was bumped";
      }
    }
  }
  // An HDR picture (read as one only with the curve), whose heights take
  // the curve.
  const Picture hdrPicture{"an HDR picture", "bump.hdr", ReadBytes(std::string(TEST_DATA_DIR) + "/maps/rle.hdr")};
  const Placing& curved = placings[5];
  std::string error;
  const std::vector<std::uint8_t> one = Render(curved.maps, hdrPicture, 1, curved.options, &error);
  ASSERT_EQ(one.size(), 64u * 64 * 4) << error;
  EXPECT_TRUE(Render(curved.maps, hdrPicture, 16, curved.options) == one) << "the thread count changed the picture";
  EXPECT_FALSE(one == Render(curved.maps, pictures[1], 1, curved.options)) << "nothing was bumped";
}

// Placements whose tangent frames have no number, overflow, or vanish (a
// zero axis, two axes alike): each job renders, alike on one thread and on
// sixteen; and a good job rendered after them gives what it gave before
// them in the same process.
TEST_F(MapBumpJobTest, TangentFramesOfNoNumberOrNoneRenderAlikeAndLeaveTheNextJobAsItWas) {
  const Picture ridge{"a ridge", "bump.img", OwnImageBytes({Greys(8, 8, Ridge)})};
  const std::vector<std::uint8_t> before = Render({Bump(3)}, ridge, 4);
  ASSERT_EQ(before.size(), 64u * 64 * 4) << JobError();
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::function<void(MapFields&)> damage;
  } cases[] = {
      {"an axis of no number", [nan](MapFields& m) { m.matrix.m[0][1] = nan; }},
      {"an infinite axis", [inf](MapFields& m) { m.matrix.m[1][0] = inf; }},
      {"axes of 1e30", [](MapFields& m) { m.matrix.m[0][0] = m.matrix.m[1][1] = m.matrix.m[2][2] = 1e30; }},
      {"axes of 1e-30", [](MapFields& m) { m.matrix.m[0][0] = m.matrix.m[1][1] = m.matrix.m[2][2] = 1e-30; }},
      {"a zero axis", [](MapFields& m) { m.matrix.m[0][0] = 0; }},
      {"two axes alike", [](MapFields& m) { m.matrix.m[1][0] = 1, m.matrix.m[1][1] = 0; }},
      {"a scale of no number", [nan](MapFields& m) { m.scale[0] = float(nan); }},
      {"a zero scale", [](MapFields& m) { m.scale[1] = 0; }},
      {"a centre at infinity", [inf](MapFields& m) { m.centre[0] = float(inf); }},
  };
  for (const std::int16_t projection : {0, 2, 3})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", projection " + std::to_string(projection));
      MapFields m = Bump(projection);
      c.damage(m);
      std::string error;
      const std::vector<std::uint8_t> one = Render({m, Bump(3)}, ridge, 1, {}, &error);
      if (one.empty()) {
        EXPECT_NE(error, "none");
        continue;
      }
      EXPECT_TRUE(Render({m, Bump(3)}, ridge, 16) == one) << "the thread count changed the picture";
    }
  // A bump whose picture is cut short or missing ends its job with the
  // map's error.
  Picture cut = ridge;
  cut.bytes.resize(cut.bytes.size() / 2);
  Picture missing = ridge;
  missing.file = "gone.img";
  missing.bytes.clear();
  for (const Picture& p : {cut, missing}) {
    std::string error;
    EXPECT_TRUE(Render({Bump(3)}, p, 16, {}, &error).empty());
    EXPECT_NE(error, "none");
  }
  EXPECT_TRUE(Render({Bump(3)}, ridge, 4) == before) << "a job before changed this one";
}

// Each frame of a job bumps with its own frames: the square turned about
// y, then square on, then turned the other way, in one job; each frame
// is the frame of a job of that placement alone, on one thread and on
// sixteen.
TEST_F(MapBumpJobTest, EachFrameOfAJobBumpsAsAJobOfItAloneDoes) {
  SaveFile(job_ + "bump.img", OwnImageBytes({Greys(8, 8, Ridge)}));
  auto turned = [](double degrees) {
    const double a = degrees * std::acos(-1.0) / 180;
    Matrix4Values m = kIdentityValues;
    m[0] = m[10] = std::cos(a), m[2] = -std::sin(a), m[8] = std::sin(a);
    m[14] = 4;
    return m;
  };
  const std::vector<Matrix4Values> places = {turned(35), turned(0), turned(-50)};
  const std::vector<MapFields> flat = {Bump(0)}, turning = {Bump(3), Bump(2)};
  for (const int threads : {1, 16}) {
    for (const std::vector<MapFields>& maps : {flat, turning}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, " + std::to_string(maps.size()) + " maps");
      SquareScene scene;
      scene.shading = 1;
      scene.lights = {lit_scene::PointLight(-4, 0, 2, 50)};
      scene.mapName = "bump.img";
      ByteWriter records;
      for (const MapFields& m : maps) Inline(records, "TMAP", TMAPBody(m));
      scene.records = records.Bytes();
      std::vector<std::vector<std::uint8_t>> alone;
      for (const Matrix4Values& place : places) {
        scene.places = {place};
        RunJob(SquareJob(job_, scene).Bytes(), threads);
        ASSERT_EQ(JobError(), "none");
        alone.push_back(JobPng("frame1"));
        ASSERT_EQ(alone.back().size(), 64u * 64 * 4);
      }
      EXPECT_FALSE(alone[0] == alone[1]);
      scene.places = places;
      RunJob(SquareJob(job_, scene).Bytes(), threads);
      ASSERT_EQ(JobError(), "none");
      for (std::size_t k = 0; k < places.size(); ++k)
        EXPECT_TRUE(JobPng("frame" + std::to_string(k + 1)) == alone[k]) << "frame " << k + 1;
    }
  }
}

}  // namespace
