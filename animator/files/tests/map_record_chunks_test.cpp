/*
 * Checks the map record reader and writer against bytes held in memory streams. A test either
 * writes a record as a FORM and reads its body back, or builds a body chunk by chunk and reads it
 * with a chosen kind and file version. The shared helpers strip the 12-byte FORM header before
 * reading, and the maps they return free themselves through the materials service. Together the
 * tests cover byte-exact round trips, values that older versions keep in flag words, the choice of
 * kind and usage, and bodies too short for what they announce.
 */
#include "animator/files/map_record_chunks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/map_record.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using Atlas::Strm_Stream;
using element_records_test::ElementRecordTest;
using namespace project_test;

namespace {

class MapRecordChunksTest : public ElementRecordTest {
 protected:
  // The lambda captures nothing, so it converts to a plain function pointer and the pointer type
  // can be spelled out as OwnedMap. unique_ptr skips its deleter for null, so an empty result
  // needs no care.
  static std::unique_ptr<MapRecord, void (*)(MapRecord*)> Own(MapRecord* map) {
    return {map, [](MapRecord* m) { Materials::Get()->MapRecordListFree(m); }};
  }
  using OwnedMap = std::unique_ptr<MapRecord, void (*)(MapRecord*)>;

  // A map FORM body made by hand, read with the requested kind.
  static OwnedMap ReadBody(const std::function<void(Strm_Stream&)>& body, std::int32_t kind,
                           std::int32_t fileVersion = kMapRecordVersion, Element* owner = nullptr) {
    Strm_MemoryStream s;
    body(s);
    // Writing left the position at the end. There is no FORM header here, so reading starts at 0
    // and the whole stream is the body.
    s.SetPosition(0);
    return Own(ReadMapRecord(s, s.GetSize(), kind, owner, fileVersion));
  }
  // The map written as a FORM and read back from its body.
  static OwnedMap RoundTrip(const MapRecord& map, std::int32_t kind, std::vector<std::uint8_t>* bytes = nullptr) {
    Strm_MemoryStream s;
    WriteMapRecord(s, ElementMapFormType(kind), map);
    if (bytes) bytes->assign(s.Data(), s.Data() + s.Size());
    // Skips 'FORM', the size and the form type, four bytes each. The size handed to the reader
    // leaves out the same 12, or it would run past the body.
    s.SetPosition(12);
    return Own(ReadMapRecord(s, s.GetSize() - 12, kind, nullptr, kMapRecordVersion));
  }
  // The chunk ids of a written map FORM's body, FORMs by their type.
  static std::vector<std::string> BodyIds(const MapRecord& map) {
    Strm_MemoryStream s;
    // The form type is fixed at 'txtr' because only the body is looked at; which chunks appear
    // there follows the record's role.
    WriteMapRecord(s, MakeFourCC("txtr"), map);
    Strm_MemoryStream body;
    body.Write(s.Data() + 12, s.Size() - 12);
    std::vector<std::string> ids;
    for (const TopChunk& c : TopChunks(body)) ids.push_back(c.formType.empty() ? c.id : c.formType);
    return ids;
  }
  // The role is set by hand because the writer picks its chunks by it. A test that reads the map
  // back passes the same number as the requested kind.
  static OwnedMap NewMap(std::int32_t kind) {
    auto map = Own(static_cast<MapRecord*>(Materials::Get()->MapRecordCreateDefault(nullptr)));
    map->role = std::int16_t(kind);
    return map;
  }
  static bool Has(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
  }
  // The array reference takes a four-letter literal with its ending zero, so an id of another
  // length does not compile. The header's 4 has to match the one word written after it.
  static void Word(Strm_Stream& s, const char (&id)[5], std::uint32_t v) {
    ChunkWriteHeader(s, MakeFourCC(id), 4);
    Atlas::Strm_Write32(s, v);
  }
  static void Real(Strm_Stream& s, const char (&id)[5], double v) {
    ChunkWriteHeader(s, MakeFourCC(id), 8);
    Atlas::Strm_WriteDouble(s, v);
  }
};

// Comparing the bytes of two writes catches a setting the reader loses or alters, even one with no
// check of its own. A setting the writer itself left out would be missing from both, which is why
// several fields are also compared directly.
TEST_F(MapRecordChunksTest, ACylinderMapWithEverySettingRoundTripsToTheSameBytes) {
  OwnedMap map = NewMap(1);
  map->projection = 2;
  ProjectionParameters& p = map->params;
  // Gives 1.5, 2.5, 3.5 and 4.5, so doubles[3] is the 4.5 expected after the read.
  for (int i = 0; i < 4; ++i) p.doubles[i] = 1.5 + i;
  p.shortValue = -3;
  map->imageFile = Atlas::FS_Locator("/maps/wood.tga");
  map->alphaFile.SetSource(Atlas::FS_Locator("/maps/alpha0001.tga"), true);
  map->imageRect = FWRect{1, 2, 3, 4};
  map->cropRect = FWRect{5, 6, 70, 80};
  for (int i = 0; i < 3; ++i) {
    map->origin[i] = 1 + i;
    map->offset[i] = 4 + i;
    map->rotation[i] = 7 + i;
    map->falloff[i] = 0.1 * (i + 1);
  }
  map->frameFromChannel = 30, map->channelFrame = 31, map->frameChannel = 32;
  map->options = 0x0000C624;
  map->legacyKind = -2;
  map->mapFlags = 0x80000810;
  map->interpolation = 2;
  map->multiplyLevel = 1;
  map->mapType = 7;
  map->channelUse = 2;
  map->bumpScale = 2.5;
  map->colorScale = 0.75;
  map->displaceScale = 0.3;
  map->displaceOffset = 0.4;
  map->mmapValue = 0.5f;
  map->mmapCount = 9;
  map->opacity = 0.6;
  map->repeatH = 3;
  map->repeatV = 2;
  map->alignment = 11;
  map->alignTarget = 12;
  map->frameCountOverride = 13;
  map->startFrame = 14;
  // Quarters from 0 to 1.25 are exact in a float, so no rounding can disturb the comparison.
  for (int i = 0; i < 6; ++i) map->bounds.values[i] = float(i) / 4;
  map->hdr.high.value = 2.25f;
  map->hdr.low.colour[2] = 200;
  map->hdr.tone.enabled = 1;
  map->hdr.tone.channels[3] = 5010;
  map->channelFolder = 4;
  // Each slot gets its own number, so a shifted or swapped slot shows: parameterChannels[7] must
  // come back as 207.
  for (int i = 0; i < 8; ++i) {
    map->placementChannels[i] = 100 + i;
    map->parameterChannels[i] = 200 + i;
  }
  map->parameterChannels[8] = 6100;
  map->projectionFolder = 17;
  for (int i = 0; i < 3; ++i) map->projectionChannels[i] = 300 + i;
  map->sequence.words[0] = 4;
  map->sequence.words[1] = 40;
  map->sequence.last = 2;
  map->sequence.rate = 1.25;

  std::vector<std::uint8_t> first;
  OwnedMap back = RoundTrip(*map, 1, &first);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->projection, 2);
  EXPECT_EQ(back->params.doubles[3], 4.5);
  EXPECT_EQ(back->params.shortValue, -3);
  EXPECT_EQ(back->mapType, 7);
  EXPECT_EQ(back->legacyKind, -2);
  EXPECT_EQ(back->parameterChannels[7], 207);
  EXPECT_TRUE(back->alphaFile.IsSequence());
  EXPECT_EQ(back->cropRect.bottom, 80);
  std::vector<std::uint8_t> second;
  // Only the bytes are wanted; the returned map is freed at the end of the statement.
  RoundTrip(*back, 1, &second);
  EXPECT_EQ(second, first);
}

