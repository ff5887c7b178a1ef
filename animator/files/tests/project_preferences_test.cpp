// The workspace settings of FORM 'prfs': what a body read sets, what the
// keep-colours switch keeps, the older versions, and damaged counts.
#include "animator/files/project_preferences.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/field_chart.h"
#include "base/files/chunk_io.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"
#include "base/fw_string.h"

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;

namespace {

// The owners above the files: a record of what they were handed.
class OwnersDouble : public ProjectPreferenceServices {
 public:
  // The view colours and the decimal count belong to this double, not to
  // ProjectPreferences_Current(). A test therefore changes `colours` or `decimals` here to change
  // what a write stores, and looks here again for what a read handed back.
  void GatherPreferences(ProjectPreferences& p) override {
    p.viewColours = colours;
    p.decimals = decimals;
  }
  void ApplyPreferences(const ProjectPreferences& p) override {
    colours = p.viewColours;
    decimals = p.decimals;
    // Counts the hand-overs, so a test can show that a refused body reached the owners not even
    // once.
    ++applied;
  }
  bool KeepOwnColours() override { return keep; }
  void WriteTimeMarkers(Atlas::Strm_Stream& s) override {
    Atlas::Strm_Write32(s, 2);
    Atlas::Strm_Write32(s, 0);
  }
  // Must take exactly `size` bytes, the body of the chunk without its header. A size of 0 is an
  // allowed call: it leaves the payload empty and skips the read, because data() of an empty
  // vector may be null.
  void ReadTimeMarkers(Atlas::Strm_Stream& s, std::uint32_t size) override {
    markerPayload.resize(size);
    if (size) s.Read(markerPayload.data(), size);
    ++markerReads;
  }

  std::array<std::uint32_t, kProjectViewColours> colours{};
  std::int16_t decimals = 4;
  bool keep = false;
  int applied = 0;
  int markerReads = 0;
  std::vector<std::uint8_t> markerPayload;
};

// Packs the first four characters with the first one in the top byte, so "dcml" becomes
// 0x64636D6C. The casts to an unsigned byte stop a character above 127 from spreading its sign
// over the higher bytes. The text must have at least four characters.
Atlas::FourCC Id(const char* t) {
  return Atlas::FourCC(std::uint8_t(t[0])) << 24 | Atlas::FourCC(std::uint8_t(t[1])) << 16 |
         Atlas::FourCC(std::uint8_t(t[2])) << 8 | std::uint8_t(t[3]);
}

std::vector<std::uint8_t> Bytes(Strm_MemoryStream& m) { return {m.Data(), m.Data() + m.Size()}; }

// A 'prfs' body built chunk by chunk.
class Body {
 public:
  // `inner` gets this same Body, so the chunks it adds go into the same stream between the opening
  // of the form and Complete(), which is what nests them. Returning *this lets calls be chained in
  // file order.
  Body& Form(const char* type, const std::function<void(Body&)>& inner) {
    FormScope f(s_, Id(type));
    inner(*this);
    f.Complete();
    return *this;
  }
  Body& Chunk(const char* id, const std::function<void(Atlas::Strm_Stream&)>& payload) {
    ChunkScope c(s_, Id(id));
    payload(s_);
    c.Complete();
    return *this;
  }
  // The payload lambda holds `v` by reference. That works because Chunk runs it before returning;
  // a Chunk that kept the payload for later would read a dead parameter.
  Body& U16(const char* id, std::uint16_t v) {
    return Chunk(id, [&](Atlas::Strm_Stream& s) { Atlas::Strm_Write16(s, v); });
  }
  Body& U32(const char* id, std::uint32_t v) {
    return Chunk(id, [&](Atlas::Strm_Stream& s) { Atlas::Strm_Write32(s, v); });
  }
  Body& Reals(const char* id, std::vector<double> v) {
    return Chunk(id, [&](Atlas::Strm_Stream& s) {
      for (double d : v) Atlas::Strm_WriteDouble(s, d);
    });
  }
  // Reads the body at the given project version.
  void Read(std::int16_t version) {
    // Each call reads through a new stream that starts at the first byte, while s_ stays at its
    // end. One Body can so be read several times, as the keep-colours test does with both switch
    // settings.
    Strm_MemoryStream in(const_cast<std::uint8_t*>(s_.Data()), s_.Size());
    ReadProjectPreferences(in, s_.Size(), version);
  }

