// The Shockwave 3D export settings in the project file: every field saved
// and read back, the 32-byte name fields, a project without them, and a
// damaged body.
#include "animator/files/shockwave_chunks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/files/project_reader.h"
#include "animator/files/shockwave_settings.h"
#include "animator/files/tests/cut_reads.h"
#include "animator/files/tests/project_test_support.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"

using Atlas::Strm_MemoryStream;
using namespace project_test;

namespace {

// Every field away from its default.
ShockWaveSettings Filled() {
  ShockWaveSettings w;
  w.normalsMode = 1;
  w.creaseAngle = 0.625;
  // Three different numbers, so a read that swaps the qualities shows up in the comparison.
  w.textureQuality = 10, w.quality2 = 20, w.quality1 = 30;
  w.exportActiveCamera = false, w.exportLights = false, w.exportAttachedGroups = true;
  w.exportTextures = false, w.exportAnimation = false;
  w.textureSizeChoice = 4, w.customTextureSize = 700;
  w.writeNameList = false;
  w.useCustomNames = false;
  const char* names[8] = {"node", "bone", "view", "light", "style", "shader", "motion", "material"};
  // Each pattern gets a name of its own, so one stored under another's chunk cannot compare equal.
  for (int i = 0; i < 8; ++i) w.patterns[i].Set(names[i]);
  return w;
}

std::vector<std::uint8_t> Bytes(Strm_MemoryStream& s) { return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size()); }

// Writes the filled record, reads it into a default one and writes that again. Equal bytes at the
// end show that the read lost nothing the writer stores.
TEST(ShockwaveChunks, EveryFieldIsSavedAndReadBackToTheSameBytes) {
  const ShockWaveSettings w = Filled();
  Strm_MemoryStream first;
  WriteShockwaveSettings(first, &w);
  ASSERT_EQ(TopChunks(first).at(0).formType, "shwv");
  Strm_MemoryStream body;
  FormBody(first, body);
  const std::vector<TopChunk> chunks = TopChunks(body);
  // Nine setting chunks and then the eight names, so pattern i sits at index 9 + i and the last
  // one, 'nmat', at 16.
  ASSERT_EQ(chunks.size(), 17u);
  EXPECT_EQ(chunks[0].id, "nrmn");
  EXPECT_EQ(chunks[5].id, "flag");
  EXPECT_EQ(chunks[16].id, "nmat");
  EXPECT_EQ(chunks[16].size, 32u);
  // The chunks in the record's order, the flag word's bits as the fields.
  const char* order[] = {"nrmn", "hean", "qtex", "qgeo", "qani", "flag", "texs", "texc", "nuse"};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(chunks[i].id, order[i]);
  // Only exportAttachedGroups (bit 2) is on in the filled record.
  EXPECT_EQ(body.Data()[chunks[5].position + 11], 1u << 2);
  // The payload starts 8 bytes after the chunk's position, and the word is stored high byte first.
  // Byte 11 therefore holds bits 0 to 7 (value 4 here) and byte 10 holds bits 8 to 15.
  EXPECT_EQ(body.Data()[chunks[5].position + 10], 0u);
  ShockWaveSettings r;
  ReadShockwaveSettings(body, &r, body.Size());
  // The name-list option has no chunk: a read keeps it.
  EXPECT_TRUE(r.writeNameList);
  // The filled record has false here while the reader left true, so the field is copied over
  // before the records are compared whole.
  r.writeNameList = w.writeNameList;
  EXPECT_TRUE(r == w);
  EXPECT_EQ(r.quality1, 30);
  EXPECT_STREQ(r.patterns[7].CString(), "material");
  Strm_MemoryStream second;
  WriteShockwaveSettings(second, &r);
  EXPECT_EQ(Bytes(first), Bytes(second));
  // A null record writes nothing, not even an empty FORM.
  Strm_MemoryStream none;
  WriteShockwaveSettings(none, nullptr);
  EXPECT_EQ(none.Size(), 0u);
}

// The 32-byte field is one length byte and up to 31 characters. A name of 31 fills it, one of 40
// keeps its first 31, and an empty one stores length 0.
TEST(ShockwaveChunks, ANameFillsItsFieldAtThirtyOneCharactersAndALongerOneIsCut) {
  struct Case {
    std::size_t length, kept;
  };
  for (const Case c : {Case{31, 31}, Case{40, 31}, Case{0, 0}}) {
    ShockWaveSettings w;
    w.patterns[2] = FWStr<31>(std::string(c.length, 'v').c_str());
    Strm_MemoryStream s;
    WriteShockwaveSettings(s, &w);
    Strm_MemoryStream body;
    FormBody(s, body);
    // Index 11 is pattern 2, after the nine setting chunks.
    const TopChunk field = TopChunks(body).at(11);
    ASSERT_EQ(field.id, "nviw");
    EXPECT_EQ(body.Data()[field.position + 8], c.kept) << "the length byte";
    ShockWaveSettings r;
    ReadShockwaveSettings(body, &r, body.Size());
    EXPECT_EQ(std::string(r.patterns[2].CString()), std::string(c.kept, 'v')) << c.length;
  }
}

// The stream holds only a version, so the reader registered for the settings finds no form of its
// own and the global record must stay as filled.
TEST(ShockwaveChunks, AProjectWithoutThemLeavesTheSettingsAsTheyWere) {
  FeedbackScope ui;
  ProjectForms_Reset();
  ShockwaveChunks_Register();
  gShockWaveSettings = Filled();
  Strm_MemoryStream s;
  WriteVersion(s, 4500);
  s.SetPosition(0);
  ReadProjectStream(s, FWStr<15>("Scene.prj"), false, nullptr);
  EXPECT_TRUE(gShockWaveSettings == Filled());
  // The settings and the form registrations are global, so both are put back for the tests that
  // follow.
  ShockWaveSettingsReset();
  ProjectForms_Reset();
}

TEST(ShockwaveChunks, ABodyCutAtEveryByteReadsOrIsRefused) {
  const ShockWaveSettings w = Filled();
  Strm_MemoryStream s;
  WriteShockwaveSettings(s, &w);
  Strm_MemoryStream body;
  FormBody(s, body);
  ShockWaveSettings r;
  // The cleanup callback is empty because the reads only fill a local record and make no elements.
  ReadEveryCut(body, [&](Strm_MemoryStream& cut, std::uint32_t n) { ReadShockwaveSettings(cut, &r, n); }, [] {});
}

}  // namespace
