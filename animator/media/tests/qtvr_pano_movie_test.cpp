// Cubic VR movies made from six face images: the tracks, their references
// and the atoms of the VR world, the node and the pano sample as a reader
// of the file finds them; and what is refused, which leaves every file as
// it was.
#include "animator/media/qtvr_pano_movie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "animator/media/tests/engine_fixture.h"
#include "base/byte_order.h"
#include "base/files/fs_actions.h"
#include "base/files/strm_file_stream.h"
#include "base/fourcc.h"
#include "base/movie/mov_append.h"
#include "base/movie/mov_codecs.h"
#include "base/movie/mov_reader.h"
#include "base/movie/mov_writer.h"

namespace {

using namespace VideoImage;
using Atlas::MakeFourCC;
using Bytes = std::vector<std::uint8_t>;

// A movie of `frames` run-length frames of the size, greys in turns of eight.
void WriteFaces(const std::string& path, int frames, int size) {
  Atlas::Mov_MovieAppend movie{Atlas::FS_Locator(path.c_str())};
  movie.StartNew(600, size, size);
  const Atlas::Mov_SampleDescription d = Atlas::Mov_DescriptionFor(Atlas::kMov_Rle, 24, size, size);
  for (int i = 0; i < frames; ++i) {
    Atlas::Mov_Frame f;
    f.Allocate(size, size);
    for (auto& p : f.pixels) p = 0xFF000000u | std::uint32_t(i % 8 * 0x202020);
    movie.AddSample(d, Atlas::Mov_EncodeSample(d, f, 90), 100);
  }
  movie.Commit(0);
}

// An atom of an atom container found by its path of types, read on its
// own terms (size, type, id, child count), not by the maker's code.
struct Found {
  std::uint32_t id = 0;
  Bytes data;
};
std::optional<Found> FindAtom(const Bytes& c, std::size_t at, std::size_t end, std::vector<std::uint32_t> path) {
  while (at + 20 <= end) {
    const std::uint32_t size = Atlas::LoadBE32(&c[at]), type = Atlas::LoadBE32(&c[at + 4]);
    if (size < 20 || at + size > end) return std::nullopt;
    if (type == path.front()) {
      if (path.size() == 1) return Found{Atlas::LoadBE32(&c[at + 8]), Bytes(c.begin() + at + 20, c.begin() + at + size)};
      path.erase(path.begin());
      return FindAtom(c, at + 20, at + size, path);
    }
    at += size;
  }
  return std::nullopt;
}
// Below the container's 12-byte header and its root atom.
std::optional<Found> InContainer(const Bytes& c, std::vector<std::uint32_t> path) {
  path.insert(path.begin(), MakeFourCC("sean"));
  return FindAtom(c, 12, c.size(), path);
}
float FloatAt(const Bytes& b, std::size_t at) { return std::bit_cast<float>(Atlas::LoadBE32(&b[at])); }

class QTVRPanoMovieTest : public EngineTest::EngineTestBase {
 protected:
  std::string Path(const char* name) { return folder.Path(name); }
  Atlas::FS_Locator At(const char* name) { return Atlas::FS_Locator(Path(name).c_str()); }
};

TEST_F(QTVRPanoMovieTest, SixFacesMakeOneCubicNodeWithTheClampedAndTheWholeView) {
  WriteFaces(Path("faces.mov"), 6, 256);
  ASSERT_EQ(MakeQTVRPanoMovie(QTVRConversionSettings(), At("faces.mov"), nullptr, nullptr, At("vr.mov")), kQTVRNoError);
  EXPECT_FALSE(Atlas::FS_FileExists(At("vr.mov.MV~"))) << "the working file is gone";
  Atlas::Strm_FileStream in(At("vr.mov"), Atlas::kStrmRead);
  Atlas::Mov_Reader movie(in);
  ASSERT_EQ(movie.Tracks().size(), 3u);
  const Atlas::Mov_Track& faces = movie.Tracks()[0];
  const Atlas::Mov_Track& vr = movie.Tracks()[1];
  const Atlas::Mov_Track& pano = movie.Tracks()[2];
  EXPECT_EQ(faces.mediaType, Atlas::kMov_Video);
  EXPECT_EQ(faces.sampleCount, 6u);
  EXPECT_EQ(faces.timeScale, 3600u);
  EXPECT_EQ(faces.durations, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{6, 600}}));
  EXPECT_EQ(vr.mediaType, MakeFourCC("qtvr"));
  EXPECT_EQ(pano.mediaType, MakeFourCC("pano"));
  EXPECT_EQ(vr.references, (std::vector<Atlas::Mov_TrackReference>{{MakeFourCC("pano"), {3}}}));
  EXPECT_EQ(pano.references, (std::vector<Atlas::Mov_TrackReference>{{MakeFourCC("imgt"), {1}}}));
  ASSERT_EQ(movie.UserData().size(), 1u);
  EXPECT_EQ(movie.UserData()[0].type, MakeFourCC("ctyp"));
  EXPECT_EQ(movie.UserData()[0].bytes, (Bytes{'q', 't', 'v', 'r'}));

  // The world: its header, the two imaging atoms and the node's location.
  ASSERT_EQ(vr.storedDescriptions.size(), 1u);
  const Bytes& description = vr.storedDescriptions[0];
  ASSERT_GT(description.size(), 16u);
  EXPECT_EQ(Atlas::LoadBE32(&description[4]), MakeFourCC("qtvr"));
  const Bytes world(description.begin() + 16, description.end());
  const auto header = InContainer(world, {MakeFourCC("vrsc")});
  ASSERT_TRUE(header);
  ASSERT_EQ(header->data.size(), 24u);
  EXPECT_EQ(Atlas::LoadBE16(&header->data[0]), 2);
  EXPECT_EQ(Atlas::LoadBE32(&header->data[8]), 1u) << "default node";
  const auto location = InContainer(world, {MakeFourCC("vrnp"), MakeFourCC("vrni"), MakeFourCC("nloc")});
  ASSERT_TRUE(location);
  EXPECT_EQ(Atlas::LoadBE32(&location->data[4]), MakeFourCC("pano"));
  const auto imaging = InContainer(world, {MakeFourCC("imgp"), MakeFourCC("impn")});
  ASSERT_TRUE(imaging);
  ASSERT_EQ(imaging->data.size(), 56u);
  EXPECT_EQ(Atlas::LoadBE32(&imaging->data[4]), 2u) << "motion first";
  EXPECT_EQ(Atlas::LoadBE32(&imaging->data[16]), 256u);

  Bytes node, sample;
  movie.ReadSample(vr, 0, node);
  const auto nodeHeader = InContainer(node, {MakeFourCC("ndhd")});
  ASSERT_TRUE(nodeHeader);
  ASSERT_EQ(nodeHeader->data.size(), 28u);
  EXPECT_EQ(Atlas::LoadBE32(&nodeHeader->data[8]), 1u);

  // The pano sample: tilt and field of view clamped for players that read
  // only these fields, the cubic view unclamped.
  movie.ReadSample(pano, 0, sample);
  const auto pdat = InContainer(sample, {MakeFourCC("pdat")});
  ASSERT_TRUE(pdat);
  ASSERT_EQ(pdat->data.size(), 84u);
  EXPECT_EQ(FloatAt(pdat->data, 20), -45.0f);
  EXPECT_EQ(FloatAt(pdat->data, 24), 45.0f);
  EXPECT_EQ(FloatAt(pdat->data, 32), 90.0f);
  EXPECT_EQ(Atlas::LoadBE32(&pdat->data[48]), 1024u);
  EXPECT_EQ(Atlas::LoadBE32(&pdat->data[52]), 256u);
  EXPECT_EQ(Atlas::LoadBE16(&pdat->data[56]), 4);
  EXPECT_EQ(Atlas::LoadBE16(&pdat->data[58]), 1);
  EXPECT_EQ(Atlas::LoadBE32(&pdat->data[76]), MakeFourCC("cube"));
  const auto view = InContainer(sample, {MakeFourCC("cuvw")});
  ASSERT_TRUE(view);
  ASSERT_EQ(view->data.size(), 36u);
  EXPECT_EQ(FloatAt(view->data, 8), -90.0f);
  EXPECT_EQ(FloatAt(view->data, 12), 90.0f);
  EXPECT_EQ(FloatAt(view->data, 20), 120.0f);
  const float minimum = FloatAt(view->data, 16), preset = FloatAt(view->data, 32);
  EXPECT_GT(minimum, 0.0f);
  EXPECT_GE(preset, minimum);
  EXPECT_LE(preset, 120.0f);
  // Six faces: the front unturned, the right a quarter turn about y, the
  // top a quarter turn the other way about x.
  const auto cufa = InContainer(sample, {MakeFourCC("cufa")});
  ASSERT_TRUE(cufa);
  ASSERT_EQ(cufa->data.size(), 6u * 32);
  const float h = float(std::sqrt(0.5));
  struct Expected {
    int face;
    float w, x, y;
  };
  for (const Expected& e : {Expected{0, 1, 0, 0}, Expected{1, h, 0, -h}, Expected{4, h, h, 0}}) {
    EXPECT_NEAR(FloatAt(cufa->data, 32 * e.face), e.w, 1e-6) << e.face;
    EXPECT_NEAR(FloatAt(cufa->data, 32 * e.face + 4), e.x, 1e-6) << e.face;
    EXPECT_NEAR(FloatAt(cufa->data, 32 * e.face + 8), e.y, 1e-6) << e.face;
    EXPECT_EQ(FloatAt(cufa->data, 32 * e.face + 24), 1.0f) << "aspect";
  }
  EXPECT_EQ(FloatAt(cufa->data, 32 * 2), 0.0f) << "the back's cosine below 1e-8 counts as 0";
}

