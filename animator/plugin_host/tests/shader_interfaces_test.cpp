// The interfaces the shader settings dialog and the preview work through,
// over the checker test shader's template.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/plugin_host/shader_dialog_interface.h"
#include "base/fourcc.h"

namespace {

using Atlas::MakeFourCC;

// Checks the two views on a shader's parameters, using test shaders located by name in the build's
// shader folder. ShaderDataDialogInterface reads the template beside the shader and edits a set by
// index and form; ShaderDataPreviewInterface takes that edited set and hands it out as one packed
// block, its size asked for first. The tests write through SetValue and then look straight into
// the set's entries, to see both the conversion and where the value landed. Without a template, or
// without a set, the interfaces have to answer empty and write nothing.
Atlas::FS_Locator Shader(const std::string& name) {
  return Atlas::FS_Locator((std::string(PLUGIN_HOST_SHADER_DIR) + "/" + name + ".shd").c_str());
}

// Places in the checker template's list of 11 parameters, counted from 0. They must follow the
// order of that template.
constexpr std::int32_t kGround = 1, kScale = 6, kOffset = 8, kData = 10;

TEST(ShaderInterfaces, WithoutASetTheDialogEditsACopyOfItsOwn) {
  ShaderDataDialogInterface values(Shader("checker"));
  ASSERT_TRUE(values.HasTemplate());
  ASSERT_EQ(values.Count(), 11);
  ShaderParameterSet* edited = values.EditedSet();
  ASSERT_NE(edited, nullptr);
  ShaderFormValue v;
  v.real = 9.5;
  values.SetValue(kScale, kShaderFormReal, v);
  EXPECT_EQ(edited->entries[kScale].real[0], 9.5);
  // Overwrites the 9.5 still held in v, so the 4.0 below can come from the template alone.
  ASSERT_TRUE(values.GetDefault(kScale, kShaderFormReal, v));
  EXPECT_EQ(v.real, 4.0) << "the template is read apart";

  // An edited colour without alpha is opaque, whatever alpha came with it.
  v.colour = {0, 0x10, 0x20, 0x30};
  // Alpha comes first in the form value and last in the entry. Each 8-bit part is widened by
  // repeating its byte: 0x10 becomes 0x1010, so 0xFF would become 0xFFFF.
  values.SetValue(kGround, kShaderFormColour, v);
  EXPECT_EQ(edited->entries[kGround].colour, (std::array<std::uint16_t, 4>{0x1010, 0x2020, 0x3030, 65535}));
  v.integer = -7;
  values.SetValue(kOffset, kShaderFormInteger, v);
  EXPECT_EQ(edited->entries[kOffset].whole[0], -7);

  CustomShaderData* data = values.CustomValueOf(kData);
  ASSERT_NE(data, nullptr);
  // The pointer leads into the edited set itself, not to a copy, so changes through it change the
  // set.
  EXPECT_EQ(data, &edited->entries[kData].custom);
  EXPECT_EQ(data->Kind(), CustomShaderData::kMemory);
  // One below the first index and one past the last, the two edges of the range.
  for (std::int32_t outside : {-1, values.Count()}) EXPECT_EQ(values.CustomValueOf(outside), nullptr) << outside;
}

// Whatever a caller hands in (the dialog sends a parameter that skips its
// range check as typed), an unsigned parameter stops at 0; a signed one
// keeps its sign.
TEST(ShaderInterfaces, UnsignedParametersNeverTakeANegativeValue) {
  constexpr std::int32_t kSpread = 7, kCount = 9;
  ShaderDataDialogInterface values(Shader("checker"));
  ASSERT_EQ(values.KindOf(kSpread), MakeFourCC("UREL"));
  ASSERT_EQ(values.KindOf(kCount), MakeFourCC("UINT"));
  // A reference to the live set, so the loop sees each edit without fetching it again.
  const ShaderParameterSet& edited = *values.EditedSet();
  // The form is how the value is handed in, not the parameter's kind. The cases cross the two: an
  // integer -4 given to the real kSpread and a real -2.5 given to the whole kCount both end at 0,
  // while 2.25 and 6 pass unchanged.
  const struct {
    std::int32_t index;
    ShaderValueForm form;
    double real;
    std::int32_t integer;
    double expected;
  } cases[] = {
      {kSpread, kShaderFormReal, -3.5, 0, 0.0},   {kSpread, kShaderFormInteger, 0, -4, 0.0},
      {kSpread, kShaderFormReal, 2.25, 0, 2.25},  {kCount, kShaderFormInteger, 0, -5, 0.0},
      {kCount, kShaderFormReal, -2.5, 0, 0.0},    {kCount, kShaderFormInteger, 0, 6, 6.0},
      {kOffset, kShaderFormInteger, 0, -5, -5.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << " " << c.real << " " << c.integer);
    ShaderFormValue v;
    v.real = c.real;
    v.integer = c.integer;
    values.SetValue(c.index, c.form, v);
    const ShaderParameter& e = edited.entries[std::size_t(c.index)];
    // kSpread is kept as a real number and the others as whole ones, so the field to compare
    // depends on the index. Small whole numbers are exact as double.
    EXPECT_EQ(c.index == kSpread ? e.real[0] : double(e.whole[0]), c.expected);
  }
}

TEST(ShaderInterfaces, AShaderWithoutATemplateHasNoParameters) {
  ShaderParameterSet mine{1, 2, {ShaderParameterOf(MakeFourCC("REAL"), "r")}};
  // With and without a set from the caller; the cast gives both list elements one type, which the
  // braces need.
  for (ShaderParameterSet* edited : {static_cast<ShaderParameterSet*>(nullptr), &mine}) {
    ShaderDataDialogInterface values(Shader("nolayers"), edited);
    EXPECT_FALSE(values.HasTemplate());
    EXPECT_EQ(values.EditedSet(), nullptr);
    EXPECT_EQ(values.Count(), 0);
    EXPECT_EQ(values.KindOf(0), MakeFourCC("????"));
    EXPECT_EQ(values.CustomValueOf(0), nullptr);
    ShaderFormValue v;
    v.real = 3;
    // Must be ignored without a crash, since there is no entry to write to.
    values.SetValue(0, kShaderFormReal, v);
    EXPECT_FALSE(values.GetValue(0, kShaderFormReal, v));
  }
  EXPECT_EQ(mine.entries[0].real[0], 0.0) << "the caller's set is not written";
}

TEST(ShaderInterfaces, ThePreviewGetsTheFileAndThePackedSet) {
  ShaderDataDialogInterface values(Shader("checker"));
  ASSERT_NE(values.EditedSet(), nullptr);
  const ShaderDataPreviewInterface preview(Shader("checker"), values.EditedSet());
  Atlas::FS_Locator file;
  preview.GetShaderFile(file);
  EXPECT_EQ(file.PathString(), Shader("checker").PathString());
  std::uint32_t size = 0;
  ASSERT_TRUE(preview.GetParameterBlockSize(size));
  const std::vector<std::uint8_t> expected = values.EditedSet()->Packed();
  ASSERT_EQ(size, expected.size());
  // Filled with 0xEE so that a byte the preview leaves unwritten differs from the expected block,
  // unless that byte is 0xEE itself.
  std::vector<std::uint8_t> block(size, 0xEE);
  preview.GetParameterBlock(block.data());
  EXPECT_EQ(block, expected);

  const ShaderDataPreviewInterface none(Shader("checker"), nullptr);
  // A leftover value, to show that the size is set to 0 even though the answer is false.
  size = 99;
  EXPECT_FALSE(none.GetParameterBlockSize(size));
  EXPECT_EQ(size, 0u);
}

}  // namespace