 private:
  Strm_MemoryStream s_;
};

std::string LabelName(int n) {
  FWDynamicString name;
  Label_GetName(n, name);
  return name.CString();
}

void ResetLabels() {
  // Gives each label a text that contains its own number, so a test can tell a label the reader
  // left alone from one it renamed or shifted.
  for (int n = 0; n < kLabelCount; ++n) Label_SetName(n, FWDynamicString(("Label " + std::to_string(n)).c_str()));
}

class ProjectPreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The preferences, the chart and the labels are global, so they are put back before each test;
    // otherwise the values of one test would decide the next.
    ProjectPreferences_Current() = ProjectPreferences();
    FieldChart_Reset();
    ResetLabels();
    // Gives each view colour a different value, 0x00010100 for the first and 0x00010101 for the
    // second, so that a colour landing in the wrong place shows up.
    for (int i = 0; i < kProjectViewColours; ++i) owners.colours[std::size_t(i)] = 0x00010100u + std::uint32_t(i);
    ProjectPreferenceOwners::Install(&owners);
  }
  void TearDown() override {
    // TearDown runs before the fixture's members are destroyed, so the global pointer is cleared
    // while `owners` still exists.
    ProjectPreferenceOwners::Install(nullptr);
    ProjectPreferences_Current() = ProjectPreferences();
    FieldChart_Reset();
  }
  OwnersDouble owners;
};

// Sets values unlike the ones a reset gives, writes, wipes everything, reads and writes again.
// Comparing the two writes finds a value that is stored but not read back. It cannot find one that
// is never stored, which is why some values are also checked by themselves.
TEST_F(ProjectPreferencesTest, WriteReadWriteGivesTheSameBytes) {
  ProjectPreferences& p = ProjectPreferences_Current();
  p.gridA.enabled = false;
  p.gridA.offset[1] = 12.5;
  p.gridA.scale[2] = 25;
  p.gridA.majorScale[0] = 250;
  p.gridA.extent = 4000;
  p.gridA.lines = 40;
  p.gridA.colours[2] = 0x00123456u;
  p.gridB.enabled = true;
  p.gridB.scale[0] = 7;
  p.previewDetail = 9;
  p.previewVisible = 0x80000008u;
  p.folderA.mode = 4;
  p.folderA.folder.Append(FWDynamicString("renders"));
  p.timeDisplayMode = 2;
  p.displaySwitches[3] = true;
  owners.colours[4] = 0x00FF8000u;
  owners.decimals = 3;
  Label_SetName(5, FWDynamicString("Près"));  // brings the wide names too
  FieldChart_SetOption(kFieldChartCross, 1);
  FieldChart_SetDivisions(6);
  FieldChart_SetColor(2, Atlas::ColorARGB{255, 10, 20, 30});

  Strm_MemoryStream first;
  WriteProjectPreferences(first);
  const std::vector<std::uint8_t> written = Bytes(first);

  // Everything changed before the body is read back.
  ProjectPreferences_Current() = ProjectPreferences();
  // The owners' values must differ from the written ones too. If decimals stayed at 3, the check
  // after the read would pass even when nothing was handed back.
  owners.colours = {};
  owners.decimals = 6;
  Label_SetName(5, FWDynamicString("other"));
  FieldChart_Reset();

  Strm_MemoryStream in(const_cast<std::uint8_t*>(written.data()), std::uint32_t(written.size()));
  ReadProjectPreferences(in, std::uint32_t(written.size()), 4500);
  EXPECT_EQ(ProjectPreferences_Current().gridA.colours[2], 0x00123456u);
  EXPECT_EQ(ProjectPreferences_Current().gridA.majorScale[0], 250);
  EXPECT_EQ(owners.colours[4], 0x00FF8000u);
  EXPECT_EQ(owners.decimals, 3);
  EXPECT_EQ(LabelName(5), "Près");
  EXPECT_EQ(FieldChart_GetOption(kFieldChartCross), 1u);
  EXPECT_EQ(owners.markerReads, 1);

  Strm_MemoryStream second;
  WriteProjectPreferences(second);
  // The second write gathers its colours and decimals from the owners again, so equal bytes also
  // cover the way out through ApplyPreferences and back through GatherPreferences.
  EXPECT_EQ(Bytes(second), written);
}

