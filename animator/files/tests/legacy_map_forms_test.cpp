/*
 * Feeds hand-built chunk streams to ReadParameterMap and ReadLightWaveMap and checks the map that
 * comes out, or that none does. A test describes its stream as a Body, a function that writes
 * chunks; the fixture runs it into memory, rewinds, calls the reader and wraps the result in an
 * owner that frees it. While a test runs, a recording service is installed in MapFactReading, so
 * the tests see both the finished map and the records handed over on the way. The two full bodies
 * serve twice: once for their values, and again at the end, cut short or with enlarged sizes, so a
 * chunk added to them is covered there as well. The sort order of maps is tested apart, on plain
 * records without the fixture.
 */
#include "animator/files/legacy_map_forms.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "animator/files/fact_record_transfer.h"
#include "animator/files/lightwave_map_blocks.h"
#include "animator/files/locator_forms.h"
#include "animator/files/map_fact_reading.h"
#include "animator/files/map_record_rules.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/scene/fact_records.h"
#include "animator/scene/map_record.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"
#include "base/object_list.h"

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using Atlas::Strm_Stream;
using element_records_test::ElementRecordTest;

namespace {

using Body = std::function<void(Strm_Stream&)>;

// The pair a parameter map hands to the map model, as it was handed.
class RecordingFactReading : public MapFactReadServices {
 public:
  // Notes the arguments and sets nothing but the projection on the map. Any other setting a test
  // finds there was therefore put there by the reader itself.
  void MapRecordFromFactRecords(MapRecord& map, const MapRecordBody& attributes,
                                const MapExtraRecord* extension, std::int16_t role, std::int16_t usageType,
                                std::int16_t channelCount) override {
    ++calls;
    projection = attributes.projection;
    // With no extension the word is -1, which keeps that case apart from an extension whose word
    // is 0.
    extensionWord = extension ? extension->word0 : -1;
    this->role = role;
    this->usageType = usageType;
    this->channelCount = channelCount;
    map.projection = std::int16_t(attributes.projection);
  }
  // The count adds up over one test, since each test gets a new fixture; the values below are
  // those of the latest call.
  int calls = 0;
  int projection = 0, extensionWord = 0, role = 0, usageType = 0, channelCount = 0;
};

// Installs the recording service around each test and offers helpers in two groups: those that
// write one chunk into a stream, and those that run a whole body through a reader.
class LegacyMapFormsTest : public ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    MapFactReading::Install(&fact_);
  }
  void TearDown() override {
    // The service is a member of the fixture and dies with it, so the global pointer is cleared
    // before anything can reach it again.
    MapFactReading::Install(nullptr);
    ElementRecordTest::TearDown();
  }
  using OwnedMap = std::unique_ptr<MapRecord, void (*)(MapRecord*)>;
  // Takes over the raw pointer a reader returns. The map is freed through Materials, so it has to
  // go while Materials is still up; as locals of a test body, the maps are gone before TearDown.
  // Null is allowed and is simply not freed.
  static OwnedMap Own(MapRecord* map) {
    return {map, [](MapRecord* m) { Materials::Get()->MapRecordListFree(m); }};
  }
  // The same body as plain bytes, for tests that alter it before reading.
  static std::vector<std::uint8_t> Bytes(const Body& body) {
    Strm_MemoryStream s;
    body(s);
    return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
  }
  static OwnedMap ReadParameter(const Body& body) {
    Strm_MemoryStream s;
    body(s);
    s.SetPosition(0);
    return Own(ReadParameterMap(s, s.GetSize(), nullptr));
  }
  // The form type is an argument because it is not part of the body the reader gets. Taking it as
  // an array of five characters rejects, at compile time, a literal that is not four characters
  // long.
  static OwnedMap ReadLightWave(const Body& body, const char (&type)[5] = "LWMB") {
    Strm_MemoryStream s;
    body(s);
    s.SetPosition(0);
    return Own(ReadLightWaveMap(s, MakeFourCC(type), s.GetSize(), nullptr));
  }
  static void Word(Strm_Stream& s, const char (&id)[5], std::uint32_t v) {
    ChunkWriteHeader(s, MakeFourCC(id), 4);
    Atlas::Strm_Write32(s, v);
  }
  static void Real(Strm_Stream& s, const char (&id)[5], double v) {
    ChunkWriteHeader(s, MakeFourCC(id), 8);
    Atlas::Strm_WriteDouble(s, v);
  }
  // Writes exactly the bytes of the string, zeros included, and adds no terminator; a text that
  // should end in zero must bring it along.
  static void Text(Strm_Stream& s, const char (&id)[5], const std::string& bytes) {
    ChunkWriteHeader(s, MakeFourCC(id), std::uint32_t(bytes.size()));
    ChunkWriteBytes(s, bytes.data(), std::uint32_t(bytes.size()));
  }
  // Writes a complete record with only the projection set, the one value the recording service
  // passes on to the map.
  static void MapRecordChunk(Strm_Stream& s, const char (&id)[5], std::uint16_t projection) {
    MapRecordBody r;
    r.projection = projection;
    ChunkWriteHeader(s, MakeFourCC(id), kTextureMapSize);
    TransferTextureMap(s, &r, kTextureMapSize, 1);
  }
  static void ExtensionChunk(Strm_Stream& s, const char (&id)[5], std::int32_t word) {
    MapExtraRecord r;
    r.word0 = word;
    ChunkWriteHeader(s, MakeFourCC(id), kTextureMapExtraSize);
    TransferTextureMapExtra(s, &r, kTextureMapExtraSize, 1);
  }
  // A parameter map with every setting it can carry.
  static void FullParameterMap(Strm_Stream& s) {
    Word(s, "PFAB", 0x00050007);  // the high half is not kept
    // Four differs from the default of three, so the count seen later must come from this chunk.
    Word(s, "CCNL", 4);
    MapRecordChunk(s, "TMAP", 2);
    Word(s, "CMUL", 9);
    Real(s, "OPAC", 0.25);
    ChunkWriteHeader(s, MakeFourCC("FALL"), 24);
    for (double v : {1.0, 2.0, 3.0}) Atlas::Strm_WriteDouble(s, v);
    Real(s, "CLIP", 0.75);
    Real(s, "DSPL", 1.5);
    ExtensionChunk(s, "TMEI", 77);
    WriteSequenceLocatorForm(s, MakeFourCC("TRGB"), VideoImage::Vid_FileLocator(Atlas::FS_Locator("/maps/wood.tga")));
    WriteSequenceLocatorForm(s, MakeFourCC("TALA"), VideoImage::Vid_FileLocator(Atlas::FS_Locator("/maps/alpha.tga")));
    Word(s, "ZZZZ", 1);  // an unknown chunk is passed over
  }
  static void FullLightWaveMap(Strm_Stream& s) {
    ChunkWriteHeader(s, MakeFourCC("LWMP"), 3);  // the marker's body is not read
    ChunkWriteBytes(s, "abc", 3);
    ChunkWriteHeader(s, MakeFourCC("LWSS"), 0);
    // This name comes before 'LWNT' so that the later chunk has something to replace.
    Text(s, "LWNR", std::string("old", 3));
    // The length is spelled out because the text has zeros inside: 4 letters, a zero, 5 letters
    // and a zero make 11 bytes. Without it the string would end after "Wood".
    Text(s, "LWNT", std::string("Wood\0Grain\0", 11));
    Text(s, "LWNA", std::string("Bump", 4));
  }
  RecordingFactReading fact_;
};

