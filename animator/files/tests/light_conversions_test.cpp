// Lights of older projects brought up to date after their FORM is read:
// the folder list 'fllt', the colour of channel 4030, the photon and shadow
// sample channels, and the channel list's own rules.
#include "animator/files/light_conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/value_parts.h"
#include "animator/elements/records/light_record.h"
#include "animator/files/legacy_folder_list.h"
#include "animator/files/light_chunks.h"
#include "animator/files/tests/cut_reads.h"
#include "animator/files/tests/element_record_fixture.h"
#include "animator/files/tests/project_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_registry.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"
#include "base/string_lists.h"

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using namespace project_test;
using element_records_test::ElementRecordTest;
using ::testing::_;
using ::testing::Return;

namespace {

// Makes old projects without stored sample files: a light is built in memory, saved by the current
// writer and read back under an older version number, with old chunks added to the body where a
// test needs them. The helpers keep the flat channel list and its parent links in step.
class LightConversionsTest : public ElementRecordTest {
 protected:
  void SetUp() override {
    ElementRecordTest::SetUp();
    ElementList_DeleteAll();
  }
  static Channel* Add(Element* l, std::int32_t id, Channel* parent = nullptr, std::int16_t kind = ChannelScalar,
                      double value = 0) {
    ChannelDeclaration d;
    d.valueKind = kind;
    d.id = id;
    d.element = l;
    d.parent = parent;
    d.group = 1;
    d.unit = 5;
    Channel* c = Channel_Create(d);
    Channel* head = Element_GetChannels(l);
    // A child goes behind the last channel of its parent's run, not at the end of the list, so a
    // folder and its contents stay together. A channel without a parent goes to the end. The head
    // is stored back because the first channel added becomes it.
    head = ChannelList_Append(head, c, parent ? Channel_RunEnd(parent) : nullptr);
    Element_SetChannels(l, head);
    Channel_ResetRefCounts(head);
    // Folders and colours have no single number to store, so `value` counts for scalars alone.
    if (kind == ChannelScalar) Channel_StoreValue(c, KeyAll, ValueTypeDouble, &value);
    return c;
  }
  // The light as `setUp` makes it, saved with the chunks `extra` adds and
  // read back as a file of the version.
  LightElement* ReadOld(std::int16_t version, const std::function<void(LightElement*)>& setUp,
                        const std::function<void(Strm_MemoryStream&)>& extra = nullptr) {
    auto* source = Make<LightElement>(kKindLight);
    setUp(source);
    Strm_MemoryStream form;
    WriteLightElement(form, source);
    Strm_MemoryStream body;
    FormBody(form, body);
    // FormBody leaves the body rewound, and chunks written there would overwrite the light's own.
    // At the end they follow them, and body.Size() below then takes them in.
    body.SetPosition(body.Size());
    if (extra) extra(body);
    auto* l = Make<LightElement>(kKindLight);
    body.SetPosition(0);
    ReadLightElement(body, l, body.Size(), version);
    return l;
  }
  // Gives the ids in list order, in which a folder stands directly before its contents; comparing
  // the whole vector checks grouping and order at once.
  static std::vector<std::int32_t> Ids(Element* l) {
    std::vector<std::int32_t> ids;
    for (Channel* c = Element_GetChannels(l); c; c = Channel_Next(c)) ids.push_back(c->id);
    return ids;
  }
  static Channel* Find(Element* l, std::int32_t id) { return Channel_FindById(Element_GetChannels(l), id); }
  static double ValueOf(Element* l, std::int32_t id) {
    double v = 0;
    // Evaluates the channel at time zero instead of reading the curve's constant, so a key there
    // counts too. The channel must exist.
    Channel_EvaluateAtZero(Find(l, id), ValueTypeDouble, &v);
    return v;
  }
  static void WriteFolder(Strm_MemoryStream& s, std::int32_t id, const std::string& name) {
    FormScope form(s, MakeFourCC("flel"));
    WriteChunk(s, "flch", Be32(std::uint32_t(id)));
    // The name is a counted string, one length byte and then the characters: "Rings" becomes 5 and
    // five letters. One byte can count to 255, so a longer name does not fit.
    std::vector<std::uint8_t> counted{std::uint8_t(name.size())};
    counted.insert(counted.end(), name.begin(), name.end());
    WriteChunk(s, "flnm", counted);
    form.Complete();
  }
  static void WriteFolders(Strm_MemoryStream& s, const std::vector<std::pair<std::int32_t, std::string>>& folders) {
    FormScope form(s, MakeFourCC("fllt"));
    for (const auto& [id, name] : folders) WriteFolder(s, id, name);
    form.Complete();
  }
};

TEST_F(LightConversionsTest, TheFolderListGathersThePlugInChannelsUnderFolder3010) {
  LightElement* l = ReadOld(
      2000,
      [](LightElement* s) {
        Add(s, 1000);
        Add(s, 2000);
        Add(s, 31010);
        Add(s, 32010);
        Add(s, 31020);
        Add(s, 30010);  // the thousand of no folder
      },
      [](Strm_MemoryStream& body) { WriteFolders(body, {{31000, "Streaks"}, {32000, "Rings"}, {33000, "Empty"}}); });
  // A channel belongs to the folder whose id is its own rounded down to a thousand. 31010 and
  // 31020 come together under 31000 although 32010 stood between them. 30010 would need a folder
  // 30000, which the list lacks, so it stays outside, behind the gathered ones. 1110 was not in
  // the saved light; the read adds it at the end.
  EXPECT_EQ(Ids(l), (std::vector<std::int32_t>{1000, 2000, 3010, 31000, 31010, 31020, 32000, 32010, 30010, 1110}));
  Channel* top = Find(l, 3010);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->parent, nullptr);
  EXPECT_EQ(Find(l, 31000)->parent, top);
  EXPECT_EQ(Find(l, 32000)->parent, top);
  EXPECT_EQ(Find(l, 31010)->parent, Find(l, 31000));
  EXPECT_EQ(Find(l, 31020)->parent, Find(l, 31000));
  EXPECT_EQ(Find(l, 32010)->parent, Find(l, 32000));
  EXPECT_EQ(Find(l, 30010)->parent, nullptr);
  // Counts all levels below: the folders 31000 and 32000 and the three channels inside them.
  EXPECT_EQ(top->descendantCount, 5);
  EXPECT_EQ(Find(l, 33000), nullptr) << "a folder without channels is dropped";
  FWStr<255> name;
  ChannelNameTable().Get(Find(l, 31000)->nameIndex, name);
  EXPECT_STREQ(name.CString(), "Streaks");
  // A name the table holds already is found again, not added twice.
  LightElement* again = ReadOld(
      2000, [](LightElement* s) { Add(s, 31010); }, [](Strm_MemoryStream& body) { WriteFolders(body, {{31000, "Streaks"}}); });
  EXPECT_EQ(Find(again, 31000)->nameIndex, Find(l, 31000)->nameIndex);
}

