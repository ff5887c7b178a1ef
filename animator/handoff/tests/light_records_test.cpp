// Light records as the renderer's light reader takes them.
#include <gtest/gtest.h>

#include "animator/handoff/light_records.h"
#include "record_test_support.h"

namespace {

using namespace handoff_test;

// Writes light records into a memory stream and reads them back with a ControlStreamReader, so the
// tests compare decoded fields instead of raw bytes. The scene values come from the base fixture's
// tables (cameras, maps, settings), which a test fills before it writes. Written handles a single
// light; the tests of light lists and stage lights call their own writers and fill bytes_
// themselves.
class LightRecordsTest : public RecordTest {
 protected:
  // A field that is written but not announced by the flags would leave bytes over at the end.
  // EXPECT is needed here because gtest's fatal ASSERT macros work only in functions that return
  // void.
  LightRecord Written(const Element* light, const RenderPass& pass, std::int32_t passKind = 0) {
    Atlas::Strm_MemoryStream s;
    WriteLightRecord(s, light, passKind, 0, 0, 7, pass);
    bytes_.assign(s.Data(), s.Data() + s.Size());
    ControlStreamReader reader(bytes_);
    LightRecord l = reader.ReadLight();
    EXPECT_TRUE(reader.AtEnd()) << "the reader stops where the record ends";
    return l;
  }
  std::vector<std::uint8_t> bytes_;
};

TEST_F(LightRecordsTest, EachLightTypeGetsItsRendererKindAndReadsToItsEnd) {
  const RenderPass pass = Pass();
  // flagsSet holds the bits that must be present, so 0 demands nothing. Types 3, 5, 6 and 7 share
  // kind 2; the spot, type 5, is marked by 0x2 and the tube, type 6, by bits 5 and 30.
  const struct Case {
    std::int32_t type;
    std::int32_t kind;
    std::uint32_t flagsSet;
  } cases[] = {{1, 0, 0}, {2, 3, 0x20000}, {3, 2, 0}, {4, 1, 0}, {5, 2, 0x2}, {6, 2, 1u << 5 | 1u << 30}, {7, 2, 0}};
  for (const Case& c : cases) {
    Element* light = Make(kKindLight);
    cameras.lights[light].type = c.type;
    EXPECT_EQ(RendererLightKind(c.type), c.kind) << c.type;
    const LightRecord l = Written(light, pass);
    EXPECT_EQ(l.kind, c.kind) << c.type;
    EXPECT_EQ(l.flags & c.flagsSet, c.flagsSet) << c.type;
    // Infinite and spot lights carry their aim vectors, read by the
    // renderer through the parallel flag or the spot flag.
    EXPECT_EQ(l.aim.size(), (c.type == 2 || c.type == 5) ? 6u : 0u) << c.type;
    if (c.type == 7) {
      EXPECT_NE(std::search(l.extension.begin(), l.extension.end(), "AREA", "AREA" + 4), l.extension.end());
    }
  }
}

TEST_F(LightRecordsTest, ATubeLightWritesItsAxisThroughItsMatrix) {
  Element* tube = Make(kKindLight);
  cameras.lights[tube].type = 6;
  tube->transform.m[5].m[0][0] = 2;  // the world matrix stretches x
  cameras.tubeEnd[0] = 1;
  cameras.tubeEnd[2] = 3;
  const LightRecord l = Written(tube, Pass());
  EXPECT_TRUE(l.flags & 1u << 5);
  EXPECT_TRUE(l.flags & 1u << 30);
  // The end (1, 0, 3) goes through the world matrix: x becomes 1 * 2 = 2 and z stays 3. An axis
  // written in the light's own space would read (1, 0, 3).
  EXPECT_EQ(l.target, (std::vector<float>{2, 0, 3}));
}

TEST_F(LightRecordsTest, ShadowSamplesAreTheLow16BitsOfNSquaredThenN) {
  RenderPass pass = Pass();
  pass.shadowMapValue = 1;
  pass.spec.outputFlags |= 1u << kOutputDepthShadows;
  // n is cut to a whole number, so 4.9 gives 4 and 16 samples. 300 squared is 90000, and 90000 -
  // 65536 = 24464. 40000 is held to 32760, whose square keeps 64 in its low 16 bits. The negated
  // case changes the sign of the samples and leaves the size alone.
  const struct Case {
    double n;
    bool negated;
    std::int32_t samples, size;
  } cases[] = {{4, false, 16, 4}, {4, true, -16, 4}, {300, false, 24464, 300}, {4.9, false, 16, 4},
               {40000, false, std::int32_t(std::uint16_t(32760 * 32760)), 32760}};
  for (const Case& c : cases) {
    Element* light = ShadowLight();
    cameras.lights[light].shadowOptions = c.negated ? 1u : 0u;
    Scalar(light, 4080, c.n);
    LightState(light).shadowImage = Loc(Scratch() + "temp/ShadowFrameTMP_1");
    const LightRecord l = Written(light, pass);
    ASSERT_TRUE(l.flags & 0x10) << c.n;
    EXPECT_EQ(l.shadowSamples, c.samples) << c.n;
    EXPECT_EQ(l.shadowSize, c.size) << c.n;
    EXPECT_EQ(l.shadowFile, ControlFileNames().FileTableAdd(LightState(light).shadowImage, kUsageTemporary));
  }
  // Without a shadow image of this frame the record claims none.
  Element* unmapped = Make(kKindLight);
  // The settings are copied but no shadowImage is given, so settings alone must not raise bit
  // 0x10.
  cameras.lights[unmapped] = cameras.lights[elements_.front()];
  EXPECT_FALSE(Written(unmapped, pass).flags & 0x10);
}

TEST_F(LightRecordsTest, StageLightsAndProjectorsJoinTheNumbering) {
  Element* light = Make(kKindLight);
  Element* stage = Make(kKindLightingStage);
  Element* camera = Make(kKindCamera);
  cameras.stages[stage].lightCount = 3;
  cameras.stages[stage].kind = 2;
  cameras.projectors.insert(camera);
  MapDesc projector;
  projector.projection = 6;
  projector.projector = true;
  Atlas::ObjectNode* map = maps.Add(camera, projector);
  MapDesc notYet = projector;
  // Numbering is done for frame 0, so a map that starts at frame 5 gets no number and no record.
  notYet.startFrame = 5;
  maps.Add(camera, notYet);
  // The light takes number 1, the stage's three lights take 2 to 4 and the projector takes 5. The
  // stage's state holds only the first number of its run.
  EXPECT_EQ(NumberLights(0), 5);
  EXPECT_EQ(LightState(light).number, 1);
  EXPECT_EQ(LightState(stage).number, 2);
  EXPECT_EQ(MapState(map).lightNumber, 5);

  Atlas::Strm_MemoryStream s;
  WriteLightList(s, camera, 0, 0, 7, 0, Pass());
  bytes_.assign(s.Data(), s.Data() + s.Size());
  ByteReader count(bytes_);
  ASSERT_EQ(count.Int(), 5);
  // The list opens with a four-byte count that ReadLight does not expect, so the records start at
  // byte 4.
  const std::vector<std::uint8_t> records(bytes_.begin() + 4, bytes_.end());
  ControlStreamReader reader(records);
  std::vector<LightRecord> lights;
  for (int i = 0; i < 5; ++i) lights.push_back(reader.ReadLight());
  EXPECT_TRUE(reader.AtEnd());
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(lights[std::size_t(i)].kind, 3) << "stage kind 2 takes entry 2: parallel";
    EXPECT_EQ(lights[std::size_t(i)].aim.size(), 6u);
  }
  EXPECT_EQ(lights[4].kind, 2);
  EXPECT_EQ(lights[4].separateWord, 5) << "a projector ends with its light number";
  EXPECT_TRUE(lights[4].flags & 0x10);
}

