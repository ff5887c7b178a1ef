/*
 * Checks the source language from text to bytes and back, first by direct calls and then through
 * the command-line program. The round-trip tests build a resource file from compiled blocks, dump
 * it, compile the dump and compare whole files, so whatever the text loses shows as a difference.
 * The error tests catch the exception and look at its file, line and message. Compile takes a
 * fresh registry for each call, while the test that adds a type keeps its own. Folder tests write
 * their sources under Scratch paths.
 */
#include "tools/rsrc/resource_compiler.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "base/byte_order.h"
#include "base/tests/resource_test_files.h"
#include "tools/rsrc/registered_encoders.h"

namespace {

using Atlas::MakeFourCC;
using Atlas::ResourceBlock;
using Atlas::ResourceSourceError;

const std::filesystem::path kSample = std::filesystem::path(TEST_DATA_DIR) / "sample";

Atlas::ResourceEncoderRegistry Encoders() {
  Atlas::ResourceEncoderRegistry registry;
  RegisterAllResourceEncoders(registry);
  return registry;
}

std::vector<ResourceBlock> Compile(const std::string& text) {
  return Atlas::CompileResourceText(text, "test.r", Encoders());
}

// Takes ints so that values such as 0xFF and characters can stand together in one braced list
// without narrowing errors. Each is cut to its low eight bits.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values) out.push_back(std::uint8_t(v));
  return out;
}

std::vector<std::uint8_t> Chars(const std::string& s) { return {s.begin(), s.end()}; }

// A file that cannot be opened gives an empty result and no error, so a comparison means something
// only when the file is known to exist.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Removes whatever is at the path but does not create it, so callers make the folders they need.
// The process id keeps test processes apart.
std::filesystem::path Scratch(const std::string& name) {
  const auto path = std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "-" + name);
  std::filesystem::remove_all(path);
  return path;
}

TEST(ResourceCompiler, StringListTableAndVersionBytes) {
  const auto blocks = Compile(R"(
      resource 'STR#' 14 { "ab" "" "\x01\"" }
      resource 'TABL' 3 { default 7 entries -1 0x10 }
      resource 'vers' 1 { version 12.3.4 stage release prerelease 0 region 2 short "1" long "" }
      resource 'ABCD' 5 preload raw { 0A0b 0C }
  )");
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[0].type, MakeFourCC("STR#"));
  EXPECT_EQ(blocks[0].id, 14);
  // A two-byte count of 3, then each string behind its length byte. The empty string is a single
  // 0, and the last one is the bytes 1 and a quote.
  EXPECT_EQ(blocks[0].data, Bytes({0, 3, 2, 'a', 'b', 0, 2, 1, '"'}));
  // The default 7 comes first, then the count 2, then the entries -1 and 16, each in four bytes.
  EXPECT_EQ(blocks[1].data, Bytes({0, 0, 0, 7, 0, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x10}));
  // Version digits are packed as decimal, so 12.3.4 becomes 0x12 0x34. Then come 0x80 for release,
  // the prerelease number, the region in two bytes, and the two strings, the empty one again a
  // single 0.
  EXPECT_EQ(blocks[2].data, Bytes({0x12, 0x34, 0x80, 0, 0, 2, 1, '1', 0}));
  // Hexadecimal digits may be of either case, and blanks may stand between the bytes.
  EXPECT_EQ(blocks[3].data, Bytes({0x0A, 0x0B, 0x0C}));
  EXPECT_EQ(blocks[3].attributes, Atlas::kResourcePreload);
}