TEST_F(MapRecordChunksTest, AMapOfTheThirdKindStoresNoFileRectanglesOrProjection) {
  OwnedMap map = NewMap(3);
  // Set to something other than the 1 expected after reading, so that a stored projection would be
  // noticed.
  map->projection = 2;
  const std::vector<std::string> ids = BodyIds(*map);
  for (const char* absent : {"file", "falp", "rect", "mapg"}) EXPECT_FALSE(Has(ids, absent)) << absent;
  EXPECT_TRUE(Has(ids, "hdri"));
  // 'vers' has to lead, since the chunks after it are read by the version it gives.
  EXPECT_EQ(ids.front(), "vers");

  OwnedMap back = RoundTrip(*map, 3);
  EXPECT_EQ(back->role, 3);
  // The 2 set above never reached the bytes, so the read leaves projection 1 with its scales at
  // 1.0.
  EXPECT_EQ(back->projection, 1);
  EXPECT_EQ(back->params.doubles[0], 1.0);
  EXPECT_EQ(back->params.doubles[2], 1.0);

  // The same record with only its role changed writes all four chunks, so the role alone decides
  // whether they appear.
  map->role = 1;
  const std::vector<std::string> image = BodyIds(*map);
  for (const char* present : {"file", "falp", "rect", "mapg"}) EXPECT_TRUE(Has(image, present)) << present;
}

