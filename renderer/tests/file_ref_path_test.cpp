// The full path of a host file reference: its extension is added unless the
// path already ends in it, letter case aside.
#include <gtest/gtest.h>

#include "renderer/process/FileRefPath.h"

namespace {

TEST(FileRefPathTest, TheExtensionIsAddedOnlyWhereThePathDoesNotEndInIt) {
  const struct {
    const char* path;
    const char* extension;
    const char* full;
  } cases[] = {
      {"/x/model", "prf", "/x/model.prf"},
      {"/x/MODEL.PRF", "prf", "/x/MODEL.PRF"},
      {"/x/a.prfx", "prf", "/x/a.prfx.prf"},
      {"/x/model", "", "/x/model"},
      // The extension alone is no ending; after a dot it is.
      {"prf", "prf", "prf.prf"},
      {".prf", "prf", ".prf"},
      {"/x/aprf", "prf", "/x/aprf.prf"},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinFileExtension(c.path, c.extension), c.full) << c.path;
}

}  // namespace