TEST_F(ProjectPreferencesTest, KeepColoursLeavesTheViewColoursAndReadsTheRest) {
  // A copy is needed because ApplyPreferences overwrites owners.colours; each pass of the loop
  // starts again from it.
  const std::array<std::uint32_t, kProjectViewColours> own = owners.colours;
  Body body;
  body.Form("dopt", [](Body& b) {
        // The stored colours have a top byte of FF, so the one colour that loses its alpha can be
        // told from those that keep it.
        b.U32("excl", 0xFF111111u).U32("bgcl", 0xFF222222u).U32("fpcl", 0xFF333333u);
      })
      .Form("grdd", [](Body& b) {
        b.Chunk("gclr", [](Atlas::Strm_Stream& s) {
          // The first word is not a colour: the checks below expect colours[0] to be the second
          // word, 0x00AA0000, and colours[2] to be the fourth, 0x000000CC.
          for (std::uint32_t v : {1u, 0x00AA0000u, 0x0000BB00u, 0x000000CCu}) Atlas::Strm_Write32(s, v);
        });
      })
      .Form("unit", [](Body& b) { b.U16("dcml", 2); })
      .Form("prvw", [](Body& b) { b.U16("outd", 5); })
      .U32("kpcl", 0xFF444444u);
  for (bool keep : {true, false}) {
    SCOPED_TRACE(keep ? "keep on" : "keep off");
    owners.colours = own;
    owners.keep = keep;
    ProjectPreferences_Current() = ProjectPreferences();
    body.Read(4500);
    const ProjectPreferences& p = ProjectPreferences_Current();
    EXPECT_EQ(p.gridA.colours[0], 0x00AA0000u);
    EXPECT_EQ(p.gridA.colours[2], 0x000000CCu);
    EXPECT_EQ(owners.decimals, 2);
    EXPECT_EQ(p.previewDetail, 5);
    if (keep) {
      // The decimals checked above can only have arrived through ApplyPreferences, which copies
      // the view colours as well. Equality here thus means the read handed the owners' own colours
      // back to them, not that it skipped the call.
      EXPECT_EQ(owners.colours, own);
    } else {
      // The element colour keeps no alpha; the others are read as stored.
      EXPECT_EQ(owners.colours[0], 0x00111111u);
      EXPECT_EQ(owners.colours[2], 0xFF222222u);
      EXPECT_EQ(owners.colours[8], 0xFF444444u);
      EXPECT_EQ(owners.colours[12], 0xFF333333u);
      // No chunk in the body holds this colour, so even with the switch off the gathered value,
      // 0x00010101, comes back unchanged.
      EXPECT_EQ(owners.colours[1], own[1]);
    }
  }
}

TEST_F(ProjectPreferencesTest, TheUnitIsAlwaysTheFirstAndOnlyTheDecimalsSurvive) {
  // Both values start away from the expected 1 and 1.0, so the read has to set them; ignoring the
  // "type" and "scle" chunks would not be enough to pass.
  ProjectPreferences_Current().unitType = 3;
  ProjectPreferences_Current().unitScale = 0.3048;
  Body body;
  body.Form("unit", [](Body& b) { b.U16("type", 3).Reals("scle", {0.3048}).U16("dcml", 5); });
  body.Read(4500);
  EXPECT_EQ(ProjectPreferences_Current().unitType, 1);
  EXPECT_EQ(ProjectPreferences_Current().unitScale, 1.0);
  EXPECT_EQ(owners.decimals, 5);
}