TEST_F(MapRecordChunksTest, AScaleAboveOneReadsAsAHalf) {
  // 1.0 lies on the limit and is kept, as is 0.25 below it; only 1.5 is replaced. The bodies hold
  // no 'vers' and are read as the current version.
  for (const auto& [stored, read] : std::vector<std::pair<double, double>>{{1.5, 0.5}, {1.0, 1.0}, {0.25, 0.25}}) {
    OwnedMap map = ReadBody([&](Strm_Stream& s) { Real(s, "cscl", stored); }, 1);
    EXPECT_EQ(map->colorScale, read) << stored;
  }
}

// The same two flag words give opposite answers by version: bit 9 alone gives 1 under 3001 and 0
// under 2000, and bit 4 alone gives 0 under 3001 and 1 under 2000. A version stored in the record
// overrides the file's, as the 3001 record in a 4500 file and the 4500 record in a 2000 file show.
TEST_F(MapRecordChunksTest, TheMultiplySwitchComesFromTheFlagWordByTheRecordsVersion) {
  const std::uint32_t flags = 1u << 9;  // bit 4 clear
  struct Case {
    std::int32_t storedVersion;  // 0: no 'vers'
    std::int32_t fileVersion;
    std::uint32_t mapFlags;
    std::int32_t cmul;
  };
  for (const Case& c : {Case{3001, 4500, flags, 1}, Case{3001, 4500, 1u << 4, 0}, Case{0, 2000, 1u << 4, 1},
                        Case{0, 2000, flags, 0}, Case{4500, 2000, flags | 1u << 4, 5}}) {
    OwnedMap map = ReadBody(
        [&](Strm_Stream& s) {
          // Comes before the flag word, which is interpreted by the version known when it is read.
          if (c.storedVersion) Word(s, "vers", std::uint32_t(c.storedVersion));
          Word(s, "mflg", c.mapFlags);
          // A 'cmul' chunk after the flag word counts only for current records.
          if (c.storedVersion == 4500) Word(s, "cmul", 5);
        },
        1, c.fileVersion);
    EXPECT_EQ(map->multiplyLevel, c.cmul) << c.storedVersion << " " << c.mapFlags;
  }
}