TEST_F(LightRecordsTest, AStageLightTakesTheStagesOwnRangeUnlessAMasterLendsIt) {
  // A linked master decides alone: with its range on it raises the flag though the stage's switch
  // is off and its range 0, and with its range off it clears the flag though the stage has 6.
  // Without a master the stage needs both its switch and a range other than 0.
  const struct Case {
    const char* what;
    bool ownSwitch;
    double ownRange;
    int master;  // 0 none, 1 a master with its range on, 2 with it off
    bool rangeFlag;
  } cases[] = {
      {"own range on", true, 6, 0, true},          {"own range of 0", true, 0, 0, false},
      {"own switch off", false, 6, 0, false},      {"the master's range on", false, 0, 1, true},
      {"the master's range off", true, 6, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Element* stage = Make(kKindLightingStage);
    cameras.stages[stage].lightCount = 1;
    cameras.stages[stage].rangeOn = c.ownSwitch;
    Scalar(stage, 2020, c.ownRange);
    if (c.master) {
      Element* master = Make(kKindLight);
      cameras.lights[master].rangeOn = c.master == 1;
      Scalar(master, 2020, 4);
      cameras.stageLinks[{stage, 2}] = master;
    }
    Atlas::Strm_MemoryStream s;
    WriteStageLight(s, stage, 0, 0, 0, Pass());
    bytes_.assign(s.Data(), s.Data() + s.Size());
    ControlStreamReader reader(bytes_);
    const LightRecord l = reader.ReadLight();
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ((l.flags & 1u) != 0, c.rangeFlag);
  }
}

}  // namespace

