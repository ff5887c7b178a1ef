// The parameter FORMs of very old projects' cameras, read into the
// element's channels.
#include "animator/files/legacy_channel_forms.h"

#include <gtest/gtest.h>

#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/files/channel_chunks.h"
#include "animator/files/project_state.h"
#include "animator/files/tests/cut_reads.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"
#include "base/fourcc.h"

namespace {

using Atlas::MakeFourCC;

// A positive whole number as the 10-byte big-endian extended of old files.
void WriteExtended10(Atlas::Strm_Stream& s, std::uint64_t v) {
  int e = 63;
  while (!(v >> e & 1u)) --e;
  Atlas::Strm_Write16(s, std::uint16_t(16383 + e));
  const std::uint64_t mantissa = v << (63 - e);
  Atlas::Strm_Write32(s, std::uint32_t(mantissa >> 32));
  Atlas::Strm_Write32(s, std::uint32_t(mantissa));
}

class LegacyChannelFormsTest : public scene_test::SceneTest {
 protected:
  void TearDown() override {
    Project_State() = ProjectState();
    SceneTest::TearDown();
  }
  // A 'geom' body with 'posi', 'refe' and 'flen' parameter FORMs, each the
  // value FORM body of a vector as old projects wrote it: the constants of
  // its curves as 10-byte extendeds.
  static std::vector<std::uint8_t> Geometry() {
    Atlas::Strm_MemoryStream s;
    for (Atlas::FourCC name : {MakeFourCC("posi"), MakeFourCC("refe"), MakeFourCC("flen")}) {
      FormScope form(s, name);
      std::uint64_t value = 1;
      for (Atlas::FourCC curve : {MakeFourCC("xpos"), MakeFourCC("ypos"), MakeFourCC("zpos")}) {
        FormScope data(s, curve);
        ChunkWriteHeader(s, MakeFourCC("ckyd"), 10);
        WriteExtended10(s, value++);
        data.Complete();
      }
      form.Complete();
    }
    return {s.Data(), s.Data() + s.GetSize()};
  }
  static void Read(const std::vector<std::uint8_t>& bytes, Element* camera) {
    Atlas::Strm_MemoryStream s;
    s.Write(bytes.data(), std::uint32_t(bytes.size()));
    s.SetPosition(0);
    ReadCameraGeometryForm(s, camera, std::uint32_t(bytes.size()));
    EXPECT_EQ(s.GetPosition(), s.GetSize());
  }
};

TEST_F(LegacyChannelFormsTest, ACameraGeometryOfVersionTwoOrLowerFillsItsChannelsWithVelocityCurvesOn) {
  const std::vector<std::uint8_t> bytes = Geometry();
  for (std::int16_t version : {2, 3}) {
    Project_State().version = version;
    Element* camera = Add(kKindCamera);
    Channel* position = AddChannel(camera, 1010);
    Channel* aim = AddChannel(camera, 1100);
    Read(bytes, camera);
    for (Channel* c : {position, aim}) {
      EXPECT_EQ(Channel_VectorPart(c)->zCurve.constant, 3) << version << " " << c->id;
      EXPECT_EQ(Channel_HasSpeedCurve(c), version <= 2) << version << " " << c->id;
    }
  }
}

TEST_F(LegacyChannelFormsTest, AParameterWhoseChannelTheElementLacksIsPassedOver) {
  const std::vector<std::uint8_t> bytes = Geometry();
  Project_State().version = 2;
  Element* camera = Add(kKindCamera);
  Channel* aim = AddChannel(camera, 1100);
  Read(bytes, camera);
  EXPECT_EQ(Channel_VectorPart(aim)->yCurve.constant, 2);
  EXPECT_EQ(Channel_FindById(Element_GetChannels(camera), 1010), nullptr);
}

// Cut anywhere, the old parameter FORMs read what is there or fail as
// damage, and nothing is read past the cut.
TEST_F(LegacyChannelFormsTest, AGeometryCutAnywhereReadsOrFailsWithinItsBytes) {
  const std::vector<std::uint8_t> bytes = Geometry();
  Atlas::Strm_MemoryStream body;
  body.Write(bytes.data(), std::uint32_t(bytes.size()));
  Project_State().version = 2;
  Element* camera = Add(kKindCamera);
  AddChannel(camera, 1010);
  AddChannel(camera, 1100);
  project_test::ReadEveryCut(
      body,
      [&](Atlas::Strm_MemoryStream& in, std::uint32_t size) {
        ReadCameraGeometryForm(in, camera, size);
        EXPECT_LE(in.GetPosition(), size);
      },
      [] {});
}

}  // namespace
