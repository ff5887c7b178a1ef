// Window layouts through the resource compiler: the 'WINT' encoder is
// registered, and a layout dumps to readable text that compiles back to the
// same file.
#include <gtest/gtest.h>

#include "base/files/resource_fork.h"
#include "tools/rsrc/registered_encoders.h"
#include "tools/rsrc/resource_compiler.h"

namespace {

TEST(WindowLayoutResources, ALayoutDumpsReadablyAndCompilesBackToTheSameFile) {
  Atlas::ResourceEncoderRegistry encoders;
  RegisterAllResourceEncoders(encoders);
  // The raw string literal passes the backslashes in the label through untouched, so the resource
  // compiler sees the escaped quotes itself. View three names meter as its dependent before the
  // line that introduces it.
  const auto blocks = Atlas::CompileResourceText(R"(
      resource 'WINT' 128 {
          ids 1010
          view ParentWindow {
              frame 0 0 300 200
              view FWView three { frame 10 10 80 30 focusable tab 3 id 3 dependent meter }
              view Meter meter raw { 00010203 }
              view FWView one { frame 10 40 80 60 focusable tab 1 id 1 hidden }
              view BranchItem { frame 10 70 80 90 view FWView { label "in \"a\" page" } }
          }
      }
  )", "layouts.r", encoders);
  const std::vector<std::uint8_t> file = Atlas::BuildResourceFile("App.rsrc", blocks);
  const std::string dumped = Atlas::DumpResourceFile(file, encoders);
  // The source has a raw block of its own inside Meter, starting with byte 00, so the search
  // includes a first byte of 01 instead of looking for raw alone.
  EXPECT_EQ(dumped.find("raw {\n    01"), std::string::npos) << "the layout itself is not raw:\n" << dumped;
  EXPECT_NE(dumped.find("view BranchItem {"), std::string::npos) << dumped;
  EXPECT_NE(dumped.find("label \"in \\\"a\\\" page\""), std::string::npos) << dumped;
  const auto again = Atlas::CompileResourceText(dumped, "dump.r", encoders);
  // Bytes are compared, not text, so the dump may differ from the source in spacing.
  EXPECT_EQ(Atlas::BuildResourceFile("App.rsrc", again), file);
}

}  // namespace