TEST_F(LegacyMapFormsTest, AParameterMapNeedsExactlyTwoParts) {
  struct Case {
    const char* name;
    Body body;
    int kind;  // 0: no map
  };
  // A record and an extension of the same family make a map, kind 1 for the 'T' pair and kind 2
  // for the 'R' pair, while 'PMAP' makes kind 3 by itself. A lone half makes none, and neither
  // does a complete pair with a further part.
  const Case cases[] = {
      {"record without extension", [](Strm_Stream& s) { MapRecordChunk(s, "TMAP", 1); }, 0},
      {"extension without record", [](Strm_Stream& s) { ExtensionChunk(s, "TMEI", 1); }, 0},
      {"texture record and extension",
       [](Strm_Stream& s) {
         MapRecordChunk(s, "TMAP", 1);
         ExtensionChunk(s, "TMEI", 1);
       },
       1},
      {"reflection record and extension",
       [](Strm_Stream& s) {
         // The extension comes first here: the order of the two parts must not matter.
         ExtensionChunk(s, "RMEI", 1);
         MapRecordChunk(s, "RMAP", 1);
       },
       2},
      {"'PMAP' alone", [](Strm_Stream& s) { ChunkWriteHeader(s, MakeFourCC("PMAP"), 0); }, 3},
      {"three parts",
       [](Strm_Stream& s) {
         MapRecordChunk(s, "TMAP", 1);
         ExtensionChunk(s, "TMEI", 1);
         ExtensionChunk(s, "RMEI", 1);
       },
       0},
      {"empty", [](Strm_Stream&) {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OwnedMap map = ReadParameter(c.body);
    if (c.kind == 0) {
      EXPECT_EQ(map, nullptr);
      // There is no map to look into, so the remaining checks are skipped.
      continue;
    }
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->role, c.kind);
    EXPECT_EQ(map->lightWave, nullptr);
  }
}

TEST_F(LegacyMapFormsTest, AParameterMapTakesItsRecordsAndSettings) {
  const OwnedMap map = ReadParameter(FullParameterMap);
  ASSERT_NE(map, nullptr);
  // The pair goes to the map model with the kind, usage type and channels.
  EXPECT_EQ(fact_.calls, 1);
  EXPECT_EQ(fact_.projection, 2);
  EXPECT_EQ(fact_.extensionWord, 77);
  EXPECT_EQ(fact_.role, 1);
  // 'PFAB' held 0x00050007, and its low half is 7; the same value is expected in mapType below.
  EXPECT_EQ(fact_.usageType, 7);
  EXPECT_EQ(fact_.channelCount, 4);
  // This value reaches the map through the recording service, which shows that the service was
  // given the very map that is returned.
  EXPECT_EQ(map->projection, 2);
  EXPECT_EQ(map->role, 1);
  EXPECT_EQ(map->mapType, 7);
  EXPECT_EQ(map->channelUse, 4);
  EXPECT_EQ(map->multiplyLevel, 9);
  EXPECT_EQ(map->opacity, 0.25);
  EXPECT_EQ(map->falloff[0], 1.0);
  EXPECT_EQ(map->falloff[2], 3.0);
  // 'CLIP' ends up in colorScale and 'DSPL' in displaceScale.
  EXPECT_EQ(map->colorScale, 0.75);
  EXPECT_EQ(map->displaceScale, 1.5);
  EXPECT_EQ(map->imageFile.Locator().PathString(), "/maps/wood.tga");
  EXPECT_EQ(map->alphaFile.Locator().PathString(), "/maps/alpha.tga");
}

TEST_F(LegacyMapFormsTest, AParameterMapWithoutChannelCountOrWithZeroHasThree) {
  // The first pass leaves 'CCNL' out, the second writes it as 0. Both must give three, on the map
  // as well as in the call to the map model.
  for (int withZero : {0, 1}) {
    const OwnedMap map = ReadParameter([&](Strm_Stream& s) {
      if (withZero) Word(s, "CCNL", 0);
      MapRecordChunk(s, "TMAP", 1);
      ExtensionChunk(s, "TMEI", 1);
    });
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->channelUse, 3) << withZero;
    EXPECT_EQ(fact_.channelCount, 3) << withZero;
  }
}