TEST_F(QTVRPanoMovieTest, WhatCannotBeAPanoramaIsRefusedAndLeavesTheOutputAsItWas) {
  EngineTest::WriteBytes(Path("vr.mov"), {1, 2, 3});
  EngineTest::WriteBytes(Path("text.mov"), Bytes(64, 'x'));
  WriteFaces(Path("five.mov"), 5, 32);
  struct Case {
    const char* source;
    std::int32_t result;
  } cases[] = {{"five.mov", kQTVRParameterError}, {"missing.mov", kQTVRFileMissing}, {"text.mov", kQTVRBadMovie}};
  for (const Case& c : cases) {
    EXPECT_EQ(MakeQTVRPanoMovie(QTVRConversionSettings(), At(c.source), nullptr, nullptr, At("vr.mov")), c.result)
        << c.source;
    EXPECT_EQ(EngineTest::ReadBytes(Path("vr.mov")), (Bytes{1, 2, 3})) << c.source;
    EXPECT_FALSE(Atlas::FS_FileExists(At("vr.mov.MV~"))) << c.source;
  }
}

TEST_F(QTVRPanoMovieTest, TheConversionDeletesItsSourceOnlyOnceTheVRMovieIsWhole) {
  WriteFaces(Path("five.mov"), 5, 32);
  Atlas::FS_Locator target = At("vr.mov");
  EXPECT_FALSE(Vid_MakeVRMovie(At("five.mov"), target));
  EXPECT_TRUE(Atlas::FS_FileExists(At("five.mov"))) << "a failed conversion keeps the user's movie";
  WriteFaces(Path("six.mov"), 6, 32);
  ASSERT_TRUE(Vid_MakeVRMovie(At("six.mov"), target));
  EXPECT_FALSE(Atlas::FS_FileExists(At("six.mov")));
  EXPECT_EQ(target.Kind(), MakeFourCC("MooV"));
  Atlas::Strm_FileStream in(target, Atlas::kStrmRead);
  Atlas::Mov_Reader movie(in);
  EXPECT_EQ(movie.Tracks().size(), 3u);
}