// Both bodies hold the same flag word and an 'rpet' of 1 and 1. Version 2000 must ignore the
// 'rpet' and give 3 and 2, while 2800 must take it and ignore the flag bits.
TEST_F(MapRecordChunksTest, OlderRecordsTakeTheirRepeatModesFromTheFlagWord) {
  // U: bits 15 and 10 give 3; V: bit 14 alone gives 2.
  const std::uint32_t word = 1u << 15 | 1u << 10 | 1u << 14;
  auto body = [&](std::int32_t version) {
    // Captures by value because the returned lambda runs after this call has ended and its version
    // parameter is gone.
    return [=](Strm_Stream& s) {
      Word(s, "vers", std::uint32_t(version));
      ChunkWriteHeader(s, MakeFourCC("flag"), 8);
      Atlas::Strm_Write32(s, word);
      Atlas::Strm_Write32(s, 0);
      // The two 16-bit modes share one four-byte chunk, horizontal first.
      ChunkWriteHeader(s, MakeFourCC("rpet"), 4);
      Atlas::Strm_Write16(s, 1);
      Atlas::Strm_Write16(s, 1);
    };
  };
  OwnedMap old = ReadBody(body(2000), 1);
  EXPECT_EQ(old->repeatH, 3);
  EXPECT_EQ(old->repeatV, 2);
  OwnedMap current = ReadBody(body(2800), 1);
  EXPECT_EQ(current->repeatH, 1);
  EXPECT_EQ(current->repeatV, 1);
}

TEST_F(MapRecordChunksTest, TheRequestedKindAndUsageTypeSettleTheMapsKind) {
  // The body is empty, so everything checked below is filled in from the request alone.
  OwnedMap camera = ReadBody([](Strm_Stream&) {}, kRequestCameraMap);
  EXPECT_EQ(camera->role, 1);
  EXPECT_EQ(camera->projection, 6);
  EXPECT_EQ(camera->params.doubles[5], 100.0);
  EXPECT_EQ(camera->params.words[0], 1024);
  EXPECT_TRUE(camera->params.truths[1]);

  // `usage` goes into 'pfab' and `legacy` into the second word of 'flag'; the last three are the
  // results. Usage 12 turns a requested 2 into kind 1, while 20 keeps it. With usage 0 the older
  // code decides: 0x0201 gives type 3 with 2 channels, and 0x0102 gives type 5 with 1, the same as
  // no code at all. A request for 2 with neither gives type 11.
  struct Case {
    std::int32_t requested;
    std::int32_t usage;
    std::int16_t legacy;
    std::int16_t kind, usageRead, channels;
  };
  // Older codes go through their table: code 4 is a specular map (type 7).
  for (const Case& c : {Case{2, 12, 0, 1, 12, 3}, Case{2, 20, 0, 2, 20, 3}, Case{2, 0, 0, 2, 11, 3},
                        Case{1, 0, 0, 1, 5, 1}, Case{1, 0, 0x0201, 1, 3, 2}, Case{1, 0, 0x0204, 1, 7, 3},
                        Case{1, 0, 0x0102, 1, 5, 1}}) {
    OwnedMap map = ReadBody(
        [&](Strm_Stream& s) {
          Word(s, "pfab", std::uint32_t(c.usage));
          ChunkWriteHeader(s, MakeFourCC("flag"), 8);
          Atlas::Strm_Write32(s, 0);
          Atlas::Strm_Write32(s, std::uint32_t(c.legacy));
        },
        c.requested);
    EXPECT_EQ(map->role, c.kind) << c.requested << " " << c.usage << " " << c.legacy;
    EXPECT_EQ(map->mapType, c.usageRead) << c.requested << " " << c.usage << " " << c.legacy;
    EXPECT_EQ(map->channelUse, c.channels) << c.requested << " " << c.usage << " " << c.legacy;
  }
}

