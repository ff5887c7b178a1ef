// Photon-map files: the light header's bytes, the compatibility rules, the
// photon list written and loaded back, and damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/photons/PhotonFile.h"
#include "renderer/Source/photons/PhotonGlue.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer_fixture.h"

namespace {

// Each test works on one light, one manager entry and one photon file in the scratch folder.
// Entry() registers the light with the manager, StorePhotons() fills the photon map with
// repeatable data, and WriteFile() saves a range of it, so a test can load the file back through
// the same entry and compare photon by photon.
class PhotonFileTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    // The preferences, the photon manager and the camera are shared by the whole process, so the
    // old thread count is kept here and TearDown puts it back along with identity matrices.
    saved_ = RendererPreferences().threadCount;
    RendererPreferences().threadCount = 1;
    InitPhotonManager();
    // With both matrices the identity, eye space and world space coincide, so photons pass through
    // a file without a change of position. The byte-for-byte comparisons depend on this; the
    // rotated test sets its own pair.
    gRenderScene.camera.viewMatrix = gRenderScene.camera.inverseViewMatrix = kIdentityMatrix4;
    light_.index = 3;
    light_.matrix[0] = kIdentityMatrix4;
    light_.matrix[0][3][0] = 1;
    light_.matrix[0][3][1] = -2;
    path_ = Scratch() + "light.phm";
  }
  void TearDown() override {
    FinishPhotonManager();
    gRenderScene.camera.viewMatrix = gRenderScene.camera.inverseViewMatrix = kIdentityMatrix4;
    RendererPreferences().threadCount = saved_;
    RendererTest::TearDown();
  }
  // The manager's entry for the light, with its file and one search block.
  PhotonLightEntry& Entry(std::int32_t flags, std::int32_t photons = 1000) {
    PhotonLightEntry e;
    e.light = &light_;
    e.flags = flags;
    e.photonCount = photons;
    e.nearDistance = 3;
    e.bounces = 2;
    e.energyBias = 0.5f;
    float radius[2] = {0.1f, 0.2f};
    EXPECT_TRUE(PhotonLightEntry::SetupDistBlock(e.blocks.AppendNew(), radius));
    // Either outcome will do, a true return or a file record filled in, because the writing and
    // loading helpers need just e.file.
    EXPECT_TRUE(UFGetExactPathFile(path_.c_str(), &e.file) || e.file);
    // The index is taken before the append, so it is the position the entry is about to get: the
    // first entry gets 0. Loaded photons are later checked against this number.
    light_.photonMapIndex = static_cast<std::int32_t>(thePhotonManager.Lights().Count());
    EXPECT_TRUE(thePhotonManager.Lights().Append(std::move(e)));
    return thePhotonManager.Lights()[thePhotonManager.Lights().Count() - 1];
  }
  // The header of the entry as the file's bytes.
  std::vector<std::uint8_t> HeaderBytes(const CLightHeader& h) {
    // The bytes take the real output path through a scratch file instead of a memory buffer. That
    // file stays on disk, and the header test opens it again to read the header back.
    UFFileRec* f = nullptr;
    UFGetExactPathFile((Scratch() + "header.bin").c_str(), &f);
    EXPECT_TRUE(CreateOutFile(f, 0, 0));
    WriteHeader(f, h);
    CloseOutFile(f);
    UFReleaseFile(f);
    return ReadBytes(Scratch() + "header.bin");
  }
  // n photons stored in the map as shooting stores them.
  void StorePhotons(std::uint32_t n, std::uint32_t light) {
    // The data depend on i alone, so two calls with the same n store the same photons apart from
    // the light index. Positions lie on an ellipse around (0, 1.5, 6), and the directions have
    // unit length, with polar angle 0.1 * i and azimuth 0.37 * i. The first power byte wraps after
    // 255, so photon 256 repeats the value of photon 0.
    for (std::uint32_t i = 0; i < n; ++i) {
      const double a = 0.37 * i;
      const double p[3] = {std::sin(a) * 3, 1.5, 6 + std::cos(a) * 2};
      const double d[3] = {std::cos(a) * std::sin(0.1 * i), std::sin(a) * std::sin(0.1 * i), std::cos(0.1 * i)};
      const float normal[3] = {0, -1, 0};
      const std::uint8_t power[4] = {std::uint8_t(i), 100, 50, 129};
      ASSERT_TRUE(thePhotonManager.Store(power, p, d, normal, light, i % 2 == 0));
    }
  }
  // The entry's photons written as the photon pass writes them.
  void WriteFile(PhotonLightEntry& e, std::uint32_t from, std::uint32_t to) {
    // Photons are numbered from 1, and the range leaves out `from` but includes `to`: 0 and 1000
    // write photons 1 to 1000. The count in the photon header is to - from, which has to equal the
    // number of records that follow it.
    ASSERT_TRUE(CreateOutFile(e.file, 0, 0));
    ASSERT_TRUE(WriteLightHeader(&e));
    ASSERT_TRUE(WritePhotonHeader(&e, to - from));
    for (std::uint32_t i = from + 1; i <= to; ++i) ASSERT_TRUE(Write1Photon(&e, &thePhotonManager.Photon(i)));
    CloseOutFile(e.file);
  }

  LightRec light_{};
  std::string path_;
  std::int32_t saved_ = 1;
};

