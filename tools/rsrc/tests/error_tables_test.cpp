// The error-message tables: their source form, and the tables every program
// carries from resources/base.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/byte_order.h"
#include "base/error_messages.h"
#include "base/files/resource_file.h"
#include "base/fw_string.h"
#include "base/tests/resource_test_files.h"
#include "tools/rsrc/registered_encoders.h"
#include "tools/rsrc/resource_compiler.h"

namespace {

using Atlas::MakeFourCC;

Atlas::ResourceEncoderRegistry Encoders() {
  Atlas::ResourceEncoderRegistry registry;
  RegisterAllResourceEncoders(registry);
  return registry;
}

// Builds a fresh registry for each call and lets a ResourceSourceError pass through, which the
// line checks below depend on.
std::vector<Atlas::ResourceBlock> Compile(const std::string& text) {
  return Atlas::CompileResourceText(text, "errors.r", Encoders());
}

TEST(ErrorTableSources, EncodeToTheTableLayouts) {
  const auto blocks = Compile(R"(
      resource 'MERU' 128 { "error ^0" }
      resource 'MERR' 128 { range -49 -33 "disk" range 1 1 "one" }
      resource 'MERC' 128 { code -108 "memory" }
  )");
  ASSERT_EQ(blocks.size(), 3u);
  // A lone message has no count in front: the length byte 8 covers "error ^0", and nothing follows
  // it.
  EXPECT_EQ(blocks[0].data, (std::vector<std::uint8_t>{8, 'e', 'r', 'r', 'o', 'r', ' ', '^', '0'}));
  const auto& ranges = blocks[1].data;
  // A four-byte count comes first, then 72 bytes for each range: first code, last code and a
  // 64-byte text field. Two ranges make 4 + 144 = 148 bytes.
  ASSERT_EQ(ranges.size(), 4u + 2 * 72);
  EXPECT_EQ(Atlas::LoadBE32(ranges.data()), 2u);
  EXPECT_EQ(std::int32_t(Atlas::LoadBE32(&ranges[4])), -49);
  EXPECT_EQ(std::int32_t(Atlas::LoadBE32(&ranges[8])), -33);
  EXPECT_EQ(ranges[12], 4);
  EXPECT_EQ(std::string(ranges.begin() + 13, ranges.begin() + 17), "disk");
  EXPECT_EQ(ranges[17], 0);  // the rest of the field is zero
  const auto& codes = blocks[2].data;
  // A single code needs one number less, so its record is 4 + 64 = 68 bytes. The text's length
  // byte stands at offset 8, after the count and the code, and is 6 for "memory".
  ASSERT_EQ(codes.size(), 4u + 68);
  EXPECT_EQ(std::int32_t(Atlas::LoadBE32(&codes[4])), -108);
  EXPECT_EQ(codes[8], 6);
}

TEST(ErrorTableSources, ErrorsNameTheLine) {
  // Each mistake sits on the second line, so an error reported at the resource's opening would
  // fail the check. The first text has 64 characters, one more than fit beside the length byte in
  // a 64-byte field, and 4294967296 needs 33 bits.
  const char* bad[] = {
      "resource 'MERC' 128 {\n code -1 \"" "0123456789012345678901234567890123456789012345678901234567890123" "\" }",
      "resource 'MERR' 128 {\n range -1 -9 \"reversed\" }",
      "resource 'MERR' 128 {\n code -1 \"wrong word\" }",
      "resource 'MERU' 128 {\n \"one\" \"two\" }",
      "resource 'MERC' 128 {\n code 4294967296 \"too big\" }",
  };
  for (const char* text : bad) {
    try {
      Compile(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const Atlas::ResourceSourceError& e) {
      EXPECT_EQ(e.Line(), 2) << e.what();
    }
  }
}

TEST(ErrorTableSources, BaseLibraryTablesCompileAndAnswer) {
  const auto folder = std::filesystem::path(TEST_DATA_DIR) / ".." / ".." / ".." / ".." / "resources" / "base";
  const auto blocks = Atlas::CompileResourceFolder(folder, Encoders());
  const auto file = resource_test::WriteScratchFile("common.rsrc", Atlas::BuildResourceFile("common", blocks));
  const int ref = OpenResourceFileByName(file.string());
  ASSERT_NE(ref, 0);
  // Loading must come before the file is closed. The answers below are asked for afterwards, so
  // they rest on what the loading kept.
  Atlas::LoadErrorMessageTables();
  CloseResourceFile(ref);

  FWDynamicString text;
  ASSERT_TRUE(Atlas::ErrorMessageForCode(text, -108));
  EXPECT_STREQ(text.CString(), "there is not enough memory");
  ASSERT_TRUE(Atlas::ErrorMessageForCode(text, -50));
  EXPECT_STREQ(text.CString(), "of a problem with the disk or the file");
  // Code 12 gets the general message, with the number itself put into the text.
  ASSERT_TRUE(Atlas::ErrorMessageForCode(text, 12));
  EXPECT_STREQ(text.CString(), "an unexpected error occurred (error 12)");
}

}  // namespace