TEST_F(MapRecordChunksTest, APyramidOfTheFirstVersionKeepsItsSwitchesAndCount) {
  OwnedMap map = ReadBody(
      [](Strm_Stream& s) {
        FormScope mapg(s, MakeFourCC("mapg"));
        Word(s, "TYPE", 6);
        // 76 is the version word plus nine doubles, 4 + 9 * 8. The doubles run from 10 to 18, so
        // the last one lands in doubles[8]. The chunk holds neither switches nor a count, so those
        // come from the read itself.
        ChunkWriteHeader(s, MakeFourCC("TPYR"), 76);
        Atlas::Strm_Write32(s, 1);
        for (int i = 0; i < 9; ++i) Atlas::Strm_WriteDouble(s, 10.0 + i);
        mapg.Complete();
      },
      1);
  EXPECT_EQ(map->projection, 6);
  EXPECT_EQ(map->params.doubles[8], 18.0);
  EXPECT_FALSE(map->params.truths[0]);
  EXPECT_TRUE(map->params.truths[1]);
  EXPECT_EQ(map->params.words[0], 1024);
}

TEST_F(MapRecordChunksTest, AShaderMapWritesItsParameterSetOnlyWhenItHasOne) {
  OwnedMap map = NewMap(1);
  map->projection = kProjectionShaderMap;
  // Captures the map by reference, so the second call sees the value set added in between.
  auto mapgIds = [&] {
    Strm_MemoryStream s;
    WriteMapProjection(*map, s);
    Strm_MemoryStream body;
    body.Write(s.Data() + 12, s.Size() - 12);
    std::vector<std::string> ids;
    for (const TopChunk& c : TopChunks(body)) ids.push_back(c.formType.empty() ? c.id : c.formType);
    return ids;
  };
  EXPECT_EQ(mapgIds(), (std::vector<std::string>{"TYPE", "TPRC"}));
  // The set is empty, yet 'TPRO' is written: having a set is what counts, not what it holds.
  map->params.shaderValues = std::make_unique<ShaderValueSet>();
  EXPECT_EQ(mapgIds(), (std::vector<std::string>{"TYPE", "TPRC", "TPRO"}));
  OwnedMap back = RoundTrip(*map, 1);
  EXPECT_NE(back->params.shaderValues, nullptr);
}

TEST_F(MapRecordChunksTest, ABindingWithoutHeadIsReportedExceptForAGroupMapEntrysMap) {
  // Has to exist before the reads, as it collects the alerts they raise.
  FeedbackScope ui;
  auto body = [](Strm_Stream& s) {
    FormScope chan(s, MakeFourCC("chan"));
    Word(s, "head", 0);
    chan.Complete();
  };
  // The same body is read first as kind 4 and must stay silent, so the single alert counted later
  // belongs to the second read.
  OwnedMap entry = ReadBody(body, 4);
  EXPECT_TRUE(ui.feedback.alerts.empty());
  Element* owner = Add(kKindGroup);
  Element_SetName(owner, FWStr<15>("Cup"));
  OwnedMap texture = ReadBody(body, 1, kMapRecordVersion, owner);
  // A missing head is a caution and not a failure, so the map is still returned.
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(ui.feedback.alerts.size(), 1u);
  EXPECT_EQ(ui.feedback.alerts[0].first, kAlertCaution);
  EXPECT_NE(ui.feedback.alerts[0].second.find("<unnamed>"), std::string::npos);
  EXPECT_NE(ui.feedback.alerts[0].second.find("(owner Cup)"), std::string::npos);
}

TEST_F(MapRecordChunksTest, ADamagedMapIsFreedAndTheErrorPassedOn) {
  using ::testing::_;
  // Exactly one call: none would leave the half-read map behind, and a second would free it twice.
  // The expectation must be set before the read that triggers it.
  EXPECT_CALL(materials_, MapRecordListFree(_)).Times(1);
  Strm_MemoryStream s;
  Word(s, "vers", 4500);
  // Announces three doubles, 24 bytes, of which only 8 follow.
  ChunkWriteHeader(s, MakeFourCC("orig"), 24);
  Atlas::Strm_WriteDouble(s, 1.0);  // two doubles short
  s.SetPosition(0);
  EXPECT_ANY_THROW(ReadMapRecord(s, s.GetSize(), 1, nullptr, kMapRecordVersion));
}