// Each error names the file and the line of the offending token.
TEST(ResourceCompiler, ErrorsNameFileAndLine) {
  struct Case {
    const char* source;
    int line;
    const char* message;
  };
  const std::string longText(256, 'x');
  const std::string tooLong = "resource 'STR#' 1 {\n\"" + longText + "\" }";
  const Case cases[] = {
      {"resource 'STR#' 1 {\n \"a\"\n 12 }", 3, "expected a quoted string"},
      {"\n\nresource 'STR#' 40000 { }", 3, "from -32768 to 32767"},
      {"resource 'STR' 1 { }", 1, "exactly four characters"},
      {"resource 'STR#' 1 {\n\"open", 2, "unterminated string"},
      {"resource 'STR#' 1 {\n\"\\q\" }", 2, "unknown escape"},
      {"resource 'STR#' 1 { \"a\"", 1, "is not closed"},
      {"resource 'STR#' 1 \"a\" }", 1, "expected \"{\""},
      {"resource 'STR#' 1 fast { }", 1, "unknown resource option"},
      {"source 'STR#' 1 { }", 1, "expected \"resource\""},
      {"resource 'WHAT' 1 {\n 01 }", 1, "no encoder for resource type 'WHAT'"},
      {"resource 'WHAT' 1 raw {\n 0 }", 2, "hexadecimal bytes"},
      {"resource 'ABCD' 1 raw {\n}", 1, "is empty"},
      {tooLong.c_str(), 2, "at most 255 bytes"},
      {"resource 'TABL' 1 {\n default 1\n entries 1\n 5000000000 }", 4, "expected an integer"},
      {"resource 'TABL' 1 {\n entries 1 }", 2, "expected \"default\""},
      {"resource 'vers' 1 {\n version 1.10 }", 2, "expected a version"},
      {"resource 'vers' 1 {\n version 1.2x }", 2, "expected a version"},
      {"resource 'vers' 1 {\n version 1.2. }", 2, "expected a version"},
      {"resource 'vers' 1 {\n version +1.2 }", 2, "expected a version"},
      {"resource 'STR#' 1 { \"a\" }\n\nresource 'STR#' 1 { \"b\" }", 3, "already defined at test.r:1"},
      {"resource 'STR#' 1 { \"a\" } @", 1, "unexpected character '@'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    try {
      Compile(c.source);
      ADD_FAILURE() << "compiled";
    } catch (const ResourceSourceError& e) {
      EXPECT_EQ(e.File(), "test.r");
      EXPECT_EQ(e.Line(), c.line);
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.what();
      // Searching backwards from position 0 can match only at the start, so this checks that the
      // full text begins with the place, such as "test.r:3: ".
      EXPECT_EQ(std::string(e.what()).rfind("test.r:" + std::to_string(c.line) + ": ", 0), 0u);
    }
  }
}