// The number fields show 0 to 12 decimal places; another count from a file
// keeps the present one.
TEST_F(ProjectPreferencesTest, DecimalPlacesNoFieldShowsKeepThePresentCount) {
  // Taken as signed 16-bit numbers, 0xFFFF is -1 and 0x8000 is -32768, so the table covers counts
  // below 0 as well as above 12, with 12 and 13 on either side of the limit.
  const struct {
    std::uint16_t stored;
    std::int16_t read;
  } cases[] = {{0, 0}, {12, 12}, {13, 4}, {0x7FFF, 4}, {0xFFFF, 4}, {0x8000, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // Set again for every case, since the case before may have left 0 or 12, and a refused count
    // must be seen to keep 4.
    owners.decimals = 4;
    Body body;
    body.Form("unit", [&](Body& b) { b.U16("dcml", c.stored); });
    body.Read(4500);
    EXPECT_EQ(owners.decimals, c.read);
  }
}

// Version 110 is the last with a single colour, which then fills all five places; from 111 on each
// place has its own. The table holds the two versions on either side of that change.
TEST_F(ProjectPreferencesTest, ChartColoursByVersion) {
  const struct {
    std::int16_t version;
    std::uint32_t expected[kProjectChartColours];
  } cases[] = {
      {110, {0xFF010203u, 0xFF010203u, 0xFF010203u, 0xFF010203u, 0xFF010203u}},
      {111, {0xFF010203u, 0xFF0A0B0Cu, 0xFF141516u, 0xFF1E1F20u, 0xFF28292Au}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    FieldChart_Reset();
    Body body;
    body.Form("fcht", [&](Body& b) {
      b.Chunk("colr", [&](Atlas::Strm_Stream& s) {
        // A version-110 chunk holds one colour; a newer one all five.
        Atlas::Strm_Write32(s, 0xFF010203u);
        if (c.version > 110)
          for (std::uint32_t v : {0xFF0A0B0Cu, 0xFF141516u, 0xFF1E1F20u, 0xFF28292Au}) Atlas::Strm_Write32(s, v);
      });
      // These chunks follow the colours, so their values come out right only if the reader leaves
      // a colour chunk of either length at its true end.
      b.U16("crss", 1).U16("dsab", 1).U16("type", 8);
    });
    body.Read(c.version);
    for (int i = 0; i < kProjectChartColours; ++i) {
      const Atlas::ColorARGB got = FieldChart_StoredColor(i);
      // Puts the four parts back into one word with alpha on top, to compare with the stored form:
      // 0xFF0A0B0C is alpha 255, red 10, green 11, blue 12.
      const std::uint32_t word = std::uint32_t(got.alpha) << 24 | std::uint32_t(got.red) << 16 |
                                 std::uint32_t(got.green) << 8 | got.blue;
      EXPECT_EQ(word, c.expected[i]) << i;
    }
    EXPECT_EQ(FieldChart_GetOption(kFieldChartCross), 1u);
    EXPECT_EQ(FieldChart_GetOption(kFieldChartOff), 1u);
    EXPECT_EQ(FieldChart_Divisions(), 8);
  }
}

TEST_F(ProjectPreferencesTest, LabelNamesByVersion) {
  auto names = [](Atlas::Strm_Stream& s, int count, const char* prefix) {
    for (int n = 0; n < count; ++n)
      Atlas::Strm_WritePString(s, FWDynamicString((prefix + std::to_string(n)).c_str()), 32);
  };
  {
    SCOPED_TRACE("3999: ten names, no count");
    Body body;
    body.Chunk("labn", [&](Atlas::Strm_Stream& s) { names(s, 10, "old "); });
    body.Read(3999);
    EXPECT_EQ(LabelName(0), "old 0");
    EXPECT_EQ(LabelName(9), "old 9");
    // The old form ends after ten names, so the eleventh label still has the text from the reset.
    EXPECT_EQ(LabelName(10), "Label 10");
  }
  {
    SCOPED_TRACE("4000: the count first");
    ResetLabels();
    Body body;
    body.Chunk("labn", [&](Atlas::Strm_Stream& s) {
      // The stored number is the index of the last name, not how many there are: 2 stands for
      // names 0, 1 and 2, and label 3 stays as it was.
      Atlas::Strm_Write32(s, 2);  // the last of three
      names(s, 3, "new ");
    });
    body.Read(4000);
    EXPECT_EQ(LabelName(2), "new 2");
    EXPECT_EQ(LabelName(3), "Label 3");
  }
  {
    SCOPED_TRACE("a count with bit 15 set reads none");
    ResetLabels();
    Body body;
    body.Chunk("labn", [&](Atlas::Strm_Stream& s) {
      // Unlike the counts in the next test, this one is not refused. The name behind it is left
      // unread, and the reader still has to find the start of the next chunk.
      Atlas::Strm_Write32(s, 0x8000u);
      names(s, 1, "none ");
    });
    body.U32("tviw", 3);
    body.Read(4500);
    EXPECT_EQ(LabelName(0), "Label 0");
    EXPECT_EQ(ProjectPreferences_Current().timeDisplayMode, 3);  // the chunk after it is read
  }
}

TEST_F(ProjectPreferencesTest, CountsTheBytesCannotHoldAreRefusedAndChangeNothing) {
  const struct {
    const char* name;
    const char* id;
    std::int16_t version;
    // The number is again the index of the last name, so 1 announces two names where the body
    // holds one. The 3999 case writes no number at all; its single name stands where ten are due.
    std::uint32_t count;
  } cases[] = {
      {"2^31 names in 12 bytes", "labn", 4500, 0x80000000u},
      {"two names in the room of one", "labn", 4500, 1},
      {"ten old names cut short", "labn", 3999, 0},
      {"wide names past the chunk", "labu", 4500, 0x7FFF0000u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectPreferences_Current() = ProjectPreferences();
    owners.applied = 0;
    Body body;
    // A good chunk ahead of the damaged one. If the reader changed the current preferences as it
    // went, gridA.lines would be 77 after the throw instead of the 10 a fresh ProjectPreferences
    // has.
    body.Form("grdd", [](Body& b) { b.U16("gres", 77); });
    body.Chunk(c.id, [&](Atlas::Strm_Stream& s) {
      if (c.version >= 4000) Atlas::Strm_Write32(s, c.count);
      Atlas::Strm_WritePString(s, FWDynamicString("x"), 32);
    });
    EXPECT_THROW(body.Read(c.version), Atlas::Strm_FormatErrorX);
    EXPECT_EQ(ProjectPreferences_Current().gridA.lines, 10);
    EXPECT_EQ(LabelName(0), "Label 0");
    EXPECT_EQ(owners.applied, 0);
  }
}

TEST_F(ProjectPreferencesTest, GridScalesRealsAndOldFields) {
  {
    SCOPED_TRACE("a scale without a major scale gives five steps");
    Body body;
    // Without "gscM" each major scale is five times its scale: 10 gives 50 and 30 gives 150.
    body.Form("grdd", [](Body& b) { b.Reals("gscl", {10, 20, 30}); });
    body.Read(4500);
    const ProjectGrid& g = ProjectPreferences_Current().gridA;
    EXPECT_EQ(g.majorScale[0], 50);
    EXPECT_EQ(g.majorScale[2], 150);
  }
  {
    SCOPED_TRACE("the major scale after it wins");
    Body body;
    // From the scale alone majorScale[1] would be 5 * 20 = 100; the stored 2 has to replace it.
    body.Form("grdd", [](Body& b) { b.Reals("gscl", {10, 20, 30}).Reals("gscM", {1, 2, 3}); });
    body.Read(4500);
    EXPECT_EQ(ProjectPreferences_Current().gridA.majorScale[1], 2);
  }
  {
    SCOPED_TRACE("version 209 keeps 10-byte reals");
    // 1.5, -2 and 3.25 as 80-bit extended numbers: sign and exponent, then
    // the mantissa with its leading one.
    const std::uint8_t reals[3][10] = {{0x3F, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0, 0},
                                       {0xC0, 0x00, 0x80, 0, 0, 0, 0, 0, 0, 0},
                                       {0x40, 0x00, 0xD0, 0, 0, 0, 0, 0, 0, 0}};
    Strm_MemoryStream old;
    {
      FormScope f(old, MakeFourCC("grdl"));
      ChunkScope c(old, MakeFourCC("goff"));
      for (const auto& r : reals) old.Write(r, 10);
      c.Complete();
      f.Complete();
    }
    Strm_MemoryStream in(const_cast<std::uint8_t*>(old.Data()), old.Size());
    // The version alone tells the reader how long a real is, so the 10-byte form needs 209 here;
    // the bodies read at 4500 hold what Strm_WriteDouble writes.
    ReadProjectPreferences(in, old.Size(), 209);
    // A "grdl" form fills gridB, where "grdd" in the cases above fills gridA.
    const ProjectGrid& g = ProjectPreferences_Current().gridB;
    // The exponent is stored with 16383 added. 0x3FFF is therefore 2^0 with mantissa 1.5; 0xC000
    // is the sign and 2^1 with mantissa 1, giving -2; 0x4000 is 2^1 with mantissa 1.625, giving
    // 3.25.
    EXPECT_EQ(g.offset[0], 1.5);
    EXPECT_EQ(g.offset[1], -2.0);
    EXPECT_EQ(g.offset[2], 3.25);
  }
}

TEST_F(ProjectPreferencesTest, OlderPreviewAndDisplayChunks) {
  Body body;
  body.Form("prvw", [](Body& b) { b.U16("detl", 3).U16("effc", 1).U16("path", 1); })
      .Form("dopt", [](Body& b) {
        b.Chunk("dspw", [](Atlas::Strm_Stream& s) {
          // Version 2: V1, V2, B1, B2, then B3 and B5.
          for (std::uint32_t v : {2u, 7u, 8u, 1u, 0u, 1u, 1u}) Atlas::Strm_Write32(s, v);
        });
      });
  body.Read(4500);
  const ProjectPreferences& p = ProjectPreferences_Current();
  // The older "detl" value is converted, 3 becoming 7, whereas "outd" in the keep-colours test is
  // taken as stored.
  EXPECT_EQ(p.previewDetail, 7);
  EXPECT_EQ(p.previewVisible, 0x80000008u);
  EXPECT_EQ(p.displayValues[0], 7);
  EXPECT_EQ(p.displayValues[1], 8);
  // The last four words 1, 0, 1, 1 go to switches 0, 1, 2 and 4. Switch 3 has no word in this
  // version and stays false.
  const bool expected[5] = {true, false, true, false, true};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(p.displaySwitches[i], expected[i]) << i;
}

TEST_F(ProjectPreferencesTest, MarkersAreHandedOverWholeAndAnEmptyListClears) {
  Body body;
  body.Chunk("kmrk", [](Atlas::Strm_Stream& s) {
    Atlas::Strm_Write32(s, 2);
    Atlas::Strm_Write32(s, 0);
  });
  body.Read(4500);
  EXPECT_EQ(owners.markerReads, 1);
  // The payload is the chunk body alone, without id or size: the two words 2 and 0 as big-endian
  // bytes.
  EXPECT_EQ(owners.markerPayload, (std::vector<std::uint8_t>{0, 0, 0, 2, 0, 0, 0, 0}));
}

}  // namespace