TEST_F(LightConversionsTest, OldChannelsBecomeTheirNewSettings) {
  // Stands in for the photon count of a radius, cut to a whole number: 20000 gives 200 and 30000
  // gives 300. A radius of 5 gives 0, which the conversion has to raise to 1.
  ON_CALL(elements_, LightPhotonCount(_, _)).WillByDefault([](Element*, double radius) {
    return std::int32_t(radius / 100);
  });
  struct Case {
    const char* what;
    std::int16_t version;
    std::function<void(LightElement*)> setUp;
    std::function<void(LightElement*)> check;
  };
  auto photons = [](double radius, double limit) {
    // The inner lambda copies radius and limit, because it runs long after `photons` has returned.
    // Channel 5440 starts at 7, a count that none of the radii gives, so a value left unconverted
    // shows.
    return [=](LightElement* s) {
      Add(s, 5230, nullptr, ChannelScalar, 1);
      Add(s, 5260, nullptr, ChannelScalar, 2);
      Add(s, 5270, nullptr, ChannelScalar, radius);
      Add(s, 5280, nullptr, ChannelScalar, limit);
      Add(s, 5440, nullptr, ChannelScalar, 7);
    };
  };
  auto gone = [](LightElement* l, std::vector<std::int32_t> ids) {
    for (std::int32_t id : ids) EXPECT_EQ(Find(l, id), nullptr) << id;
  };
  // An area light keeps the level in 'aflg', which the reader takes as it
  // is: the level it starts from differs from the one expected.
  auto samples = [](double n, double m, std::uint32_t from) {
    return [=](LightElement* s) {
      s->type = kLightArea;
      s->shadow.SetFlags(from << 24);
      Add(s, 5100, nullptr, ChannelScalar, n);
      Add(s, 5090, nullptr, ChannelScalar, m);
    };
  };
  auto sampling = [&](std::uint32_t level) {
    return [=](LightElement* l) {
      // The level is a number from 0 to 3 in bits 24 and 25 of the shadow flags. Channel 5100 is
      // used up by the conversion and removed, while 5090 stays.
      EXPECT_EQ(l->shadow.Flags() >> 24 & 3u, level);
      gone(l, {5100});
      EXPECT_NE(Find(l, 5090), nullptr);
    };
  };
  auto colour = [](LightElement* s) { Add(s, 4030, nullptr, ChannelColour); };
  auto alpha = [](std::int32_t on) {
    return [=](LightElement* l) { EXPECT_EQ(Channel_ColourPart(Find(l, 4030))->alphaOn, on); };
  };
  // The sampling rows fix the level by the share of 5100 in 5090: 4 of 16 gives 1, 8 of 10 gives
  // 2, 16 of 16 gives 3. A count of zero, below zero or NaN gives 0. A positive count keeps at
  // least 1, even against an endless sample count, and gives 3 when the sample count is negative
  // or NaN. The lookup flag is set when the radius is below the limit; a NaN limit compares false,
  // so the flag stays off while the count is still converted.
  const Case cases[] = {
      {"version 270: colour 4030 loses its alpha", 270, colour, alpha(0)},
      {"version 271 keeps it", 271, colour, alpha(1)},
      {"a photon radius below its limit", 4500, photons(20000, 30000),
       [&](LightElement* l) {
         EXPECT_EQ(ValueOf(l, 5440), 200);
         EXPECT_GE(Channel_KeyIndexAtTime(Find(l, 5440), 0), 0) << "the count is a key too";
         EXPECT_TRUE(l->photonMapSettings.TestFlag(PhotonMapSettings::kWiderLookup));
         gone(l, {5230, 5260, 5270, 5280});
       }},
      {"a photon radius above its limit", 4500, photons(30000, 20000),
       [&](LightElement* l) {
         EXPECT_EQ(ValueOf(l, 5440), 300);
         EXPECT_FALSE(l->photonMapSettings.TestFlag(PhotonMapSettings::kWiderLookup));
       }},
      {"a radius too small for one photon gives one", 4500, photons(5, 30000),
       [&](LightElement* l) { EXPECT_EQ(ValueOf(l, 5440), 1); }},
      {"no photon channels: the count stays", 4500, [](LightElement* s) { Add(s, 5440, nullptr, ChannelScalar, 7); },
       [&](LightElement* l) { EXPECT_EQ(ValueOf(l, 5440), 7); }},
      {"4 of 16 samples", 4500, samples(4, 16, 3), sampling(1)},
      {"16 of 16 samples", 4500, samples(16, 16, 1), sampling(3)},
      {"8 of 10 samples", 4500, samples(8, 10, 3), sampling(2)},
      {"no samples", 4500, samples(0, 16, 3), sampling(0)},
      {"a negative count of a damaged file", 4500, samples(-3, 16, 3), sampling(0)},
      {"a count against no sample count", 4500, samples(2, -5, 1), sampling(3)},
      {"a count that is not a number", 4500, samples(std::nan(""), 16, 3), sampling(0)},
      {"an endless count", 4500, samples(INFINITY, 16, 1), sampling(3)},
      {"a sample count that is not a number", 4500, samples(4, std::nan(""), 1), sampling(3)},
      {"an endless sample count", 4500, samples(4, INFINITY, 3), sampling(1)},
      {"a photon limit that is not a number", 4500, photons(20000, std::nan("")),
       [&](LightElement* l) {
         EXPECT_EQ(ValueOf(l, 5440), 200);
         EXPECT_FALSE(l->photonMapSettings.TestFlag(PhotonMapSettings::kWiderLookup));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LightElement* l = ReadOld(c.version, c.setUp);
    c.check(l);
    // Each case leaves two lights in the element list, the source and the one read, which the next
    // case should not find.
    ElementList_DeleteAll();
  }
}

// The light that reads already has a folder 1970 with children of its own, other than those in the
// file. The file's children must take their place, not join them.
TEST_F(LightConversionsTest, TheChannelListReplacesTheTransformFoldersChildrenAndGainsTheAreaFolder) {
  Strm_MemoryStream form;
  auto* source = Make<LightElement>(kKindLight);
  Channel* transform = Add(source, 1970, nullptr, ChannelFolder);
  Add(source, 1010, transform);
  Add(source, 1110, transform);
  WriteLightElement(form, source);
  Strm_MemoryStream body;
  FormBody(form, body);

  auto* l = Make<LightElement>(kKindLight);
  Channel* own = Add(l, 1970, nullptr, ChannelFolder);
  Add(l, 1240, own);
  Add(l, 1250, own);
  ReadLightElement(body, l, body.Size(), 4500);
  EXPECT_EQ(Find(l, 1240), nullptr);
  EXPECT_EQ(Find(l, 1250), nullptr);
  EXPECT_EQ(Find(l, 1010)->parent, Find(l, 1970));
  // Neither light was given a folder 5030, so the folder and the two sizes of 10 are made by the
  // read.
  ASSERT_NE(Find(l, 5030), nullptr);
  EXPECT_EQ(Find(l, 5040)->parent, Find(l, 5030));
  EXPECT_EQ(ValueOf(l, 5040), 10);
  EXPECT_EQ(ValueOf(l, 5050), 10);
}

TEST_F(LightConversionsTest, AFolderNameLongerThanItsChunkIsAReadError) {
  Strm_MemoryStream body;
  {
    FormScope list(body, MakeFourCC("fllt"));
    FormScope folder(body, MakeFourCC("flel"));
    WriteChunk(body, "flch", Be32(31000));
    // The length byte says 200 but only nine letters follow it in the chunk. A reader that went by
    // the length alone would run on into the 'flch' behind it.
    WriteChunk(body, "flnm", {200, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'});
    WriteChunk(body, "flch", Be32(32000));  // what a read past the name would take
    // The inner FORM is completed before the outer one, whose size has to include it.
    folder.Complete();
    list.Complete();
  }
  auto* l = Make<LightElement>(kKindLight);
  body.SetPosition(0);
  EXPECT_THROW(ReadLightElement(body, l, body.Size(), 2000), Atlas::Strm_FormatErrorX);

  // Every cut of a sound list reads or fails as damage.
  Strm_MemoryStream list;
  WriteFolders(list, {{31000, "Streaks"}, {32000, "Rings"}});
  Strm_MemoryStream listBody;
  FormBody(list, listBody);
  std::vector<LegacyChannelFolder> whole;
  ReadLegacyFolderList(listBody, listBody.Size(), whole);
  ASSERT_EQ(whole.size(), 2u);
  EXPECT_EQ(whole[1].id, 32000);
  EXPECT_EQ(whole[1].name, "Rings");
  ReadEveryCut(
      listBody,
      [](Strm_MemoryStream& cut, std::uint32_t n) {
        // A new vector for each cut, so folders from a longer or shorter one are not carried over.
        std::vector<LegacyChannelFolder> folders;
        ReadLegacyFolderList(cut, n, folders);
      },
      [] {});
}

// Folder lists a damaged or hostile file may hold: every one reads (or
// fails as damage) and leaves an unbroken channel tree.
TEST_F(LightConversionsTest, HostileFolderListsLeaveASoundChannelTree) {
  const std::string longest(255, 'n');
  struct Case {
    const char* what;
    std::vector<std::pair<std::int32_t, std::string>> folders;
    std::vector<std::int32_t> expected;  // the channel ids after the read
  };
  // The light has the channels 31010 and 32010 in each case. A folder is made only for a multiple
  // of 1000 that has channels: 31000 qualifies, 31500 is no multiple, and 0 and -31000 have
  // nothing to hold. Folder 3010 appears even when none of the listed folders is kept. An id that
  // already belongs to a channel must not add a second entry of that id.
  const Case cases[] = {
      {"an empty name", {{31000, ""}}, {3010, 31000, 31010, 32010, 1110}},
      {"the longest name", {{31000, longest}}, {3010, 31000, 31010, 32010, 1110}},
      {"a name not UTF-8", {{31000, "\xff\xc3"}}, {3010, 31000, 31010, 32010, 1110}},
      {"the same folder twice", {{31000, "A"}, {31000, "B"}}, {3010, 31000, 31010, 32010, 1110}},
      {"ids of channels and of folder 3010",
       {{31010, "Channel"}, {3010, "Top"}, {1110, "Roll"}, {0, "Zero"}, {-31000, "Negative"}, {2147483647, "Max"}},
       {3010, 31010, 32010, 1110}},
      {"a folder of no multiple of 1000", {{31500, "Half"}}, {3010, 31010, 32010, 1110}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LightElement* l = ReadOld(
        2000,
        [](LightElement* s) {
          Add(s, 31010);
          Add(s, 32010);
        },
        [&](Strm_MemoryStream& body) { WriteFolders(body, c.folders); });
    EXPECT_EQ(Ids(l), c.expected);
    EXPECT_FALSE(Channel_ResetRefCounts(Element_GetChannels(l))) << "no cycle";
    // A parent that is no folder would mean an ordinary channel had been taken for one, as could
    // happen with the listed id 31010.
    for (Channel* ch = Element_GetChannels(l); ch; ch = Channel_Next(ch))
      if (ch->parent) EXPECT_EQ(ch->parent->valueKind, ChannelFolder) << ch->id;
    if (Channel* folder = Find(l, 31000)) {
      EXPECT_EQ(Find(l, 31010)->parent, folder);
      FWStr<255> name;
      ChannelNameTable().Get(folder->nameIndex, name);
      // Built from pointer and length so that the bytes are compared as they are, including those
      // that are not UTF-8. For the folder listed twice this expects "A": the first name wins.
      EXPECT_EQ(std::string(name.CString(), name.Length()), c.folders[0].second);
    }
    ElementList_DeleteAll();
  }
  // A name past its chunk, at the most a length byte can say; a name chunk
  // of no bytes is an empty name.
  for (const std::uint32_t size : {0u, 1u, 255u}) {
    SCOPED_TRACE(size);
    Strm_MemoryStream body;
    {
      FormScope list(body, MakeFourCC("fllt"));
      FormScope folder(body, MakeFourCC("flel"));
      WriteChunk(body, "flch", Be32(31000));
      std::vector<std::uint8_t> name(size, 'x');
      // At size 1 the chunk is just a length byte of 0, a proper empty name. At size 255 the
      // length byte asks for 255 characters but 254 follow, one too few. At size 0 there is not
      // even a length byte.
      if (size) name[0] = std::uint8_t(size == 255 ? 255 : 0);
      WriteChunk(body, "flnm", name);
      folder.Complete();
      list.Complete();
    }
    Strm_MemoryStream listBody;
    FormBody(body, listBody);
    std::vector<LegacyChannelFolder> folders;
    if (size == 255) {
      EXPECT_THROW(ReadLegacyFolderList(listBody, listBody.Size(), folders), Atlas::Strm_FormatErrorX);
    } else {
      ReadLegacyFolderList(listBody, listBody.Size(), folders);
      ASSERT_EQ(folders.size(), 1u);
      EXPECT_EQ(folders[0].name, "");
    }
  }
}

TEST_F(LightConversionsTest, ThousandsOfFoldersGatherTheirChannels) {
  // constexpr, so the lambdas below can use it without capturing it.
  constexpr std::int32_t kFolders = 2000;
  LightElement* l = ReadOld(
      2000,
      [](LightElement* s) {
        // Channels are added from the highest id down, while the folders are listed from the
        // lowest up, so matching the two by position would fail. The ids run from 31005 to
        // 2030005.
        for (std::int32_t i = kFolders; i >= 1; --i) Add(s, 30000 + 1000 * i + 5);
      },
      [](Strm_MemoryStream& body) {
        std::vector<std::pair<std::int32_t, std::string>> folders;
        // Ten folders more than there are channels for; these have to be dropped, as the last
        // check shows for number 2001.
        for (std::int32_t i = 1; i <= kFolders + 10; ++i) folders.push_back({30000 + 1000 * i, "F" + std::to_string(i)});
        WriteFolders(body, folders);
      });
  Channel* top = Find(l, 3010);
  ASSERT_NE(top, nullptr);
  // 2000 folders with one channel in each, 4000 in all.
  EXPECT_EQ(top->descendantCount, 2 * kFolders);
  for (std::int32_t i : {1, kFolders / 2, kFolders}) {
    Channel* folder = Find(l, 30000 + 1000 * i);
    ASSERT_NE(folder, nullptr) << i;
    EXPECT_EQ(Channel_Next(folder), Find(l, 30000 + 1000 * i + 5)) << i;
    EXPECT_EQ(folder->parent, top);
  }
  EXPECT_EQ(Find(l, 30000 + 1000 * (kFolders + 1)), nullptr);
}

// Each version boundary of the conversions: the switches of steps 1 and the
// shadow sizes of step 5 (a file's 'ssgl', 100 for a missing 'ssfg').
TEST_F(LightConversionsTest, EachConversionStopsAtItsVersion) {
  // The versions are pairs around each limit, the last that converts and the first that does not:
  // 112 and 113, 113 and 114, 253 and 254, 2800 and 2801. At 113, for example, the specular switch
  // stays off while the other two come on.
  for (const std::int16_t version : {112, 113, 114, 253, 254, 2800, 2801}) {
    SCOPED_TRACE(version);
    LightElement* l = ReadOld(
        version,
        [](LightElement* s) {
          // 5 is neither the 40 of the 'ssgl' chunk nor the default of 100, so it shows whether
          // the file's channel value was replaced. Up to 2800 the two channels read 40 and 100;
          // from 2801 both keep 5.
          Add(s, 2220, nullptr, ChannelScalar, 5);
          Add(s, 2230, nullptr, ChannelScalar, 5);
        },
        [](Strm_MemoryStream& body) { WriteChunk(body, "ssgl", Be32(40)); });
    EXPECT_EQ(l->flags[kLightSpecularOn], version <= 112);
    EXPECT_EQ(l->flags[kLightOption1], version <= 113);
    EXPECT_EQ(l->flags[kLightDiffuseOn], version <= 253);
    EXPECT_EQ(ValueOf(l, 2220), version <= 2800 ? 40 : 5);
    EXPECT_EQ(ValueOf(l, 2230), version <= 2800 ? 100 : 5);
    ElementList_DeleteAll();
  }
}

}  // namespace
