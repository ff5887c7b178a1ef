// Output kinds' file types and extensions.
#include <gtest/gtest.h>

#include "animator/shell/output_kinds.h"
#include "base/files/fs_file_types.h"
#include "base/fourcc.h"

namespace {

class OutputKindsTest : public ::testing::Test {
 protected:
  // The tests take "png" and "twd" from the file type registry, so both types are registered
  // before each of them runs.
  void SetUp() override {
    Atlas::FS_RegisterFileType(Atlas::MakeFourCC("PNGf"), "png", 0);
    Atlas::FS_RegisterFileType(Atlas::MakeFourCC("TWDI"), "twd", 0);
  }
};

TEST_F(OutputKindsTest, EachKindHasItsFileType) {
  using Atlas::MakeFourCC;
  // Several kinds share one file type; kinds without a type, 7 and 0, give 0.
  const struct Case {
    std::int32_t kind;
    Atlas::FourCC type;
  } cases[] = {{1, MakeFourCC("TWDI")}, {4, MakeFourCC("TWDI")}, {5, MakeFourCC("TWDI")}, {6, MakeFourCC("TWDI")},
               {1000, MakeFourCC("TWDI")}, {2, MakeFourCC("MooV")}, {3, MakeFourCC("PICT")}, {9, MakeFourCC("PNGf")},
               {10, MakeFourCC("TPIC")}, {7, 0}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(FileTypeForFormat(c.kind), c.type) << c.kind;
}

TEST_F(OutputKindsTest, ExtensionsComeFromTheRegistryExceptForDepthFiles) {
  FWStr<255> ext;
  EXPECT_TRUE(OutputExtension(4, ext));
  // Kind 4 has the type registered as "twd", yet its extension is "twz": the kind decides here,
  // not the type.
  EXPECT_TRUE(ext == "twz");
  EXPECT_TRUE(OutputExtension(9, ext));
  EXPECT_TRUE(ext == "png");
  EXPECT_FALSE(OutputExtension(7, ext));
  // The string still held "png" from the call before, so this shows that a failure empties it.
  EXPECT_TRUE(ext.IsEmpty());
}

TEST_F(OutputKindsTest, ReplacingAnExtension) {
  const Atlas::FourCC png = Atlas::MakeFourCC("PNGf");
  const struct Case {
    const char* name;
    Atlas::FourCC type;
    const char* result;
  } cases[] = {{"frame.tga", png, "frame.png"}, {"image", 0, "image"},        {"a.b", png, "a.b.png"},
               {"a.b", 0, "a.b"},                {"frame.tga", 0, "frame"}, {"shot", Atlas::MakeFourCC("XXXX"), "shot"}};
  // An ending is cut off when it is a known extension: "frame.tga" becomes "frame.png", while
  // "a.b" keeps its ".b" and becomes "a.b.png". Type 0, or a type without an extension, adds
  // nothing.
  for (const Case& c : cases) {
    FWStr<255> name(c.name);
    ReplaceExtension(name, c.type);
    EXPECT_TRUE(name == c.result) << c.name << " gave " << name.CString();
  }
}

}  // namespace