TEST(ResourceCompiler, FolderCompilesAllFilesAndDumpGivesTheSameBytes) {
  const auto encoders = Encoders();
  const auto blocks = Atlas::CompileResourceFolder(kSample, encoders);
  ASSERT_EQ(blocks.size(), 4u);
  const std::vector<std::uint8_t> file = Atlas::BuildResourceFile("Sample.rsrc", blocks);

  const std::string dumped = Atlas::DumpResourceFile(file, encoders);
  // An attribute byte of preload alone is written as the word, as for the table below. The value
  // 48 has no such word and is written as a number.
  EXPECT_NE(dumped.find("resource 'PICT' -4000 attributes 48 raw {"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("resource 'TABL' 128 preload {"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("\"Save \\\"as\\\" copy\""), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("version 4.5.1"), std::string::npos) << dumped;

  const auto again = Atlas::CompileResourceText(dumped, "dump.r", encoders);
  EXPECT_EQ(Atlas::BuildResourceFile("Sample.rsrc", again), file);
}

// Bytes that a type's readable form cannot express are dumped raw, so the
// round trip stays exact.
TEST(ResourceCompiler, DumpFallsBackToRawForIrregularData) {
  const auto encoders = Encoders();
  // The table claims 9 entries, 36 bytes, where 2 bytes are left. The decoders must notice such
  // lengths before reading on, and the dump then writes the bytes as they are.
  const std::vector<ResourceBlock> blocks{
      {MakeFourCC("STR#"), 1, 0, Bytes({0, 1, 1, 'a', 0xEE})},              // trailing byte
      {MakeFourCC("STR#"), 2, 0, Bytes({0, 2, 5, 'a'})},                    // string runs past the end
      {MakeFourCC("TABL"), 1, 0, Bytes({0, 0, 0, 1, 0, 0, 0, 9, 0, 0})},   // count beyond the entries
      {MakeFourCC("vers"), 1, 0, Bytes({0x1A, 0, 0x80, 0, 0, 0, 0, 0})},  // not decimal
      {MakeFourCC("STR#"), 3, 0, Bytes({0, 1, 4, 0xFF, 0xC3, 0xA9, 0})},   // odd bytes in a string
  };
  const std::vector<std::uint8_t> file = Atlas::BuildResourceFile("raw.rsrc", blocks);
  const std::string dumped = Atlas::DumpResourceFile(file, encoders);
  EXPECT_NE(dumped.find("resource 'STR#' 1 raw {"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("resource 'vers' 1 raw {"), std::string::npos) << dumped;
  // This string is regular and stays readable. The pair 0xC3 0xA9 is a complete UTF-8 character
  // and is written as itself, while 0xFF and the zero byte become escapes.
  EXPECT_NE(dumped.find("\"\\xFFé\\x00\""), std::string::npos) << dumped;
  EXPECT_EQ(Atlas::BuildResourceFile("raw.rsrc", Atlas::CompileResourceText(dumped, "d.r", encoders)), file);
  EXPECT_THROW(Atlas::DumpResourceFile(Chars("not a resource file"), encoders), std::runtime_error);
}

// References sharing one block would make the dump many times the file:
// it is refused quickly with a reason instead.
TEST(ResourceCompiler, DumpRefusesDataSharedBeyondTheFileSize) {
  // All 200 references lead to one block just under the length limit, so the refusal has to come
  // from the sharing, as the message confirms.
  const auto file = resource_test::SharedBlockFile(200, Atlas::kResourceDataLengthLimit - 1);
  try {
    Atlas::DumpResourceFile(file, Encoders());
    ADD_FAILURE() << "dumped";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("share or overlap data"), std::string::npos) << e.what();
  }
  // A few references to one small block stay within the bound and dump.
  const std::string text = Atlas::DumpResourceFile(resource_test::SharedBlockFile(3, 64), Encoders());
  EXPECT_NE(text.find("resource 'DATA' 3 raw"), std::string::npos) << text;
}

TEST(ResourceCompiler, RegistryTakesNewTypesOnceEach) {
  Atlas::ResourceEncoderRegistry registry = Encoders();
  // A second registration of a type is an error of the calling program, so it throws
  // std::logic_error and not a source error. The registry can still be used afterwards, as the
  // next call shows.
  EXPECT_THROW(RegisterAllResourceEncoders(registry), std::logic_error);
  // An entry is the type, the encoder and the decoder. The encoder reads until its body is used
  // up, and the limits given to TakeInteger make sure that the cast to a byte loses nothing.
  registry.Register({MakeFourCC("NUMS"),
                     [](Atlas::ResourceSourceCursor& body) {
                       std::vector<std::uint8_t> out;
                       while (!body.AtEnd()) out.push_back(std::uint8_t(body.TakeInteger(0, 255)));
                       return out;
                     },
                     nullptr});
  const auto blocks = Atlas::CompileResourceText("resource 'NUMS' 1 { 1 2 255 }", "n.r", registry);
  EXPECT_EQ(blocks.at(0).data, Bytes({1, 2, 255}));
  // No decoder: dumped raw.
  const std::string dumped = Atlas::DumpResourceFile(Atlas::BuildResourceFile("n", blocks), registry);
  EXPECT_NE(dumped.find("resource 'NUMS' 1 raw {\n    0102FF\n}"), std::string::npos) << dumped;
}

TEST(ResourceCompiler, DuplicatesAcrossFilesNameBothPlaces) {
  const auto folder = Scratch("dup");
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "a.r") << "resource 'STR#' 5 { \"a\" }\n";
  std::ofstream(folder / "b.r") << "\n\nresource 'STR#' 5 { \"b\" }\n";
  std::ofstream(folder / "notes.txt") << "not a source";
  try {
    Atlas::CompileResourceFolder(folder, Encoders());
    ADD_FAILURE() << "compiled";
  } catch (const ResourceSourceError& e) {
    EXPECT_EQ(e.File(), (folder / "b.r").string());
    EXPECT_EQ(e.Line(), 3);
    EXPECT_NE(e.Message().find((folder / "a.r").string() + ":1"), std::string::npos) << e.what();
  }
}

// Blocks follow the order of the folders and not their ids, so 100 comes before 14. The same order
// decides which definition counts as the second: the clash is reported in the program's own
// folder, with the shared one as the earlier place.
TEST(ResourceCompiler, SeveralFoldersMakeOneFileAndMayNotRedefine) {
  const auto shared = Scratch("shared");
  const auto own = Scratch("own");
  std::filesystem::create_directories(shared);
  std::filesystem::create_directories(own);
  std::ofstream(shared / "lists.r") << "resource 'STR#' 100 { \"on\" \"off\" }\n";
  std::ofstream(own / "program.r") << "resource 'STR#' 14 { \"mine\" }\n";
  const auto blocks = Atlas::CompileResourceFolders({shared, own}, Encoders());
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].id, 100);
  EXPECT_EQ(blocks[1].id, 14);

  std::ofstream(own / "clash.r") << "resource 'STR#' 100 { \"again\" }\n";
  try {
    Atlas::CompileResourceFolders({shared, own}, Encoders());
    ADD_FAILURE() << "compiled";
  } catch (const ResourceSourceError& e) {
    EXPECT_EQ(e.File(), (own / "clash.r").string());
    EXPECT_NE(e.Message().find((shared / "lists.r").string() + ":1"), std::string::npos) << e.what();
  }
}

