// The DXF, OBJ and LightWave exporters: their layouts, their limits, and
// files that read back with the importers of their formats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animator/translators/bab_exceptions.h"
#include "animator/translators/export/fm_dxf_exporter.h"
#include "animator/translators/export/fm_lightwave_exporter.h"
#include "animator/translators/export/fm_obj_exporter.h"
#include "animator/translators/lightwave/fm_lightwave_importer.h"
#include "animator/translators/tw_translator.h"
#include "base/files/strm_memory_stream.h"

using namespace BabelLib;

namespace {

// Works for binary formats too, since the string keeps zero bytes. The stream stands at its end
// after the export and must be set back before it is read.
std::string Export(Bab_Exporter& exporter, TW_Translator& source) {
  Atlas::Strm_MemoryStream out;
  exporter.Export(source, out);
  std::string text(out.GetSize(), '\0');
  out.SetPosition(0);
  if (!text.empty()) out.Read(text.data(), std::uint32_t(text.size()));
  return text;
}

void Triangle(TW_Translator& t, int id, const char* name, Bab_ARGB color = {255, 250, 10, 10}) {
  // The group is selected first because the calls after it act on the selected group. The polygon
  // takes whatever material is current, so a test that wants one sets it before calling this.
  t.SelectGroup(id);
  t.SetGroupName(name);
  t.SetPoint(0, 0, 0, 0);
  t.SetPoint(1, 1, 0, 0);
  t.SetPoint(2, 0, 1, 0);
  t.AddPolygon(0, {0, 1, 2}, color);
}

// The value line after each group code line, in file order.
std::vector<std::pair<int, std::string>> Pairs(const std::string& text) {
  std::vector<std::pair<int, std::string>> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t a = text.find('\n', at);
    const std::size_t b = text.find('\n', a + 1);
    // When no line feed is left, a is npos and a + 1 wraps to 0, so b may still be a valid
    // position. Both are tested for that reason, and an incomplete last pair is dropped.
    if (a == std::string::npos || b == std::string::npos) break;
    // std::stoi throws when a code line isn't a number, so text that has slipped into the place of
    // a code fails the test loudly.
    out.emplace_back(std::stoi(text.substr(at, a - at)), text.substr(a + 1, b - a - 1));
    at = b + 1;
  }
  return out;
}