// Inputs named like the working movie beside the output are neither
// overwritten nor deleted, whether the VR movie is made or refused.
TEST_F(QTVRPanoMovieTest, AnInputNamedLikeTheWorkingMovieIsKept) {
  WriteFaces(Path("five.MV~"), 5, 32);
  WriteFaces(Path("six.MV~"), 6, 32);
  WriteFaces(Path("hot.mov.MV~"), 6, 16);
  const Bytes five = EngineTest::ReadBytes(Path("five.MV~")), six = EngineTest::ReadBytes(Path("six.MV~")),
              hot = EngineTest::ReadBytes(Path("hot.mov.MV~"));
  EXPECT_EQ(MakeQTVRPanoMovie(QTVRConversionSettings(), At("five.MV~"), nullptr, nullptr, At("five")),
            kQTVRParameterError);
  EXPECT_EQ(MakeQTVRPanoMovie(QTVRConversionSettings(), At("six.MV~"), nullptr, nullptr, At("six")), kQTVRNoError);
  const Atlas::FS_Locator hotSpots = At("hot.mov.MV~");
  EXPECT_EQ(MakeQTVRPanoMovie(QTVRConversionSettings(), At("six.MV~"), &hotSpots, nullptr, At("hot.mov")),
            kQTVRNoError);
  EXPECT_EQ(EngineTest::ReadBytes(Path("five.MV~")), five);
  EXPECT_EQ(EngineTest::ReadBytes(Path("six.MV~")), six);
  EXPECT_EQ(EngineTest::ReadBytes(Path("hot.mov.MV~")), hot);
  // The hot-spot track is the hot-spot movie's, not a copy of the faces.
  Atlas::Strm_FileStream in(At("hot.mov"), Atlas::kStrmRead);
  Atlas::Mov_Reader movie(in);
  ASSERT_EQ(movie.Tracks().size(), 4u);
  EXPECT_EQ(movie.Tracks().back().width, 16);
}

