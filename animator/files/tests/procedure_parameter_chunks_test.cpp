#include "animator/files/procedure_parameter_chunks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "animator/files/tests/project_test_support.h"
#include "animator/scene/map_record.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

using Atlas::MakeFourCC;
using Atlas::Strm_MemoryStream;
using namespace project_test;

namespace {

void SetName(ProcedureParameter& p, const std::string& name) {
  p.name[0] = std::uint8_t(name.size());
  std::memcpy(p.name + 1, name.data(), name.size());
}

std::unique_ptr<ProcedureParameters> ReadBack(Strm_MemoryStream& s, bool withFirstField = true) {
  s.SetPosition(12);
  return ReadProcedureParameters(s, s.Size() - 12, withFirstField);
}

TEST(ProcedureParameterChunks, AnEmptySetWritesHeadWithCountZeroAndReadsBackEmpty) {
  ProcedureParameters set;
  set.head[0] = 4;
  set.head[1] = -1;
  Strm_MemoryStream s;
  WriteProcedureParameters(s, &set);
  EXPECT_EQ(s.Size(), 12u + 8 + 12);
  std::unique_ptr<ProcedureParameters> back = ReadBack(s);
  ASSERT_NE(back, nullptr);
  EXPECT_TRUE(back->parameters.empty());
  EXPECT_EQ(back->head[1], -1);

  Strm_MemoryStream none;
  WriteProcedureParameters(none, nullptr);
  EXPECT_EQ(none.Size(), 0u);
}

TEST(ProcedureParameterChunks, EachTypeKeepsItsValuesAndALongNameSurvives) {
  ProcedureParameters set;
  const std::string longName(31, 'n');
  auto add = [&](const char (&type)[5], const std::string& name) -> ProcedureParameter& {
    ProcedureParameter& p = set.parameters.emplace_back();
    p.type = MakeFourCC(type);
    p.id = 70;
    p.value = 3;
    SetName(p, name);
    return p;
  };
  ProcedureParameter& real = add("REAL", longName);
  real.reals[0] = 0.5f;
  real.reals[3] = -2.25f;
  add("SINT", "count").words[2] = -9;
  add("BOOL", "on").truths[0] = 1;
  std::memcpy(add("CRGB", "tint").bytes, "\x01\x02\x03\x04", 4);
  add("POPU", "menu").words[1] = 5;
  Strm_MemoryStream s;
  WriteProcedureParameters(s, &set);
  std::unique_ptr<ProcedureParameters> back = ReadBack(s);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->parameters.size(), 5u);
  const auto& p = back->parameters;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p[0].name + 1), p[0].name[0]), longName);
  EXPECT_EQ(p[0].reals[0], 0.5f);
  EXPECT_EQ(p[0].reals[3], -2.25f);
  EXPECT_EQ(p[0].id, 70);
  EXPECT_EQ(p[0].value, 3);
  EXPECT_EQ(p[1].words[2], -9);
  EXPECT_EQ(p[2].truths[0], 1);
  EXPECT_EQ(p[3].bytes[3], 4);
  EXPECT_EQ(p[4].words[1], 5);
}

TEST(ProcedureParameterChunks, TheOlderFormHasNoFirstField) {
  Strm_MemoryStream s;
  {
    FormScope form(s, MakeFourCC("TPRC"));
    WriteChunk(s, "HEAD", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    std::vector<std::uint8_t> entry = {0, 0, 0, 1, 0, 0, 0, 8};
    entry.resize(entry.size() + 32, 0);
    entry.insert(entry.end(), {0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    WriteChunk(s, "SINT", entry);
    form.Complete();
  }
  std::unique_ptr<ProcedureParameters> back = ReadBack(s, false);
  ASSERT_EQ(back->parameters.size(), 1u);
  EXPECT_EQ(back->parameters[0].id, 0);
  EXPECT_EQ(back->parameters[0].value, 8);
  EXPECT_EQ(back->parameters[0].words[0], 7);
}

TEST(ProcedureParameterChunks, AHeadCountTheBodyCannotHoldIsAReadError) {
  Strm_MemoryStream s;
  {
    FormScope form(s, MakeFourCC("TPRO"));
    WriteChunk(s, "HEAD", {0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0xFF, 0xFF, 0xFF});
    form.Complete();
  }
  EXPECT_THROW(ReadBack(s), Atlas::Strm_FormatErrorX);
}

}  // namespace