TEST_F(LegacyMapFormsTest, ALightWaveMapNeedsAMarker) {
  // The body has 'LWMP' and 'LWSS' but no 'LWRM', so two of the three blocks are reported as
  // present.
  const OwnedMap map = ReadLightWave(FullLightWaveMap, "LWMT");
  ASSERT_NE(map, nullptr);
  ASSERT_NE(map->lightWave, nullptr);
  const LightWaveMapDescription& d = *map->lightWave;
  EXPECT_EQ(d.formType, MakeFourCC("LWMT"));
  EXPECT_TRUE(d.hasParameters);
  EXPECT_FALSE(d.hasWordPair);
  EXPECT_TRUE(d.hasSurfaceBlock);
  // An empty 'LWSS' gives 1 here; without the chunk the value is 0, as the second map below shows.
  EXPECT_EQ(d.surfaceBlock.first, 1);
  EXPECT_EQ(d.surfaceBlock.second, 0);
  EXPECT_EQ(d.wordPair.mode, 0);  // no 'LWRM'
  // The later of 'LWNR' and 'LWNT' wins.
  EXPECT_EQ(d.names[0], (std::vector<std::string>{"Wood", "Grain"}));
  EXPECT_EQ(d.names[1], (std::vector<std::string>{"Bump"}));
  EXPECT_EQ(map->role, 0);
  EXPECT_EQ(map->projection, 0);
  EXPECT_EQ(map->channelUse, 1);

  // 'LWRM' alone is marker enough, even with an empty body. Its mode is then 3, against 0 when the
  // chunk is absent.
  const OwnedMap pair = ReadLightWave([](Strm_Stream& s) { ChunkWriteHeader(s, MakeFourCC("LWRM"), 0); });
  ASSERT_NE(pair, nullptr);
  EXPECT_TRUE(pair->lightWave->hasWordPair);
  EXPECT_EQ(pair->lightWave->wordPair.mode, 3);
  EXPECT_EQ(pair->lightWave->wordPair.value, 0.0f);
  EXPECT_EQ(pair->lightWave->surfaceBlock.first, 0);  // no 'LWSS'

  // Names and the third block alone make no map.
  EXPECT_EQ(ReadLightWave([](Strm_Stream& s) {
              ChunkWriteHeader(s, MakeFourCC("LWSS"), 0);
              Text(s, "LWNA", "Bump");
            }),
            nullptr);
  EXPECT_TRUE(IsLightWaveMapForm(MakeFourCC("LWRF")));
  EXPECT_TRUE(IsLightWaveMapForm(MakeFourCC("LWMF")));
  EXPECT_FALSE(IsLightWaveMapForm(MakeFourCC("MAPT")));
}