TEST_F(MapRecordChunksTest, AnElementsMapsAreWrittenInListOrderAndOnlyForStoredKinds) {
  Element* group = Add(kKindGroup);
  // Kind 4 sits among the others to show that it is left out without disturbing their order. Kinds
  // 2, 1 and 3 become 'rflc', 'txtr' and 'txtp' in an element, and 'MAPR', 'MAPT' and 'MAPA' in an
  // object.
  for (std::int16_t kind : {2, 4, 1, 3}) {
    auto* map = static_cast<MapRecord*>(Materials::Get()->MapRecordCreateDefault(group));
    map->role = kind;
    AppendTextureMap(group, map);
  }
  Strm_MemoryStream s;
  WriteElementTextureMaps(s, group);
  std::vector<std::string> types;
  for (const TopChunk& c : TopChunks(s)) types.push_back(c.formType);
  EXPECT_EQ(types, (std::vector<std::string>{"rflc", "txtr", "txtp"}));
  Strm_MemoryStream o;
  WriteObjectTextureMaps(o, group);
  types.clear();
  for (const TopChunk& c : TopChunks(o)) types.push_back(c.formType);
  EXPECT_EQ(types, (std::vector<std::string>{"MAPR", "MAPT", "MAPA"}));
}

}  // namespace

namespace {

// A cut HDR block or custom box is damage the read reports; a larger box
// chunk is read for its six reals, and a version-1 block for its ranges.
TEST_F(MapRecordChunksTest, CutHDRAndBoxFormsAreRefusedAndLongerOnesRead) {
  // Builds a block of a version word and `reals` floats, all 4, so length and version can be
  // varied separately.
  const auto hdri = [](std::int32_t version, int reals) {
    return [=](Strm_Stream& s) {
      FormScope form(s, MakeFourCC("hdri"));
      Atlas::Strm_Write32(s, std::uint32_t(version));
      for (int i = 0; i < reals; ++i) Atlas::Strm_WriteFloat(s, 4.0f);
      form.Complete();
    };
  };
  EXPECT_THROW(ReadBody(hdri(2, 3), 1), Atlas::FS_EndOfDataX);
  // The same ten floats that satisfy version 1 below are too few here.
  EXPECT_THROW(ReadBody(hdri(2, 10), 1), Atlas::FS_EndOfDataX) << "version 2 carries its tone block";
  OwnedMap old = ReadBody(hdri(1, 10), 1);
  EXPECT_EQ(old->hdr.high.value, 4.0f);
  // The record is brought up to version 2 while it is read. Every stored float is 4, so the 10 in
  // tone.values[2] is filled in by the read and not copied from the block.
  EXPECT_EQ(old->hdr.version, 2);
  EXPECT_EQ(old->hdr.tone.values[2], 10.0f);
  const auto box = [](int reals) {
    return [=](Strm_Stream& s) {
      {
        // The inner scope ends the form before 'pfab' is written, so 'pfab' follows the box and is
        // not part of it.
        FormScope form(s, MakeFourCC("tcst"));
        for (int i = 0; i < reals; ++i) Atlas::Strm_WriteFloat(s, float(i));
        form.Complete();
      }
      Word(s, "pfab", 7);
    };
  };
  EXPECT_THROW(ReadBody(box(3), 1), Atlas::FS_EndOfDataX);
  // The floats run from 0 to 7 and the sixth, 5, is the last one used. The two left over must be
  // skipped, or 'pfab' would not be found.
  OwnedMap longer = ReadBody(box(8), 1);
  EXPECT_EQ(longer->bounds.values[5], 5.0f);
  EXPECT_EQ(longer->mapType, 7) << "the chunk after the box is read";
}

}  // namespace