TEST(DXFExporter, AFacesCornersColourAndLayer) {
  TW_Translator t;
  Triangle(t, 0, "seat");
  // Export takes a reference that isn't const, which a plain temporary can't bind to. The object
  // behind the unique_ptr lives until the end of the statement, which is long enough.
  const auto pairs = Pairs(Export(*std::make_unique<Fm_DXFExporter>(), t));
  std::vector<std::pair<int, std::string>> face;
  for (std::size_t i = 0; i < pairs.size(); ++i)
    if (pairs[i] == std::pair<int, std::string>{0, "3DFACE"}) face.assign(pairs.begin() + long(i), pairs.begin() + long(i) + 15);
  ASSERT_EQ(face.size(), 15u);
  // The exporter exchanges y and z: the third point (0, 1, 0) is written as 12 = 0.0, 22 = 0.0, 32
  // = 1.0. A triangle has no fourth corner, so codes 13, 23 and 33 repeat the third.
  const std::vector<std::pair<int, std::string>> expected = {
      {0, "3DFACE"}, {8, "seat"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {11, "1.0"}, {21, "0.0"}, {31, "0.0"},
      {12, "0.0"},   {22, "0.0"}, {32, "1.0"}, {13, "0.0"}, {23, "0.0"}, {33, "1.0"}, {62, "1"}};
  EXPECT_EQ(face, expected);
  EXPECT_EQ(pairs.front(), (std::pair<int, std::string>{999, "DXF file created by Tarnwell v 2.9 Halvern"}));
  EXPECT_EQ(pairs.back(), (std::pair<int, std::string>{0, "EOF"}));
}

// White, the importers' polygon colour, is 7: number 0 means the block's
// colour to a reader.
TEST(DXFExporter, ColoursTakeTheNearestTableEntry) {
  // Alpha plays no part, as the white with alpha 0 still gives 7. Where two entries hold the same
  // colour the lower number is written: (0, 250, 240) is as near to 130 as to 4, both cyan, and
  // gives 4.
  const struct {
    Bab_ARGB color;
    const char* index;
  } cases[] = {{{255, 250, 10, 10}, "1"}, {{255, 255, 0, 0}, "1"}, {{255, 0, 0, 250}, "5"}, {{0, 255, 255, 255}, "7"},
               {{255, 0, 250, 240}, "4"}};
  for (const auto& c : cases) {
    TW_Translator t;
    Triangle(t, 0, "g", c.color);
    const auto pairs = Pairs(Export(*std::make_unique<Fm_DXFExporter>(), t));
    std::string index;
    for (const auto& p : pairs)
      if (p.first == 62) index = p.second;
    EXPECT_EQ(index, c.index) << int(c.color.r) << "," << int(c.color.g) << "," << int(c.color.b);
  }
}

TEST(DXFExporter, RealsAndPolygonLimits) {
  // A real keeps at least one decimal and is rounded to six. A value that rounds to zero loses its
  // minus sign, so -0.0000001 becomes "0.0" and not "-0.0".
  const struct {
    double value;
    const char* text;
  } reals[] = {{1.5, "1.5"}, {2, "2.0"}, {-0.0, "0.0"}, {-0.0000001, "0.0"}, {0.1234567, "0.123457"}, {-3.25, "-3.25"}};
  for (const auto& r : reals) EXPECT_EQ(DXFReal(r.value), r.text) << r.value;
  TW_Translator t;
  Triangle(t, 0, "g");
  // The limit is on corners, not on distinct points: this polygon uses three points but has five
  // corners.
  t.AddPolygon(1, {0, 1, 2, 0, 1}, Bab_ARGB{});
  try {
    Export(*std::make_unique<Fm_DXFExporter>(), t);
    ADD_FAILURE();
  } catch (const Bab_FormatCantSupportX& e) {
    EXPECT_STREQ(e.Text(), "The DXF format supports only 3 and 4 sided polygons");
  }
}

TEST(OBJExporter, GroupsPointsAndCornersByWhatThePointsHold) {
  TW_Translator t;
  Triangle(t, 0, "front seat");
  for (int i = 3; i < 5; ++i) t.SetPoint(i, i, 0, 0);
  // Corner numbers in the file start at 1, so points 4, 3, 2 are written as 5 4 3. Points 3 and 4
  // also make this group longer than a plain triangle, which shifts the numbers of the next group.
  t.AddPolygon(1, {4, 3, 2}, Bab_ARGB{});
  Triangle(t, 1, "back");
  const std::string text = Export(*std::make_unique<Fm_OBJExporter>(), t);
  // rfind with position 0 asks whether the text starts with this string. The comment line keeps
  // the name as given, while the g statement has an underscore for the space.
  EXPECT_EQ(text.rfind("# .obj file created by Tarnwell\n\n# group number 0 - \"front seat\"\ng front_seat\n", 0), 0u)
      << text;
  EXPECT_NE(text.find("v 1.00000 0.00000 0.00000\n"), std::string::npos);
  EXPECT_NE(text.find("f 1 2 3 \n"), std::string::npos);
  EXPECT_NE(text.find("f 5 4 3 \n"), std::string::npos);
  // The second group's corners follow the first group's five points.
  EXPECT_NE(text.find("g back\nv 0.00000 0.00000 0.00000\nv 1.00000 0.00000 0.00000\nv 0.00000 1.00000 0.00000\nf 6 7 8 \n"),
            std::string::npos)
      << text;

  // A corner lists point, texture and normal number. Parts the points don't hold are left out, but
  // a normal without a texture keeps the empty place between the slashes, as in 5//5.
  const struct {
    bool normals, texture;
    const char* corner;
  } corners[] = {{false, false, "f 5 "}, {false, true, "f 5/5 "}, {true, true, "f 5/5/5 "}, {true, false, "f 5//5 "}};
  for (const auto& c : corners) {
    TW_Translator s;
    s.SelectGroup(0);
    for (int i = 0; i < 5; ++i) {
      s.SetPoint(i, i, 0, 0);
      if (c.normals) s.SetNormal(i, 0, 0, 1);
      if (c.texture) s.SetTexCoord(i, 0.5f, 0.5f, 0);
    }
    s.AddPolygon(0, {4, 0, 1}, Bab_ARGB{});
    EXPECT_NE(Export(*std::make_unique<Fm_OBJExporter>(), s).find(c.corner), std::string::npos) << c.corner;
  }
}

TEST(LightwaveExporter, SurfacesAndPolygonsReadBack) {
  TW_Translator t;
  Bab_Material red;
  red.name = "Red";
  red.diffuseColor = {1, 1, 0, 0};
  t.AddMaterial(red);
  // Two materials without names: each is written as "Surface" and its index, so they become
  // Surface 1 and Surface 2.
  t.AddMaterial(Bab_Material{});
  t.AddMaterial(Bab_Material{});
  Bab_Material fourth;
  fourth.name = "Ab";
  t.AddMaterial(fourth);
  t.SetCurrentMaterial(0);
  Triangle(t, 0, "a");
  t.SetCurrentMaterial(3);
  Triangle(t, 1, "b");
  const std::string file = Export(*std::make_unique<Fm_LightwaveExporter>(), t);
  // Names of odd length take one zero byte, of even length two.
  const std::string names("Red\0Surface 1\0Surface 2\0Ab\0\0", 28);
  EXPECT_NE(file.find("SRFS" + std::string("\0\0\0\x1C", 4) + names), std::string::npos);
  EXPECT_NE(file.find(std::string("COLR\0\4\xFF\0\0\0", 10)), std::string::npos);

  TW_Translator back;
  std::string copy = file;
  Atlas::Strm_MemoryStream in(copy.data(), std::uint32_t(copy.size()));
  ImportOptions options;
  Fm_LightwaveImporter().Import(back, in, options);
  ASSERT_EQ(back.GetMaterialCount(), 4);
  EXPECT_EQ(back.GetMaterial(0)->name, "Red");
  EXPECT_EQ(back.GetMaterial(3)->name, "Ab");
  // Reading back makes groups by surface number, so the triangle drawn with material 3 is found in
  // group 3, although it was exported from group 1.
  ASSERT_TRUE(back.GetGroup(0) && back.GetGroup(3));
  EXPECT_EQ(back.GetGroup(3)->polygonStarts->items.size(), 1u);
  EXPECT_EQ(back.GetGroup(3)->points->items[1], (TW_Point3<float>{1, 0, 0}));

  TW_Translator bare;
  Triangle(bare, 0, "bare");
  const std::string plain = Export(*std::make_unique<Fm_LightwaveExporter>(), bare);
  // Without materials a single default surface is written, 15 letters and a zero, which is the
  // size 0x10. The literal is split after \x10 because the D of Default would otherwise be read as
  // a further hex digit.
  EXPECT_NE(plain.find(std::string("SRFS\0\0\0\x10" "Default Surface\0POLS", 28)), std::string::npos);
}

TEST(LightwaveExporter, SixtyFiveThousandFiveHundredThirtyFivePointsInAll) {
  for (int extra : {0, 1}) {
    TW_Translator t;
    t.SelectGroup(0);
    for (int i = 0; i < 60000; ++i) t.SetPoint(i, i, 0, 0);
    t.SelectGroup(1);
    // 60000 and 5535 points make exactly 65535, which is accepted; one more is refused. Neither
    // group is near the limit alone, so the count has to run over the whole file.
    for (int i = 0; i < 5535 + extra; ++i) t.SetPoint(i, i, 1, 0);
    t.AddPolygon(0, {0, 1, 5534}, Bab_ARGB{});
    Atlas::Strm_MemoryStream out;
    try {
      Fm_LightwaveExporter().Export(t, out);
      EXPECT_EQ(extra, 0);
      EXPECT_GT(out.GetSize(), 65535u * 12);
    } catch (const Bab_FormatCantSupportX& e) {
      EXPECT_EQ(extra, 1);
      EXPECT_STREQ(e.Text(), "The Lightwave format can't support more than 65535 vertices per file");
      // Nothing was written when the error came, so the limit has to be checked before the first
      // byte goes out.
      EXPECT_EQ(out.GetSize(), 0u);
    }
  }
}

// Group names come from other files (a LightWave tag, an object file's
// header) and may hold any byte but zero: in the text formats a line feed
// in one would start a statement of its own.
TEST(TextExporters, AGroupNameNeverStartsALineOfItsOwn) {
  // If written as they are, the first name would add a point to the OBJ text and the second an
  // early EOF to the DXF text.
  const char* names[] = {"lid\nv 9 9 9", "base\r\n0\nEOF\n"};
  TW_Translator t;
  for (int id = 0; id < 2; ++id) Triangle(t, id, names[id]);
  const auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
      end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      out.push_back(text.substr(at, end - at));
    }
    return out;
  };
  int points = 0;
  for (const std::string& line : lines(Export(*std::make_unique<Fm_OBJExporter>(), t))) {
    points += line.rfind("v ", 0) == 0;
    EXPECT_EQ(line.find('\r'), std::string::npos) << line;
  }
  // Two triangles of three points. A seventh would be the "v 9 9 9" from the group name.
  EXPECT_EQ(points, 6);
  const auto pairs = Pairs(Export(*std::make_unique<Fm_DXFExporter>(), t));
  std::vector<std::string> layers;
  int ends = 0;
  for (const auto& [code, value] : pairs) {
    if (code == 8) layers.push_back(value);
    ends += code == 0 && value == "EOF";
  }
  EXPECT_EQ(ends, 1);
  // Each carriage return and line feed turns into one underscore, so the CR LF in the second name
  // leaves two.
  EXPECT_EQ(layers, (std::vector<std::string>{"lid_v 9 9 9", "base__0_EOF_"}));
}

}  // namespace
