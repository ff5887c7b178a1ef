// Shader texts ('GLSL') through the resource compiler: kept byte for byte,
// and damaged sources refused with an error rather than compiled empty.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/files/resource_fork.h"
#include "tools/rsrc/registered_encoders.h"
#include "tools/rsrc/resource_compiler.h"

namespace {

Atlas::ResourceEncoderRegistry Encoders() {
  Atlas::ResourceEncoderRegistry encoders;
  RegisterAllResourceEncoders(encoders);
  return encoders;
}

// Holds the shader files on disk for the length of a test. It has to outlive the compile call,
// which is when the files are read. The process id in the name keeps runs at the same time apart.
struct TempFolder {
  TempFolder() {
    path = std::filesystem::temp_directory_path() / ("glsl_resources_" + std::to_string(::getpid()));
    // Makes the parent folder in the same call, and leaves a directory named like a shader for the
    // test of damaged sources.
    std::filesystem::create_directories(path / "folder.vert");
    // The length 17 is needed because the text has a zero byte inside: without it the string would
    // end after 15 bytes and lose the last two.
    std::ofstream(path / "shade.vert", std::ios::binary) << std::string("void main() {}\n\0\xFF", 17);
  }
  ~TempFolder() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code error;
    std::filesystem::remove_all(path, error);
  }
  std::filesystem::path path;
};

TEST(GLSLResources, TextsAreKeptAsTheyStandAndDumpBack) {
  const auto encoders = Encoders();
  TempFolder folder;
  const std::string source = "resource 'GLSL' 128 { file \"" + (folder.path / "shade.vert").string() +
                             "\" }\nresource 'GLSL' 129 { text \"uniform int a; // \\\"q\\\"\" }\n";
  const auto blocks = Atlas::CompileResourceText(source, "glsl.r", encoders);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(std::string(blocks[0].data.begin(), blocks[0].data.end()), std::string("void main() {}\n\0\xFF", 17));
  EXPECT_EQ(std::string(blocks[1].data.begin(), blocks[1].data.end()), "uniform int a; // \"q\"");
  // Comparing the built files covers types and ids as well as data, and the zero and 0xFF bytes
  // have to survive the dump too.
  const std::vector<std::uint8_t> file = Atlas::BuildResourceFile("App.rsrc", blocks);
  const auto again = Atlas::CompileResourceText(Atlas::DumpResourceFile(file, encoders), "dump.r", encoders);
  EXPECT_EQ(Atlas::BuildResourceFile("App.rsrc", again), file);
}

TEST(GLSLResources, DamagedSourcesAreErrors) {
  const auto encoders = Encoders();
  TempFolder folder;
  // The first three name a missing file, a directory and a device whose reading would never end.
  // The rest are mistakes of the text itself: an unknown escape, a second text, a missing string,
  // an unknown word and an open quote.
  const std::string bad[] = {
      "resource 'GLSL' 128 { file \"" + (folder.path / "missing.vert").string() + "\" }",
      "resource 'GLSL' 128 { file \"" + (folder.path / "folder.vert").string() + "\" }",
      "resource 'GLSL' 128 { file \"/dev/zero\" }",
      "resource 'GLSL' 128 { text \"a\\q\" }",
      "resource 'GLSL' 128 { text \"a\" text \"b\" }",
      "resource 'GLSL' 128 { text }",
      "resource 'GLSL' 128 { source \"a\" }",
      "resource 'GLSL' 128 { text \"unterminated }",
  };
  for (const std::string& text : bad)
    EXPECT_THROW(Atlas::CompileResourceText(text, "bad.r", encoders), Atlas::ResourceSourceError) << text;
}

}  // namespace