// The settings wait on the map as a pending import: a marker chunk gives
// its block the reader's defaults, a chunk of a whole block's size gives
// the block it holds; the image and alpha names are the names' first texts.
TEST_F(LegacyMapFormsTest, ALightWaveMapKeepsItsSettingsAsAPendingImport) {
  // The surface gets values unlike the defaults checked at the end (type 1 against 0, first size 2
  // against 1), so the two ways of reading 'LWMP' cannot be confused.
  LightWaveSurfaceBlock planar;
  planar.textureType = 1;
  planar.textureFlags = 1u << 1;
  planar.size[0] = 2, planar.size[1] = 4, planar.size[2] = 6;
  const std::vector<std::uint8_t> block = LightWaveEncode(planar);
  // The reader tells a real block from a mere marker by its size. With any other size the rest of
  // the test would see defaults, so it stops here.
  ASSERT_EQ(block.size(), kLightWaveSurfaceBytes);
  const OwnedMap map = ReadLightWave(
      [&](Strm_Stream& s) {
        ChunkWriteHeader(s, MakeFourCC("LWMP"), std::uint32_t(block.size()));
        ChunkWriteBytes(s, block.data(), std::uint32_t(block.size()));
        ChunkWriteHeader(s, MakeFourCC("LWRM"), 0);
        // The text is 13 bytes and a closing zero: "maps", the separator byte and "wood.png". The
        // match further down uses 13, without the zero.
        Text(s, "LWNT", std::string("maps\x1fwood.png\0", 14));
        Text(s, "LWNA", "wood_a.png");
      },
      "LWMC");
  ASSERT_NE(map, nullptr);
  ASSERT_NE(map->importAdjust, nullptr);
  // The map holds its pending import through a base pointer; the cast shows which kind it is. The
  // result points into the map and is valid only as long as the map is.
  const auto* pending = dynamic_cast<const MapImportLightWave*>(map->importAdjust.get());
  ASSERT_NE(pending, nullptr);
  const MapImportLightWave& step = *pending;
  EXPECT_EQ(step.roleCode, MakeFourCC("LWMC"));
  LightWaveSurfaceBlock surface;
  ASSERT_TRUE(LightWaveDecode(step.surface, &surface));
  EXPECT_EQ(surface.textureType, 1);
  EXPECT_EQ(surface.size[2], 6.0f);
  LightWaveReflectionBlock reflection;
  ASSERT_TRUE(LightWaveDecode(step.reflection, &reflection));
  // 'LWRM' was empty, so 3 is the reader's default and not a value from the stream.
  EXPECT_EQ(reflection.option, 3);
  EXPECT_TRUE(step.procedural.empty()) << "no 'LWSS'";
  EXPECT_TRUE(step.imageName.Matches("maps\x1fwood.png", 13));
  EXPECT_TRUE(step.alphaName.Matches("wood_a.png", 10));

  // A marker whose body is no whole block stands for the defaults.
  const OwnedMap marked = ReadLightWave(FullLightWaveMap, "LWMT");
  ASSERT_NE(marked, nullptr);
  const auto* markedStep = dynamic_cast<const MapImportLightWave*>(marked->importAdjust.get());
  ASSERT_NE(markedStep, nullptr);
  // The variable still holds the planar surface from above, so type 0 and size 1 can only come
  // from this decode.
  ASSERT_TRUE(LightWaveDecode(markedStep->surface, &surface));
  EXPECT_EQ(surface.textureType, 0);
  EXPECT_EQ(surface.size[0], 1.0f);
  EXPECT_EQ(surface.wrap[0], 2);
  LightWaveProceduralBlock procedural;
  ASSERT_TRUE(LightWaveDecode(markedStep->procedural, &procedural));
  EXPECT_EQ(procedural.word, 1u);
  EXPECT_EQ(procedural.count, 0);
}

