#include "base/error_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/files/resource_file.h"
#include "base/fw_string.h"
#include "base/tests/resource_test_files.h"

namespace Atlas {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::string MessageFor(std::int16_t code) {
  FWDynamicString text("unchanged");
  if (!ErrorMessageForCode(text, code)) return "(none: " + std::string(text.CString()) + ")";
  return text.CString();
}

TEST(ErrorMessages, TablesFromTheProgramsResourceFile) {
  const int file = OpenResourceFileByName(resource_test::OwnResourceFilePath());
  ASSERT_NE(file, 0);
  LoadErrorMessageTables();
  CloseResourceFile(file);  // the tables stay loaded

  struct Case {
    std::int16_t code;
    std::string text;
  };
  const Case cases[] = {
      {-108, "out of memory"},                 // single code inside a range
      {5, "single code beats its range"},
      {-107, "memory trouble"},                 // overlapping ranges: the earlier wins
      {-100, "memory trouble"},
      {-39, "unknown error -39, see ^0"},       // only the first placeholder
      {32767, "unknown error 32767, see ^0"},
      {-32768, "unknown error -32768, see ^0"},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageFor(c.code), c.text) << c.code;
}

Bytes TextField(const std::string& text, std::uint8_t lengthByte) {
  Bytes field(kErrorTextFieldSize, 0);
  field[0] = lengthByte;
  std::copy(text.begin(), text.begin() + std::min<std::size_t>(text.size(), 63), field.begin() + 1);
  return field;
}

Bytes Word(std::int32_t v) {
  Bytes b(4);
  StoreBE32(b.data(), std::uint32_t(v));
  return b;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Opens a resource file holding the given blocks, loads the tables from it
// and closes it again.
void LoadFrom(const std::vector<ResourceBlock>& blocks) {
  const int file =
      OpenResourceFileByName(resource_test::WriteScratchFile("errors.rsrc", BuildResourceFile("errors", blocks)).string());
  ASSERT_NE(file, 0);
  LoadErrorMessageTables();
  CloseResourceFile(file);
}

TEST(ErrorMessages, DamagedTablesKeepWhatWasRead) {
  // The range table claims three records but holds one and a half; the code
  // table comes after it and is not reached.
  const Bytes ranges = Join({Word(3), Word(-10), Word(-1), TextField("first range", 11), Word(-20)});
  const std::string long64(70, 'x');
  LoadFrom({{kGeneralErrorTextType, 128, 0, Join({Bytes{200}, Bytes(long64.begin(), long64.end())})},
            {kErrorRangeTableType, 128, 0, ranges},
            {kErrorCodeTableType, 128, 0, Join({Word(1), Word(-5), TextField("never read", 10)})}});
  EXPECT_EQ(MessageFor(-5), "first range");
  EXPECT_EQ(MessageFor(-15), std::string(63, 'x'));  // a long count is cut to 63 characters

  // A text field whose length byte runs past 63.
  LoadFrom({{kErrorCodeTableType, 128, 0, Join({Word(1), Word(7), TextField(std::string(63, 'y'), 255)})},
            {kErrorRangeTableType, 128, 0, Word(0)}});
  EXPECT_EQ(MessageFor(7), std::string(63, 'y'));
}

TEST(ErrorMessages, NoTablesGiveNoText) {
  LoadFrom({{MakeFourCC("STR#"), 1, 0, Bytes{0, 0}}});
  EXPECT_EQ(MessageFor(-108), "(none: unchanged)");
}

}  // namespace
}  // namespace Atlas