// Runs the program through the shell and returns its exit code, or -1 when it did not end
// normally, which matches none of the expected codes. Paths are quoted so that blanks in them do
// no harm, and each run replaces the error file.
int RunTool(const std::string& arguments, const std::filesystem::path& errors) {
  const std::string command = std::string("'") + RSRC_TOOL + "' " + arguments + " 2>'" + errors.string() + "'";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ResourceCompilerTool, CompileDumpCompileAndErrors) {
  const auto out = Scratch("tool");
  std::filesystem::create_directories(out / "dumped");
  const auto errors = out / "errors.txt";
  ASSERT_EQ(RunTool("compile '" + kSample.string() + "' '" + (out / "Sample.rsrc").string() + "'", errors), 0);
  ASSERT_EQ(RunTool("dump '" + (out / "Sample.rsrc").string() + "' '" + (out / "dumped" / "all.r").string() + "'", errors), 0);
  // The output folder does not exist yet. The program does not create it but fails with 1, and the
  // same command succeeds once the folder is there.
  ASSERT_EQ(RunTool("compile '" + (out / "dumped").string() + "' '" + (out / "again" / "Sample.rsrc").string() + "'", errors), 1);
  std::filesystem::create_directories(out / "again");
  ASSERT_EQ(RunTool("compile '" + (out / "dumped").string() + "' '" + (out / "again" / "Sample.rsrc").string() + "'", errors), 0);
  EXPECT_EQ(ReadFile(out / "again" / "Sample.rsrc"), ReadFile(out / "Sample.rsrc"));

  // A broken source leaves the previous output as it was and names file and line.
  std::ofstream(out / "dumped" / "zz.r") << "resource 'STR#' 99 {\n  oops }\n";
  EXPECT_EQ(RunTool("compile '" + (out / "dumped").string() + "' '" + (out / "Sample.rsrc").string() + "'", errors), 1);
  const std::vector<std::uint8_t> message = ReadFile(errors);
  EXPECT_NE(std::string(message.begin(), message.end()).find((out / "dumped" / "zz.r").string() + ":2: "), std::string::npos);
  // The failed compile was aimed at the first output. The second, equal to it before, serves as
  // the copy to compare with.
  EXPECT_EQ(ReadFile(out / "again" / "Sample.rsrc"), ReadFile(out / "Sample.rsrc"));
  // Wrong usage has its own exit code, 2, apart from the 1 of a compile that fails.
  EXPECT_EQ(RunTool("", errors), 2);
}

}  // namespace
