// Menus through the resource compiler: 'FMNU' text compiles to the menu
// format, dumps to readable text and compiles back to the same bytes.
#include <gtest/gtest.h>

#include "base/byte_order.h"
#include "base/files/resource_fork.h"
#include "tools/rsrc/registered_encoders.h"
#include "tools/rsrc/resource_compiler.h"

namespace {

Atlas::ResourceEncoderRegistry Encoders() {
  Atlas::ResourceEncoderRegistry encoders;
  RegisterAllResourceEncoders(encoders);
  return encoders;
}

TEST(MenuResources, MenusDumpReadablyAndCompileBackToTheSameFile) {
  const auto encoders = Encoders();
  // Covers each kind of entry together with its options, a negative icon number and an empty menu.
  // The lower-case "s" is there to show the change to a capital.
  const auto blocks = Atlas::CompileResourceText(R"(
      resource 'FMNU' 0 { subm "Root" menu 1 }
      resource 'FMNU' 1 { subm "File" menu 128 }
      resource 'FMNU' 128 {
          stnd "New"
          scut "Save" key "s"             # stored as S
          scut "Save As" key "S" shift
          icon "Open \"x\"" icon 301
          scon "Print" key "P" icon -2 command 8519683
          sept
          subm "Recent" menu 130
          other 'xtra' command 9
      }
      resource 'FMNU' 130 { }
  )", "menus.r", encoders);
  ASSERT_EQ(blocks.size(), 4u);
  const std::vector<std::uint8_t>& file128 = blocks[2].data;
  // The count follows four bytes into the header and is 8, with the separator counted as an entry.
  EXPECT_EQ(Atlas::LoadBE32(file128.data() + 4), 8u);
  // The first entry: command 0, unused 0, 'stnd', "New".
  EXPECT_EQ(Atlas::LoadBE32(file128.data() + 16), Atlas::MakeFourCC("stnd"));
  // The header takes 8 bytes, and the command, unused field and type another 12, so the first
  // name's length byte is at offset 20.
  EXPECT_EQ(file128[20], 3);

  const std::vector<std::uint8_t> file = Atlas::BuildResourceFile("App.rsrc", blocks);
  const std::string dumped = Atlas::DumpResourceFile(file, encoders);
  // The line end is part of the search, so an option written after the key, such as "shift", would
  // fail it.
  EXPECT_NE(dumped.find("scut \"Save\" key \"S\"\n"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("scut \"Save As\" key \"S\" shift"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("scon \"Print\" key \"P\" icon -2 command 8519683"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("other 'xtra' command 9"), std::string::npos) << dumped;
  const auto again = Atlas::CompileResourceText(dumped, "dump.r", encoders);
  EXPECT_EQ(Atlas::BuildResourceFile("App.rsrc", again), file);
}

TEST(MenuResources, SourceErrorsAreReported) {
  const auto encoders = Encoders();
  // A name of 64 characters, a key of two, an option word where an entry should start, a string
  // with no entry word before it, and "other" used for a type that has a word of its own.
  const char* bad[] = {
      R"(resource 'FMNU' 1 { stnd "0123456789012345678901234567890123456789012345678901234567890123" })",
      R"(resource 'FMNU' 1 { scut "Save" key "ab" })",
      R"(resource 'FMNU' 1 { menu "Save" })",
      R"(resource 'FMNU' 1 { stnd "A" "B" })",
      R"(resource 'FMNU' 1 { other 'stnd' })",
  };
  for (const char* text : bad)
    EXPECT_THROW(Atlas::CompileResourceText(text, "bad.r", encoders), Atlas::ResourceSourceError) << text;
  // 63 characters are allowed.
  EXPECT_NO_THROW(Atlas::CompileResourceText(
      R"(resource 'FMNU' 1 { stnd "012345678901234567890123456789012345678901234567890123456789012" })", "ok.r",
      encoders));
}

TEST(MenuResources, BytesTheTextCannotSayDumpRaw) {
  const auto encoders = Encoders();
  auto blocks = Atlas::CompileResourceText(R"(resource 'FMNU' 5 { scut "Save" key "S" })", "m.r", encoders);
  // The key follows the header of 8 bytes, 12 bytes of fixed fields, and 5 for the length byte and
  // "Save", which puts it at offset 25. It is changed in the bytes because the compiler turns a
  // lower-case key in the text into a capital.
  blocks[0].data[8 + 12 + 5] = 's';  // a lower-case key
  const std::vector<std::uint8_t> file = Atlas::BuildResourceFile("App.rsrc", blocks);
  const std::string dumped = Atlas::DumpResourceFile(file, encoders);
  EXPECT_EQ(dumped.find("scut"), std::string::npos) << dumped;
  const auto again = Atlas::CompileResourceText(dumped, "dump.r", encoders);
  EXPECT_EQ(Atlas::BuildResourceFile("App.rsrc", again), file);
}

// Whatever the bytes, a dump compiles back to them: every key and text byte,
// and menus cut short or with one byte changed anywhere.
TEST(MenuResources, AnyBytesDumpAndCompileBack) {
  const auto encoders = Encoders();
  // Puts the bytes into a file as one menu resource, dumps and compiles it, and compares the whole
  // files. An error thrown on the way fails the test as well.
  auto roundTrip = [&](const std::vector<std::uint8_t>& bytes) {
    const std::vector<std::uint8_t> file =
        Atlas::BuildResourceFile("App.rsrc", {{Atlas::MakeFourCC("FMNU"), 7, 0, bytes}});
    const std::string dumped = Atlas::DumpResourceFile(file, encoders);
    const auto again = Atlas::CompileResourceText(dumped, "dump.r", encoders);
    return Atlas::BuildResourceFile("App.rsrc", again) == file;
  };
  // Starts with an empty header. The count at offset 4 is stored after the loop, when the number
  // of entries is known.
  std::vector<std::uint8_t> keys(8, 0);
  std::uint32_t count = 0;
  for (int k = 0; k < 256; ++k) {
    // One lower-case key would make the whole resource dump raw, and the check for readable text
    // below would fail. Leaving out 26 of 256 values gives 230 entries.
    if (k >= 'a' && k <= 'z') continue;
    // The name is two bytes, the value under test and 0xC3. That byte begins a two-byte UTF-8
    // character that is not completed, so the dump cannot write it as plain text.
    const std::uint8_t entry[] = {0, 0, 0, 0, 0, 0, 0, 0, 's', 'c', 'u', 't', 2, std::uint8_t(k), 0xC3,
                                  std::uint8_t(k), 0, 0, 0};
    keys.insert(keys.end(), std::begin(entry), std::end(entry));
    ++count;
  }
  Atlas::StoreBE32(keys.data() + 4, count);
  EXPECT_TRUE(roundTrip(keys));
  // Said as text, not as raw bytes.
  const std::string dumped =
      Atlas::DumpResourceFile(Atlas::BuildResourceFile("App.rsrc", {{Atlas::MakeFourCC("FMNU"), 7, 0, keys}}), encoders);
  EXPECT_NE(dumped.find("scut \"\\x00"), std::string::npos) << dumped.substr(0, 400);

  const auto blocks = Atlas::CompileResourceText(R"(resource 'FMNU' 7 {
      stnd "New"  scut "Save" key "S" shift  icon "Open" icon 301  scon "Print" key "P" icon 302
      sept  subm "Recent" menu 8  other 'xtra' command 9 })", "m.r", encoders);
  const std::vector<std::uint8_t> good = blocks[0].data;
  for (std::size_t n = 0; n < good.size(); ++n) {
    // Tries each shorter length. Zero is left out because a raw body without bytes is a source
    // error, so an empty resource could not come back this way.
    if (n > 0) EXPECT_TRUE(roundTrip(std::vector<std::uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(n)))) << n;
    // The values lie at the edges: 0x3F is the longest name length, 63, and 0x40 is one past it,
    // while 0x7F and 0xFF are the largest byte without and with the top bit.
    for (std::uint8_t value : {0x00, 0x01, 0x3F, 0x40, 0x7F, 0xFF}) {
      std::vector<std::uint8_t> changed = good;
      changed[n] = value;
      EXPECT_TRUE(roundTrip(changed)) << n << " " << int(value);
    }
  }
}

}  // namespace