namespace {

// The light's 'PHMP' sub-record found in its extension: its payload.
std::vector<std::uint8_t> PhotonRecord(const LightRecord& l) {
  const char code[] = "PHMP";
  const auto at = std::search(l.extension.begin(), l.extension.end(), code, code + 4);
  // An empty payload stands for a missing record, and the caller's size check then stops the test
  // before a field is read.
  if (at == l.extension.end()) return {};
  ByteReader r(l.extension, std::size_t(at - l.extension.begin()) + 4);
  const std::uint32_t size = r.Word();
  return r.Bytes(size);
}

}  // namespace

TEST_F(LightRecordsTest, ThePhotonRecordCarriesTheSettingsWordAndOnlyTheFieldsItAnnounces) {
  // The renderer takes its photon mode, baking and stored light from the
  // word; it reads a file index after bit 4 and a cone after bit 5.
  const struct Case {
    const char* what;
    std::int32_t type;
    std::uint32_t flags;
    bool fromFile;
    // Bit 5 (0x20) depends on the light type: the spot turns 0x461 into 0x441, the infinite light
    // turns 0x41 into 0x61, and the radial light keeps what it was given. Bit 4 (0x10) survives
    // only with a file, so 0x11 without one goes out as 0x01.
    std::uint32_t written;
    // The fixed part is 28 bytes: the word, 4 skipped, the near distance, 8 skipped and two radii.
    // A file index adds 4 and a cone adds 12.
    std::size_t size;
  } cases[] = {
      {"radial, mode 2, database bake", 3, 0xC45, false, 0xC45, 28},
      {"a spot never shoots into the cone", 5, 0x461, false, 0x441, 28},
      {"an area light neither", 7, 0x21, false, 0x01, 28},
      {"an infinite light always does", 2, 0x41, false, 0x61, 40},
      {"radial into the cone", 3, 0x21, false, 0x21, 40},
      {"file mode 2 without a file", 3, 0x11, false, 0x01, 28},
      {"with its file", 3, 0x11, true, 0x11, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Element* light = Make(kKindLight);
    LightSettings& s = cameras.lights[light];
    s.type = c.type;
    s.photonSwitch = true;
    s.photonOptions = 1u << 6;
    Scalar(light, 2010, 30);
    Scalar(light, 5460, 4);
    Scalar(light, 5470, 6);
    settings.photons = PhotonRecordValues{};
    settings.photons.jobEmission = true;
    settings.photons.flags = c.flags;
    settings.photons.nearDistance = 2.5;
    settings.photons.lookupRadius = 0.25f;
    settings.photons.lookupRadius2 = 0.5f;
    settings.photons.fromFile = c.fromFile;
    if (c.fromFile) settings.photons.file = Loc(Scratch() + "Key.phm");
    const std::vector<std::uint8_t> payload = PhotonRecord(Written(light, Pass()));
    ASSERT_EQ(payload.size(), c.size);
    ByteReader r(payload);
    EXPECT_EQ(r.Word(), c.written);
    r.Skip(4);
    EXPECT_EQ(r.Float(), 2.5f) << "the near distance";
    r.Skip(8);
    EXPECT_EQ(r.Float(), 0.25f);
    EXPECT_EQ(r.Float(), 0.5f);
    if (c.fromFile) {
      EXPECT_EQ(r.Int(), ControlFileNames().FileTableAdd(settings.photons.file, kUsageInput));
    }
    // Both cone forms take 12 bytes. The infinite light writes 0 and then the values stored under
    // 5460 and 5470; the radial light starts with its angle, stored under 2010.
    if (c.size == 40 && c.type == 2) {
      EXPECT_EQ(r.Float(), 0);
      EXPECT_EQ(r.Float(), 4);
      EXPECT_EQ(r.Float(), 6);
    } else if (c.size == 40) {
      EXPECT_EQ(r.Float(), 30) << "the cone angle";
    }
  }
}