std::uint32_t Word(const std::vector<std::uint8_t>& b, std::size_t at) { return Atlas::LoadBE32(b.data() + at); }

// The sub-record tags after the fixed fields, up to the end mark.
std::vector<std::string> Tags(const std::vector<std::uint8_t>& b) {
  // The fixed part ends at 156: an 8-byte tag and size, a 4-byte kind, sixteen 8-byte matrix
  // values and four 4-byte fields. Each sub-record is a tag, a size and that many bytes, so the
  // next one starts 8 + size further on. An end mark must have size 0 and be the file's last 8
  // bytes; if it is absent the list lacks "end" and the comparison fails.
  std::vector<std::string> tags;
  for (std::size_t at = 156; at + 8 <= b.size();) {
    const std::uint32_t tag = Word(b, at), size = Word(b, at + 4);
    if (tag == 0) {
      tags.push_back(size == 0 && at + 8 == b.size() ? "end" : "bad end");
      break;
    }
    tags.push_back(std::string(reinterpret_cast<const char*>(b.data() + at), 4));
    at += 8 + size;
  }
  return tags;
}

TEST_F(PhotonFileTest, TheLightHeaderFollowsTheLightAndTheEntry) {
  // The rows pin down two choices. For the kind, area (3) wins over parallel (1), which wins over
  // spot (2), and a plain point is 0. Of the entry's flags, 0x2, 0x4, 0x8, 0x10 and 0x100 stay out
  // of the header, and 0x20 enters it just when the light carries kLightShadowRecord; without that
  // the energy bias is written as 0 too.
  struct Case {
    const char* name;
    std::uint32_t lightFlags, secondFlags;
    std::int32_t entryFlags;
    float softSize, sizeU, sizeV;
    std::int32_t kind, photonFlags;
    float energyBias;
    std::vector<std::string> tags;
  } cases[] = {
      {"point", 0, 0, 0x4 | 0x40 | 0x100, 0, 0, 0, 0, 0x40, 0.5f, {"end"}},
      {"spot with a soft radius", kLightSpot, 0, 0x40, 0.25f, 0, 0, 2, 0x40, 0.5f, {"SCOS", "RADI", "end"}},
      {"parallel beats spot", kLightSpot | kLightParallel, 0, 0, 0, 2, 3, 1, 0, 0.5f, {"SZUV", "end"}},
      {"area beats parallel", kLightParallel, 0x8, 0, 0, 2, 3, 3, 0, 0.5f, {"AREA", "end"}},
      {"cone without the light's 0x10", 0, 0, 0x20 | 0x80, 0, 1, 1, 0, 0x80, 0, {"SZUV", "end"}},
      {"cone with it", kLightShadowRecord, 0, 0x20 | 0x10 | 0x8, 0, 1, 1, 0, 0x20, 0.5f, {"SZUV", "end"}},
      {"baked into the database", 0, 0, 0x400 | 0x800 | 0x2, 0, 0, 0, 0, 0xC00, 0.5f, {"BAKE", "end"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    light_.flags = c.lightFlags;
    light_.secondFlags = c.secondFlags;
    light_.softSize = c.softSize;
    light_.cone = 0;  // a spot writes its cosines even when they are 0
    PhotonLightEntry& e = Entry(c.entryFlags);
    e.sizeU = c.sizeU;
    e.sizeV = c.sizeV;
    const std::vector<std::uint8_t> b = HeaderBytes(MakeLightHeader(e));
    // 164 is the fixed 156 bytes plus an 8-byte end mark, the shortest header possible. The
    // assertion stops the test before the reads at fixed offsets below could run past the buffer.
    ASSERT_GE(b.size(), 164u);
    EXPECT_EQ(std::vector<std::uint8_t>(b.begin(), b.begin() + 4), (std::vector<std::uint8_t>{0x4C, 0x47, 0x48, 0x54}));
    // The size counts the fixed fields after the first 8 bytes, 156 - 8 = 148, and stays the same
    // when sub-records follow.
    EXPECT_EQ(Word(b, 4), 148u);
    EXPECT_EQ(std::int32_t(Word(b, 8)), c.kind);
    EXPECT_EQ(Atlas::LoadBEDouble(b.data() + 12 + 8 * 12), 1.0);  // the translation row
    EXPECT_EQ(Atlas::LoadBEDouble(b.data() + 12 + 8 * 13), -2.0);
    EXPECT_EQ(Word(b, 140), 1000u);
    EXPECT_EQ(std::int32_t(Word(b, 144)), c.photonFlags);
    EXPECT_EQ(Word(b, 148), 2u);
    EXPECT_EQ(Atlas::LoadBEFloat(b.data() + 152), c.energyBias);
    EXPECT_EQ(Tags(b), c.tags);
    CLightHeader back;
    UFFileRec* f = nullptr;
    UFGetExactPathFile((Scratch() + "header.bin").c_str(), &f);
    ASSERT_TRUE(OpenInFile(f));
    EXPECT_TRUE(ReadLightHeader(f, &back));
    CloseInFile(f);
    UFReleaseFile(f);
    EXPECT_TRUE(Compatible(back, MakeLightHeader(e)));
    // The manager is restarted for each case. The reference e points into its list, so nothing may
    // use e after this.
    FinishPhotonManager();
    InitPhotonManager();
  }
}

TEST_F(PhotonFileTest, CompatibilityRules) {
  CLightHeader base;
  base.kind = 3;
  base.matrix[0] = base.matrix[5] = base.matrix[10] = base.matrix[15] = 1;
  base.photonCount = 1000;
  base.photonFlags = 0x40;
  base.areaSize[0] = base.areaSize[1] = 1;
  base.areaFalloff[0] = 0.5f;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The lambdas capture nothing, which lets them convert to plain function pointers, so the NaN is
  // handed in as an argument. The pairs of near and far changes bracket each tolerance: between
  // 0.05 and 0.2 for the area size, between 0.00005 and 0.001 for the matrix. The falloff has
  // none, and 1e-6 is large enough to change a float of 0.5.
  struct Case {
    const char* name;
    void (*change)(CLightHeader&, float);
    bool compatible;
  } cases[] = {
      {"the same", [](CLightHeader&, float) {}, true},
      {"area size 0.05 off", [](CLightHeader& h, float) { h.areaSize[0] += 0.05f; }, true},
      {"area size 0.2 off", [](CLightHeader& h, float) { h.areaSize[1] += 0.2f; }, false},
      {"falloff changed", [](CLightHeader& h, float) { h.areaFalloff[0] += 1e-6f; }, false},
      {"moved by 0.00005", [](CLightHeader& h, float) { h.matrix[12] += 0.00005; }, true},
      {"moved by 0.001", [](CLightHeader& h, float) { h.matrix[12] += 0.001; }, false},
      {"without store direct", [](CLightHeader& h, float) { h.photonFlags = 0; }, false},
      {"baked", [](CLightHeader& h, float) { h.photonFlags |= 0x400; }, false},
      {"mode, file and error bits", [](CLightHeader& h, float) { h.photonFlags |= 0x2 | 0x4 | 0x8 | 0x10 | 0x100; },
       true},
      {"another count", [](CLightHeader& h, float) { h.photonCount = 1001; }, false},
      {"another kind", [](CLightHeader& h, float) { h.kind = 0; }, false},
      {"NaN bias", [](CLightHeader& h, float n) { h.energyBias = n; }, false},
      {"NaN radius", [](CLightHeader& h, float n) { h.softRadius = n; }, false},
      {"NaN matrix", [](CLightHeader& h, float n) { h.matrix[3] = n; }, false},
  };
  for (const Case& c : cases) {
    CLightHeader file = base;
    c.change(file, nan);
    EXPECT_EQ(Compatible(file, base), c.compatible) << c.name;
    // NaN in both never matches either.
    if (std::string(c.name).starts_with("NaN")) {
      // A test of the form "refuse if the difference exceeds the tolerance" would let NaN through,
      // since every ordered comparison with NaN is false. Comparing the header with itself catches
      // that as well as a bitwise match.
      EXPECT_FALSE(Compatible(file, file)) << c.name;
    }
  }
}

TEST_F(PhotonFileTest, PhotonsComeBackAfterTheStoredOnesWithTheLoadingLightsIndex) {
  PhotonLightEntry& e = Entry(0x10);
  // Light 7 is neither the index stored before the load (1) nor the entry's own, so an index
  // copied from the file would show up in the loop below.
  StorePhotons(1000, 7);
  WriteFile(e, 0, 1000);
  thePhotonManager.ClearPhotons();
  StorePhotons(1000, 1);  // already stored: the file's photons follow them
  // The check runs before the load and also fills in photonsInFile from the file's count.
  ASSERT_TRUE(CheckFile(&e));
  EXPECT_EQ(e.photonsInFile, 1000);
  ASSERT_TRUE(LoadFile(&e, false));
  ASSERT_EQ(thePhotonManager.Stored(), 2000u);
  for (std::uint32_t i = 1; i <= 1000; ++i) {
    const PhotonRec& a = thePhotonManager.Photon(i);
    const PhotonRec& b = thePhotonManager.Photon(1000 + i);
    ASSERT_EQ(std::memcmp(a.position, b.position, sizeof a.position), 0) << i;
    // The light index shares the flags word with other bits. Those must survive the file
    // unchanged, while the index bits are replaced by the loading light's.
    ASSERT_EQ(a.flags & ~kPhotonLightMask, b.flags & ~kPhotonLightMask) << i;
    ASSERT_EQ(b.flags & kPhotonLightMask, std::uint32_t(e.light->photonMapIndex)) << i;
    ASSERT_EQ(a.normal, b.normal) << i;
    ASSERT_EQ(std::memcmp(a.power, b.power, 4), 0) << i;
  }
  EXPECT_EQ(ErrorId(), "none");
}

TEST_F(PhotonFileTest, UnderARotatedWorldPositionsAndDirectionsComeBack) {
  // Eye to world: a turn of 30 degrees about x and a shift; the file holds world values.
  Matrix4 toWorld = kIdentityMatrix4;
  const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
  toWorld[1][1] = c, toWorld[1][2] = s, toWorld[2][1] = -s, toWorld[2][2] = c;
  toWorld[3][0] = 4, toWorld[3][2] = -1;
  // The two matrices must be inverses of each other: saving takes photons from eye to world space
  // and loading brings them back, so a mismatched pair would shift every loaded photon.
  gRenderScene.camera.inverseViewMatrix = toWorld;
  ASSERT_TRUE(InvertMatrix4(&gRenderScene.camera.viewMatrix, &toWorld));
  PhotonLightEntry& e = Entry(0x10);
  StorePhotons(500, 0);
  WriteFile(e, 0, 500);
  const std::vector<std::uint8_t> bytes = ReadBytes(path_);
  // The first photon's position in the file is in world space.
  float world[3] = {thePhotonManager.Photon(1).position[0], thePhotonManager.Photon(1).position[1],
                    thePhotonManager.Photon(1).position[2]};
  TransformRPoint(world, &toWorld);
  // The photons are the last thing in the file at 24 bytes each, so the first of 500 starts 12000
  // bytes before the end, whatever sub-records the header has.
  const std::size_t first = bytes.size() - 500 * 24;
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(Atlas::LoadBEFloat(bytes.data() + first + 4 * k), world[k], 1e-5);
  ASSERT_TRUE(CheckFile(&e));
  ASSERT_TRUE(LoadFile(&e, false));
  // Directions are kept as byte-sized angles, and turning one to world space and back rounds it
  // again. One azimuth step is 2 pi / 256, about 0.0245 radians; one and a half steps allow about
  // 0.037, so the dot product must exceed roughly 0.9993.
  const double step = 2 * std::numbers::pi / 256 * 1.5;
  // The map was not cleared before loading, so the originals are still photons 1 to 500 and their
  // copies are 501 to 1000.
  for (std::uint32_t i = 1; i <= 500; ++i) {
    const PhotonRec& a = thePhotonManager.Photon(i);
    const PhotonRec& b = thePhotonManager.Photon(500 + i);
    for (int k = 0; k < 3; ++k) ASSERT_NEAR(a.position[k], b.position[k], 1e-5) << i;
    float da[3], db[3];
    PhotonDirection(a.flags, da);
    PhotonDirection(b.flags, db);
    const double dot = da[0] * db[0] + da[1] * db[1] + da[2] * db[2];
    ASSERT_GT(dot, std::cos(step)) << i;
    PhotonDirection(a.normal, da);
    PhotonDirection(b.normal, db);
    ASSERT_GT(da[0] * db[0] + da[1] * db[1] + da[2] * db[2], std::cos(step)) << i;
  }
}

TEST_F(PhotonFileTest, ADirectionTurnedByAlmostNothingKeepsItsBytes) {
  // The middle of every bin re-encodes to that bin, so a turn far below a
  // step changes no direction byte.  The azimuth byte 128 holds only the
  // exact half turn, which no turn keeps.
  Matrix4 m = kIdentityMatrix4;
  // This is a turn of 1e-9 radians about z, millions of times smaller than an azimuth step, and
  // small enough that the missing cosine terms do not matter.
  m[0][1] = 1e-9, m[1][0] = -1e-9;
  for (std::uint32_t t = 0; t < 256; ++t)
    for (std::uint32_t p = 0; p < 256; ++p) {
      if (p == 128) continue;
      // The polar byte sits in the top 8 bits and the azimuth byte in the next 8; t = 1 and p = 2
      // give 0x01021234. The low half is a marker that must come through untouched.
      const std::uint32_t word = t << 24 | p << 16 | 0x1234;
      ASSERT_EQ(TurnDirectionWord(word, m), word) << t << " " << p;
    }
}

TEST_F(PhotonFileTest, DamagedFilesAreRefusedQuietlyBeforeAnythingIsReserved) {
  PhotonLightEntry& e = Entry(0x10);
  StorePhotons(50, 0);
  WriteFile(e, 0, 50);
  const std::vector<std::uint8_t> good = ReadBytes(path_);
  thePhotonManager.ClearPhotons();
  // Cut at every byte offset: the check says no and nothing is reported.
  for (std::size_t cut = 0; cut < good.size(); ++cut) {
    WriteBytes(path_, std::vector<std::uint8_t>(good.begin(), good.begin() + cut));
    ASSERT_FALSE(CheckFile(&e)) << cut;
    ASSERT_FALSE(UEAborted()) << cut;
  }
  EXPECT_EQ(ErrorId(), "none");
  // Offsets are taken from the end, where the 50 photons fill 1200 bytes, with the count 4 bytes
  // and the list's tag 8 bytes before them. Offset 156 is the first sub-record, here the end mark,
  // so the unknown tag takes its place with size 0.
  struct Case {
    const char* name;
    void (*damage)(std::vector<std::uint8_t>&);
  } cases[] = {
      {"count 2^31 - 1 with 100 bytes left",
       [](std::vector<std::uint8_t>& b) {
         b.resize(b.size() - 50 * 24 + 100);
         // After the resize the count sits 104 bytes from the end, ahead of the 100 bytes kept.
         // This count times 24 bytes is about 51.5 billion, which in signed 32-bit arithmetic
         // wraps to -24 and would seem to fit in what is left.
         Atlas::StoreBE32(b.data() + b.size() - 104, 0x7FFFFFFF);
       }},
      {"negative count", [](std::vector<std::uint8_t>& b) { Atlas::StoreBE32(b.data() + b.size() - 50 * 24 - 4, 0xFFFFFFFF); }},
      {"unknown header tag", [](std::vector<std::uint8_t>& b) { std::memcpy(b.data() + 156, "XTRA", 4); }},
      {"not a light header", [](std::vector<std::uint8_t>& b) { b[0] = 'X'; }},
      {"no photon list", [](std::vector<std::uint8_t>& b) { std::memcpy(b.data() + b.size() - 50 * 24 - 8, "PHOX", 4); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> b = good;
    c.damage(b);
    WriteBytes(path_, b);
    EXPECT_FALSE(CheckFile(&e));
    // Loaded without the check, the count is refused before any reservation.
    EXPECT_FALSE(LoadFile(&e, false));
    EXPECT_EQ(thePhotonManager.Stored(), 0u);
    EXPECT_EQ(ErrorId(), "PHMP -38");
    // Clearing the error makes the -38 seen in the next case that case's own, not a leftover from
    // this one.
    UEInitialize();
  }
}

TEST_F(PhotonFileTest, TheCheckKeepsAnAbortThatCameBeforeItAndNamesAnIncompatibleFileWhenAsked) {
  PhotonLightEntry& e = Entry(0x10 | 0x100);
  StorePhotons(10, 0);
  WriteFile(e, 0, 10);
  // The check must tell a failure of its own from an abort already pending: the first leaves no
  // abort behind, as the cut files show, while the second has to remain set for the caller.
  UESetAborted(true);
  EXPECT_FALSE(CheckFile(&e));
  EXPECT_TRUE(UEAborted());
  UESetAborted(false);
  ASSERT_TRUE(CheckFile(&e));
  // The header holds the entry's photonCount of 1000, not the 10 photons written, so 999 makes the
  // light differ from its file. Flag 0x100 turns the refusal into error -37, where the entries
  // without it were refused silently.
  e.photonCount = 999;  // another light now
  EXPECT_FALSE(CheckFile(&e));
  EXPECT_EQ(ErrorId(), "PHMP -37");
  EXPECT_NE(ErrorText().find("Incompatible Photon Map File: "), std::string::npos);
  EXPECT_NE(ErrorText().find("light.phm"), std::string::npos);
}

}  // namespace