// Maps are ordered by kind, then by usage type; a new map goes ahead of the
// maps of its own key.
TEST(MapSortOrder, KindThenUsageTypeAndANewMapAheadOfItsEquals) {
  struct Case {
    std::int16_t kind, type;
    std::int32_t key;
  };
  // Keys sort upwards: kind 2 lies below kind 1 (285 against 300 and more), and kinds 0 and 4 both
  // give 99. Usage types do not follow their numbers either, since type 5 has 399 and type 11 has
  // 396.
  const Case cases[] = {{1, 1, 388}, {1, 11, 396}, {1, 5, 399}, {2, 24, 285},
                        {3, 0, 100}, {0, 5, 99},   {4, 5, 99},  {1, 25, 300}};
  for (const Case& c : cases) {
    MapRecord map;
    map.role = c.kind;
    map.mapType = c.type;
    EXPECT_EQ(MapSortKey(map), c.key) << c.kind << " " << c.type;
  }
  // The records are linked through their own nodes and live on the stack, so the list must not be
  // freed.
  MapRecord maps[4];
  const std::int16_t types[4] = {1, 11, 5, 11};  // keys 388, 396, 399, then 396 again
  Atlas::ObjectNode* head = nullptr;
  for (int i = 0; i < 4; ++i) {
    maps[i].role = 1;
    maps[i].mapType = types[i];
    // The insertion may change the head, so the result is kept each time. The fourth map, with key
    // 396, stops ahead of the second, which has the same key, and the order becomes 0, 3, 1, 2.
    head = Atlas::ListInsertOrdered(head, &maps[i], MapSortCompare);
  }
  std::vector<const Atlas::ObjectNode*> order;
  for (const Atlas::ObjectNode* n = head; n; n = n->next) order.push_back(n);
  EXPECT_EQ(order, (std::vector<const Atlas::ObjectNode*>{&maps[0], &maps[3], &maps[1], &maps[2]}));
}