// A tiling whose frame count wraps in 32 bits matches no real movie, and
// one the pano sample cannot hold is refused.
TEST_F(QTVRPanoMovieTest, TilingsPastWhatTheSampleHoldsAreRefused) {
  WriteFaces(Path("two.mov"), 2, 8);
  WriteFaces(Path("wide.mov"), 6 * 0x4000, 1);
  WriteFaces(Path("fifty-six.mov"), 56, 1);
  struct Case {
    std::int32_t columns, rows;
    const char* source;
  } cases[] = {{715827883, 1, "two.mov"}, {1, 715827883, "two.mov"}, {0x4000, 1, "wide.mov"}, {11986, 59722, "fifty-six.mov"}};
  for (const Case& c : cases) {
    QTVRPanoSettings s = QTVRConversionSettings();
    s.columns = c.columns, s.rows = c.rows;
    EXPECT_EQ(MakeQTVRPanoMovie(s, At(c.source), nullptr, nullptr, At("vr.mov")), kQTVRParameterError)
        << c.columns << " x " << c.rows;
    EXPECT_FALSE(Atlas::FS_FileExists(At("vr.mov")));
  }
}

// A conversion onto its own source keeps the VR movie it made.
TEST_F(QTVRPanoMovieTest, AConversionInPlaceKeepsTheVRMovie) {
  WriteFaces(Path("six.mov"), 6, 32);
  Atlas::FS_Locator target = At("six.mov");
  ASSERT_TRUE(Vid_MakeVRMovie(At("six.mov"), target));
  ASSERT_TRUE(Atlas::FS_FileExists(target));
  Atlas::Strm_FileStream in(target, Atlas::kStrmRead);
  Atlas::Mov_Reader movie(in);
  EXPECT_EQ(movie.Tracks().size(), 3u);
}

}  // namespace
