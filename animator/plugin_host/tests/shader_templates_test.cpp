// A shader's parameter template as its resource holds it, and the dialog
// interface that reads and writes the parameters by form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "animator/plugin_host/shader_dialog_interface.h"
#include "animator/plugin_host/shader_parameters.h"

namespace {

using Atlas::MakeFourCC;

// Builds the big-endian bytes of a template by hand, so the reader is tested against a fixed
// layout and not against the program's own writer. The methods return the stream, so a whole entry
// can be chained on one line.
class Stream {
 public:
  Stream& Word(std::uint32_t w) {
    for (int i = 0; i < 4; ++i) bytes.push_back(std::uint8_t(w >> (24 - 8 * i)));
    return *this;
  }
  // The float's bit pattern is copied, not its value converted: 0.5f goes out as 3F 00 00 00.
  Stream& Float(float f) {
    std::uint32_t w;
    std::memcpy(&w, &f, 4);
    return Word(w);
  }
  Stream& Half(std::uint16_t h) {
    bytes.push_back(std::uint8_t(h >> 8));
    bytes.push_back(std::uint8_t(h));
    return *this;
  }
  // The 32-byte counted name, the id and the kind.
  Stream& Entry(const std::string& name, std::uint32_t id, const char (&kind)[5]) {
    // One length byte, the name, then zeros up to 32 bytes: "Width" takes 1 + 5 + 26. The name may
    // have at most 31 bytes, or the resize would cut it while the length byte kept the full count.
    // The caller must add the 12 value bytes that complete an entry of 52.
    bytes.push_back(std::uint8_t(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.resize(bytes.size() + 31 - name.size(), 0);
    return Word(id).Word(MakeFourCC(kind));
  }
  std::vector<std::uint8_t> bytes;
};

// Six parameters, one of each stored form.
Stream SixParameters() {
  Stream s;
  // Two header words and the entry count; the count must be changed together with the entries
  // below.
  s.Word(0x53484431).Word(2).Word(6);
  s.Entry("Width", 1, "REAL").Float(0.5f).Float(0).Float(10);
  s.Entry("Inked", 2, "BOOL").Word(1).Word(0).Word(0);
  // The id has its top bit set to show that ids are kept as unsigned words.
  s.Entry("Steps", 0x80000003, "SINT").Word(4).Word(1).Word(16);
  s.Entry("Ink", 4, "ARGB").Half(0x1100).Half(0x2200).Half(0x3300).Half(0xFF00).Word(0);
  s.Entry("Style", 5, "POPU").Word(2).Half(7).Half(0).Word(0);
  // The custom entry has data beyond its 12 value bytes, here a block of length 4 holding AB CD EF
  // 00. The whole stream is 12 + 6 * 52 + 12 = 336 bytes.
  s.Entry("Data", 6, "CUST").Word(1).Word(0).Word(1).Word(1).Word(4).Word(0xABCDEF00);
  return s;
}

TEST(ShaderTemplates, TheStreamFormGivesNamesIdsAndTheValuesAsThePlugInReadsThem) {
  const Stream s = SixParameters();
  ShaderParameterSet set;
  ASSERT_TRUE(set.ReadBytes(s.bytes.data(), s.bytes.size()));
  EXPECT_EQ(set.header1, 0x53484431u);
  EXPECT_EQ(set.header2, 2u);
  ASSERT_EQ(set.entries.size(), 6u);
  const ShaderParameter& width = set.entries[0];
  EXPECT_EQ(width.Name(), "Width");
  EXPECT_EQ(width.id, 1u);
  EXPECT_EQ(width.kind, MakeFourCC("REAL"));
  EXPECT_EQ(width.real, (std::array<double, 3>{0.5, 0, 10}));
  EXPECT_EQ(set.entries[1].whole[0], 1);
  EXPECT_EQ(set.entries[2].id, 0x80000003u);
  EXPECT_EQ(set.entries[2].whole, (std::array<std::int32_t, 3>{4, 1, 16}));
  EXPECT_EQ(set.entries[3].colour, (std::array<std::uint16_t, 4>{0x1100, 0x2200, 0x3300, 0xFF00}));
  // The 16-bit components are reduced to their high bytes, 0x1100 to 0x11, and the fourth one
  // moves to the front.
  EXPECT_EQ(set.entries[3].ColourBytes(), (std::array<std::uint8_t, 4>{0xFF, 0x11, 0x22, 0x33})) << "alpha first";
  EXPECT_EQ(set.entries[4].whole[0], 2);
  EXPECT_EQ(set.entries[4].popupWord, 7);
  const CustomShaderData& data = set.entries[5].custom;
  ASSERT_EQ(data.Kind(), CustomShaderData::kMemory);
  ASSERT_EQ(data.Length(), 4);
  EXPECT_EQ(std::vector<std::uint8_t>(data.Block(), data.Block() + 4), (std::vector<std::uint8_t>{0xAB, 0xCD, 0xEF, 0}));
}

// The template comes from a file beside the plug-in: every count and
// length in it is checked against the bytes before anything is made.
TEST(ShaderTemplates, DamagedStreamsAreRefusedWithoutReadingPastTheirBytes) {
  const Stream good = SixParameters();
  // The prefixes also end inside the custom block, where the entries are complete but the data
  // they announce is not. Refusal is a false return here, not an exception.
  for (std::size_t cut = 0; cut < good.bytes.size(); ++cut) {
    const std::vector<std::uint8_t> part(good.bytes.begin(), good.bytes.begin() + std::ptrdiff_t(cut));
    ShaderParameterSet set;
    EXPECT_FALSE(set.ReadBytes(part.data(), part.size())) << cut;
  }
  Stream huge;
  // The single entry is valid, so the count of 1,000,000,000 is what has to be refused.
  huge.Word(1).Word(1).Word(1000000000).Entry("A", 1, "BOOL").Word(1).Word(0).Word(0);
  Stream foreign;
  foreign.Word(1).Word(1).Word(1).Entry("A", 1, "TEXT").Word(0).Word(0).Word(0);
  Stream graph;  // a custom graph claiming 10^8 points
  graph.Word(1).Word(1).Word(1).Entry("G", 1, "CUST").Word(2).Word(0).Word(1).Word(2).Word(0);
  for (int i = 0; i < 12; ++i) graph.Word(0);
  graph.Word(100000000);
  for (const Stream* bad : {&huge, &foreign, &graph}) {
    ShaderParameterSet set;
    // A marker that differs from the 1 in the bad streams' first word: a reader that filled the
    // set before it had checked the stream would overwrite it.
    set.header1 = 77;
    EXPECT_FALSE(set.ReadBytes(bad->bytes.data(), bad->bytes.size()));
    EXPECT_EQ(set.header1, 77u) << "a refused stream leaves the set";
  }
}

// The dialog reads and writes by form; the template gives names, defaults
// and ranges, the edited set the values.  No range is kept here.
TEST(ShaderDataDialogInterface, ValuesGoInAndOutByFormAndKind) {
  const Stream s = SixParameters();
  ShaderParameterSet templ;
  ASSERT_TRUE(templ.ReadBytes(s.bytes.data(), s.bytes.size()));
  // The kind is changed before the copy is made, so the template and the edited set still agree on
  // their layout.
  templ.entries[3].kind = MakeFourCC("CRGB");
  ShaderParameterSet edited = templ;
  // The interface gets the address of the edited set and writes into it, so that set has to
  // outlive the interface.
  ShaderDataDialogInterface values(templ, &edited);
  ASSERT_EQ(values.Count(), 6);
  EXPECT_EQ(values.KindOf(6), MakeFourCC("????"));
  EXPECT_EQ(values.KindOf(-1), MakeFourCC("????"));
  EXPECT_EQ(values.NameOf(2), "Steps");

  ShaderFormValue v;
  ASSERT_TRUE(values.GetValue(3, kShaderFormColour, v));
  EXPECT_EQ(v.colour, (std::array<std::uint8_t, 4>{255, 0x11, 0x22, 0x33})) << "CRGB reads alpha 255";
  EXPECT_FALSE(values.GetValue(3, kShaderFormReal, v));
  ASSERT_TRUE(values.GetMaximum(0, kShaderFormReal, v));
  EXPECT_DOUBLE_EQ(v.real, 10);
  // A whole-number range can be read in the real form; the stored 1 comes back as 1.0.
  ASSERT_TRUE(values.GetMinimum(2, kShaderFormReal, v));
  EXPECT_DOUBLE_EQ(v.real, 1);
  EXPECT_FALSE(values.GetMinimum(1, kShaderFormReal, v)) << "a switch has no range";

  // A switch is on for a nonzero real, so 0.6 gives 1 where truncation would give 0. A real too
  // large for a whole parameter stops at the 32-bit maximum: 1e12 becomes 2147483647.
  const struct {
    std::int32_t index;
    ShaderValueForm form;
    double in;
    double out;
  } cases[] = {
      {1, kShaderFormInteger, 0, 0}, {1, kShaderFormInteger, 1, 1}, {1, kShaderFormReal, 0.6, 1},
      {2, kShaderFormReal, -0.7, 0},   // truncated toward zero
      {2, kShaderFormInteger, -5, -5},  // below the minimum: the dialog checks it
      {2, kShaderFormReal, 1e12, 2147483647}, {0, kShaderFormInteger, 3, 3}, {0, kShaderFormReal, 7.25, 7.25},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    ShaderFormValue in;
    // Converting 1e12 to a 32-bit integer would be undefined, hence the 0. Both fields are filled
    // so that reading the wrong one shows: for 7.25 the integer field holds 7.
    in.integer = c.in > 2e9 ? 0 : std::int32_t(c.in);
    in.real = c.in;
    values.SetValue(c.index, c.form, in);
    ShaderFormValue out;
    // Reading back in the real form lets one expected column serve switches, whole numbers and
    // reals.
    ASSERT_TRUE(values.GetValue(c.index, kShaderFormReal, out));
    EXPECT_DOUBLE_EQ(out.real, c.out);
  }
  ASSERT_TRUE(values.GetDefault(0, kShaderFormReal, v));
  EXPECT_DOUBLE_EQ(v.real, 0.5) << "the default stays the template's";

  // An edited set of another layout is never written through.
  ShaderParameterSet other;
  // The other set has no entries while the template has six, so index 0 is valid in the template
  // alone. The write must be dropped and the read must answer false.
  ShaderDataDialogInterface stale(templ, &other);
  ShaderFormValue in;
  in.real = 3;
  stale.SetValue(0, kShaderFormReal, in);
  EXPECT_TRUE(other.entries.empty());
  EXPECT_FALSE(stale.GetValue(0, kShaderFormReal, v));
}

}  // namespace