// Every cut of the stream and every chunk size made larger than its body
// ends with the stream's error, and whatever was made is freed (the
// sanitizers see the rest).
TEST_F(LegacyMapFormsTest, CutAndInflatedFormsEndWithTheStreamError) {
  struct Reader {
    const char* name;
    Body body;
    // The readers return raw pointers; the calls below wrap them in Own, so a map returned against
    // expectation is still freed.
    std::function<MapRecord*(Strm_Stream&, std::uint32_t)> read;
  };
  const Reader readers[] = {
      {"parameter map", FullParameterMap,
       [](Strm_Stream& s, std::uint32_t size) { return ReadParameterMap(s, size, nullptr); }},
      {"LightWave map", FullLightWaveMap,
       [](Strm_Stream& s, std::uint32_t size) { return ReadLightWaveMap(s, MakeFourCC("LWMB"), size, nullptr); }},
  };
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.name);
    const std::vector<std::uint8_t> whole = Bytes(r.body);
    // The cuts run from no bytes to all but the last; the whole body is left out, as it reads
    // without error.
    for (std::size_t n = 0; n < whole.size(); ++n) {
      std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(n));
      Strm_MemoryStream s(cut.data(), std::uint32_t(cut.size()));
      // The reader is told the full size although the stream holds only n bytes. Even a cut that
      // falls between two chunks therefore has to fail.
      EXPECT_THROW(Own(r.read(s, std::uint32_t(whole.size()))), Atlas::Env_ExceptionX) << n;
    }
    // Each chunk header's size made larger, one at a time.
    for (std::size_t at = 4; at + 4 <= whole.size();) {
      std::vector<std::uint8_t> bigger = whole;
      const std::uint32_t size = std::uint32_t(whole[at]) << 24 | std::uint32_t(whole[at + 1]) << 16 |
                                 std::uint32_t(whole[at + 2]) << 8 | whole[at + 3];
      // One byte too many is the smallest overrun, and the large value brings the size close to
      // 2^31. A chunk of 4 bytes becomes 5 and then 0x7FFFFFF4; both start from the original size,
      // not from each other.
      for (std::uint32_t extra : {1u, 0x7FFFFFF0u}) {
        const std::uint32_t v = size + extra;
        bigger[at] = std::uint8_t(v >> 24);
        bigger[at + 1] = std::uint8_t(v >> 16);
        bigger[at + 2] = std::uint8_t(v >> 8);
        bigger[at + 3] = std::uint8_t(v);
        Strm_MemoryStream s(bigger.data(), std::uint32_t(bigger.size()));
        EXPECT_THROW(Own(r.read(s, std::uint32_t(bigger.size()))), Atlas::Env_ExceptionX) << at;
      }
      // Steps over the size word, the body and the next id. The first chunk of the parameter map
      // has 4 bytes, so 4 becomes 16: the second chunk starts at 12 and its size word follows its
      // id. Odd sizes have no padding, as the 3 bytes of 'LWMP' show.
      at += 4 + size + 4;  // the next chunk's size word
      if (at >= whole.size()) break;
    }
  }
}

}  // namespace
