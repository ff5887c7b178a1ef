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

ShockwaveSettings Filled() {
  ShockwaveSettings w;
  w.format = 3;
  w.quality = 0.625;
  w.words[0] = 10, w.words[1] = 20, w.words[2] = 30;
  w.switches[0] = 1, w.switches[3] = 1;
  w.limits[0] = 512, w.limits[1] = -4;
  w.compress = 1;
  const char* names[8] = {"node", "bone", "view", "light", "style", "shader", "motion", "material"};
  for (int i = 0; i < 8; ++i) w.names[i].Set(names[i]);
  return w;
}

std::vector<std::uint8_t> Bytes(Strm_MemoryStream& s) { return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size()); }

TEST(ShockwaveChunks, EveryFieldIsSavedAndReadBackToTheSameBytes) {
  const ShockwaveSettings w = Filled();
  Strm_MemoryStream first;
  WriteShockwaveSettings(first, &w);
  ASSERT_EQ(TopChunks(first).at(0).formType, "shwv");
  Strm_MemoryStream body;
  FormBody(first, body);
  const std::vector<TopChunk> chunks = TopChunks(body);
  ASSERT_EQ(chunks.size(), 17u);
  EXPECT_EQ(chunks[0].id, "nrmn");
  EXPECT_EQ(chunks[5].id, "flag");
  EXPECT_EQ(chunks[16].id, "nmat");
  EXPECT_EQ(chunks[16].size, 32u);
  ShockwaveSettings r;
  ReadShockwaveSettings(body, &r, body.Size());
  EXPECT_EQ(r.format, 3);
  EXPECT_EQ(r.quality, 0.625);
  EXPECT_EQ(r.words[2], 30);
  EXPECT_EQ(std::vector<int>(r.switches, r.switches + 5), (std::vector<int>{1, 0, 0, 1, 0}));
  EXPECT_EQ(r.limits[0], 512);
  EXPECT_EQ(r.limits[1], -4);
  EXPECT_EQ(r.compress, 1);
  EXPECT_STREQ(r.names[0].CString(), "node");
  EXPECT_STREQ(r.names[7].CString(), "material");
  Strm_MemoryStream second;
  WriteShockwaveSettings(second, &r);
  EXPECT_EQ(Bytes(first), Bytes(second));
  Strm_MemoryStream none;
  WriteShockwaveSettings(none, nullptr);
  EXPECT_EQ(none.Size(), 0u);
}

TEST(ShockwaveChunks, ANameFillsItsFieldAtThirtyOneCharactersAndALongerOneIsCut) {
  struct Case {
    std::size_t length, kept;
  };
  for (const Case c : {Case{31, 31}, Case{40, 31}, Case{0, 0}}) {
    ShockwaveSettings w;
    w.names[2] = FWStr<31>(std::string(c.length, 'v').c_str());
    Strm_MemoryStream s;
    WriteShockwaveSettings(s, &w);
    Strm_MemoryStream body;
    FormBody(s, body);
    const TopChunk field = TopChunks(body).at(11);
    ASSERT_EQ(field.id, "nviw");
    EXPECT_EQ(body.Data()[field.position + 8], c.kept) << "the length byte";
    ShockwaveSettings r;
    ReadShockwaveSettings(body, &r, body.Size());
    EXPECT_EQ(std::string(r.names[2].CString()), std::string(c.kept, 'v')) << c.length;
  }
}

TEST(ShockwaveChunks, AProjectWithoutThemLeavesTheSettingsAsTheyWere) {
  FeedbackScope ui;
  ProjectForms_Reset();
  ShockwaveChunks_Register();
  gShockwaveSettings = Filled();
  Strm_MemoryStream s;
  WriteVersion(s, 4500);
  s.SetPosition(0);
  ReadProjectStream(s, FWStr<15>("Scene.prj"), false, nullptr);
  EXPECT_EQ(gShockwaveSettings.quality, 0.625);
  EXPECT_STREQ(gShockwaveSettings.names[5].CString(), "shader");
  gShockwaveSettings = ShockwaveSettings();
  ProjectForms_Reset();
}

TEST(ShockwaveChunks, ABodyCutAtEveryByteReadsOrIsRefused) {
  const ShockwaveSettings w = Filled();
  Strm_MemoryStream s;
  WriteShockwaveSettings(s, &w);
  Strm_MemoryStream body;
  FormBody(s, body);
  ShockwaveSettings r;
  ReadEveryCut(body, [&](Strm_MemoryStream& cut, std::uint32_t n) { ReadShockwaveSettings(cut, &r, n); }, [] {});
}

}  // namespace
