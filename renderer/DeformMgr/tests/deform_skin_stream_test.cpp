// Skins through the stream: the walk's 'SKNP' gives what the skin blend
// gives on the same bones, and damaged skins are refused whole.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "renderer/DeformMgr/source/DeformSkin.h"
#include "renderer/DeformMgr/source/DeformStreamFormat.h"
#include "renderer/DeformMgr/source/DeformationWalk.h"

namespace {

// A turn about z for row vectors, with the translation in row 3. The elements not set here keep
// the matrix's defaults.
Atlas::Matrix4 Posed(double angle, double tx, double ty, double tz) {
  Atlas::Matrix4 m;
  const double c = std::cos(angle), s = std::sin(angle);
  m.m[0][0] = c, m.m[0][1] = s, m.m[1][0] = -s, m.m[1][1] = c;
  m.m[3][0] = tx, m.m[3][1] = ty, m.m[3][2] = tz;
  return m;
}

// Two fast bones over six vertices: bone 0 lists 0, 2, 3, 5, bone 1 lists
// 0, 1, 3, 4 and has a user map.
DeformSkinSection FastSkin() {
  DeformSkinSection skin;
  skin.kind = 1;
  // Entries are {vertex, weight} in ascending vertex order, which the fast blend needs because its
  // cursor through each list only moves forward.
  skin.lists = {{{0, 1.0}, {2, 0.5}, {3, 0.25}, {5, 1.0}}, {{0, 1.0}, {1, 2.0}, {3, 0.75}, {4, 1.0}}};
  skin.maps = {{255, 128, 0, 64, 255, 255}};
  DeformSkinSection::Fast a, b;
  a.bone.meshMatrix = Posed(0.1, 0, 0, 1);
  a.bone.meshNormalMatrix = Posed(0.1, 0, 0, 0);
  a.bone.boneMatrix = a.bone.boneNormalMatrix = Posed(0.785398, 1, 0, 0);
  b.bone.boneMatrix = b.bone.boneNormalMatrix = Posed(-0.5, 0, 2, 0);
  // List and map references count from 1, and 0 means none: a.list = 1 is lists[0], and bone a has
  // no map.
  a.list = 1, b.list = 2, b.map = 1;
  skin.fast = {a, b};
  return skin;
}

// Three envelope bones along z, keeping two per vertex.
DeformSkinSection SlowSkin() {
  DeformSkinSection skin;
  skin.kind = 2;
  skin.maps = {{255, 0, 200, 255, 255, 255}};
  for (int i = 0; i < 3; ++i) {
    DeformSkinSection::Slow s;
    SlowSkinBone& bone = s.bone;
    bone.length = 1;
    bone.strength = 1 + i;
    bone.threshold = 0.01;
    bone.boneFlags = kSlowBoneUseFalloff;
    bone.falloffType = i + 1;
    bone.distancePower = 2;
    // Fewer than the three bones, so the choice of the nearest ones is exercised too.
    bone.maxInfluences = 2;
    // Limits are squared distances: radii 0.5 and 3 give 0.25 and 9, and the range is their
    // difference, 8.75.
    bone.innerLimit = 0.25, bone.outerLimit = 9, bone.falloffRange = 8.75;
    // Bone i's own space starts at z = i, so the three unit-long segments lie end to end from z =
    // 0 to 3.
    bone.strengthMatrix = Posed(0, 0, 0, -i);
    bone.boneMatrix = bone.boneNormalMatrix = Posed(0.3 * i, 0.1 * i, 0, 0);
    // Only the middle bone has a map, whose byte 0 takes it out of vertex 1.
    s.map = i == 1 ? 1 : 0;
    skin.slow.push_back(s);
  }
  // The first bone's mesh matrix is the start transform for the whole skin, so it is set on this
  // bone alone.
  skin.slow[0].bone.meshMatrix = Posed(0, 0.5, 0, 0);
  return skin;
}

std::vector<std::uint8_t> Stream(const DeformSkinSection& skin) {
  GeometryBuffer b;
  WriteSkinSection(b, skin);
  return b.Take();
}

// The native bones of the section, as the program holds them.
struct Native {
  std::vector<FastSkinBone> fast;
  std::vector<SlowSkinBone> slow;
  // The bones point into the section's lists and maps, so the section must outlive this object and
  // its vectors must not change meanwhile.
  explicit Native(const DeformSkinSection& skin) {
    for (const auto& f : skin.fast) {
      FastSkinBone bone = f.bone;
      const auto& list = skin.lists[f.list - 1];
      bone.weightList = list.data(), bone.entryCount = static_cast<int>(list.size());
      if (f.map) bone.userMap = {skin.maps[f.map - 1].data(), skin.maps[f.map - 1].size()};
      fast.push_back(bone);
    }
    for (const auto& s : skin.slow) {
      SlowSkinBone bone = s.bone;
      if (s.map) bone.userMap = {skin.maps[s.map - 1].data(), skin.maps[s.map - 1].size()};
      slow.push_back(bone);
    }
  }
  // The fast bones keep their list cursors between calls, so vertices must come in ascending
  // order, and a new pass must begin at vertex 0. Each section here fills just one of the two bone
  // vectors.
  void Deform(std::int32_t vertex, double p[3], double n[3]) {
    if (!fast.empty()) DeformSkinVertexFast(fast.data(), int(fast.size()), vertex, p, n);
    if (!slow.empty()) DeformSkinVertexSlow(slow.data(), int(slow.size()), vertex, p, n);
  }
};

TEST(DeformSkinStreamTest, TheWalkSkinsAsTheProgramDoes) {
  for (const DeformSkinSection& skin : {FastSkin(), SlowSkin()}) {
    // One buffer serves all twelve walks of a skin: the first converts it in place, and the other
    // eleven run on the converted form.
    std::vector<std::uint8_t> stream = Stream(skin);
    Native native(skin);
    // Two passes over the vertices: vertex 0 resets the fast cursors.
    for (int pass = 0; pass < 2; ++pass) {
      for (std::int32_t v = 0; v < 6; ++v) {
        double p[3] = {0.3 * v, 0.2, 0.4 * v}, n[3] = {0, 1, 0};
        // The same start as p and n, so any difference comes from the blend or from the stream's
        // round trip.
        double q[3] = {p[0], p[1], p[2]}, m[3] = {0, 1, 0};
        ASSERT_EQ(ParseDeformationData(stream.data(), stream.size(), v, p, n, nullptr), 0) << skin.kind;
        native.Deform(v, q, m);
        for (int k = 0; k < 3; ++k) {
          EXPECT_NEAR(p[k], q[k], 1e-9) << "kind " << skin.kind << " vertex " << v << " axis " << k;
          EXPECT_NEAR(n[k], m[k], 1e-9) << "kind " << skin.kind << " vertex " << v << " axis " << k;
        }
      }
    }
  }
}

// Offset of the first body of the tag in a stored stream.
std::size_t BodyOf(const std::vector<std::uint8_t>& stream, const char* tag) {
  const std::string bytes(stream.begin(), stream.end());
  const std::size_t at = bytes.find(tag, 16);
  EXPECT_NE(at, std::string::npos) << tag;
  // A four-byte tag and a four-byte length come before the body, so the length field sits at the
  // body's offset minus 4.
  return at + 8;
}

TEST(DeformSkinStreamTest, DamagedSkinsAreRefusedWhole) {
  const double nan = std::nan("");
  const struct {
    const char* what;
    DeformSkinSection skin;
    void (*damage)(std::vector<std::uint8_t>&);
  } cases[] = {
      {"bone count past the stream", FastSkin(),
       [](std::vector<std::uint8_t>& s) { Atlas::StoreBE32(s.data() + BodyOf(s, "SKNT"), 3); }},
      {"slow bone count past the stream", SlowSkin(),
       [](std::vector<std::uint8_t>& s) { Atlas::StoreBE32(s.data() + BodyOf(s, "SKNT"), 0x7FFFFFFF); }},
      {"entry count past its list", FastSkin(),
       [](std::vector<std::uint8_t>& s) { Atlas::StoreBE32(s.data() + BodyOf(s, "SKND") + 8, 5); }},
      {"weight entry naming vertex 2^31 - 1", FastSkin(),
       [](std::vector<std::uint8_t>& s) { Atlas::StoreBE32(s.data() + BodyOf(s, "SKBP") + 16, INT32_MAX); }},
      {"negative vertex", FastSkin(),
       [](std::vector<std::uint8_t>& s) { Atlas::StoreBE32(s.data() + BodyOf(s, "SKBP"), 0xFFFFFFFF); }},
      {"cut SKND", SlowSkin(),
       [](std::vector<std::uint8_t>& s) {
         // Only the length field shrinks, by 100; the bytes stay where they are, so the section no
         // longer covers the three bones it has to hold.
         const std::size_t at = BodyOf(s, "SKND");
         Atlas::StoreBE32(s.data() + at - 4, Atlas::LoadBE32(s.data() + at - 4) - 100);
       }},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> stream = Stream(c.skin);
    // The damage is written big-endian, so it must go in before the first walk turns the stream to
    // native order.
    c.damage(stream);
    // Vertex 0 is in both fast lists and the slow skin's start transform shifts x by 0.5, so a
    // walk that acted before refusing would show in these values.
    double p[3] = {1, 2, 3}, n[3] = {0, 0, 1};
    EXPECT_EQ(ParseDeformationData(stream.data(), stream.size(), 0, p, n, nullptr), 7) << c.what;
    EXPECT_EQ(p[0], 1) << c.what;
    EXPECT_EQ(p[2], 3) << c.what;
    EXPECT_EQ(n[2], 1) << c.what;
  }
  // A NaN in any matrix of a bone, fast or slow.
  for (DeformSkinSection skin : {FastSkin(), SlowSkin()}) {
    // The NaN goes into the last bone, so a walk that checked each bone only as it blended would
    // already have used the earlier ones. This matrix serves normals only, yet the stream must
    // fail even though no normal is passed below.
    if (skin.kind == 1) skin.fast[1].bone.boneNormalMatrix.m[2][2] = nan;
    if (skin.kind == 2) skin.slow[2].bone.strengthMatrix.m[3][2] = nan;
    std::vector<std::uint8_t> stream = Stream(skin);
    double p[3] = {1, 2, 3};
    EXPECT_EQ(ParseDeformationData(stream.data(), stream.size(), 0, p, nullptr, nullptr), 7) << skin.kind;
    EXPECT_EQ(p[1], 2);
  }
}

TEST(DeformSkinStreamTest, AForgedConvertedStreamCannotPointOutside) {
  // Converted and checked by a first walk; then a reference slot is forged
  // past the stream and the verdict kept: the walk must not follow it.
  DeformSkinSection skin = FastSkin();
  std::vector<std::uint8_t> stream = Stream(skin);
  double p[3] = {0, 0, 0};
  // This walk must succeed, because the forgery below relies on the converted layout and on the
  // verdict it leaves in the stream.
  ASSERT_EQ(ParseDeformationData(stream.data(), stream.size(), 0, p, nullptr, nullptr), 0);
  // Conversion reverses the tag's bytes on a little-endian host, so SKND is now found as DNKS, and
  // the slots below are written in native order.
  const std::size_t bones = BodyOf(stream, "DNKS");  // the tag as converted
  // 2^30 lies far beyond the end of this small stream.
  const std::uint64_t far = 1u << 30;
  std::memcpy(stream.data() + bones, &far, 8);       // weight list of bone 0
  std::memcpy(stream.data() + bones + 20, &far, 8);  // user map of bone 0
  for (std::int32_t v = 0; v < 6; ++v) {
    // What a bone with a forged slot adds is left open: the walk has to return 0 and give finite
    // numbers, while bone 1 keeps its true slots.
    double q[3] = {1, 1, 1};
    EXPECT_EQ(ParseDeformationData(stream.data(), stream.size(), v, q, nullptr, nullptr), 0);
    EXPECT_TRUE(std::isfinite(q[0]) && std::isfinite(q[1]) && std::isfinite(q[2])) << v;
  }
}

}  // namespace
