#include "animator/text3d/pst1_font.h"

#include <cstring>

#include "animator/text3d/fnt_freetype.h"
#include FT_TYPE1_TABLES_H
#include FT_FONT_FORMATS_H

namespace Glyphar {

struct PST1_Font::Face {
  FT_Face face = nullptr;
  FT_CharMap unicode = nullptr, own = nullptr;
  ~Face() {
    if (face) FT_Done_Face(face);
  }
};

PST1_Font::PST1_Font(const Atlas::FS_Locator& file) : face_(std::make_unique<Face>()) {
  FT_Library library = FreeTypeLibrary();
  const std::string path = file.PathString();
  if (!library || path.empty() || FT_New_Face(library, path.c_str(), 0, &face_->face) != 0) {
    face_->face = nullptr;
    throw ParseErrorX();
  }
  FT_Face face = face_->face;
  const char* format = FT_Get_Font_Format(face);
  if (!format || std::strcmp(format, "Type 1") != 0 || !FT_IS_SCALABLE(face)) throw ParseErrorX();
  FT_Long fontType = 0;
  if (FT_Get_PS_Font_Value(face, PS_DICT_FONT_TYPE, 0, &fontType, sizeof fontType) > 0 && fontType != 1)
    throw ParseErrorX();
  PS_FontInfoRec info{};
  if (FT_Get_PS_Font_Info(face, &info) == 0 && info.full_name) fullName_ = info.full_name;
  // FreeType keeps the matrix scaled to its units per em.
  for (int i = 0; i < 4; ++i) {
    FT_Fixed value = 0;
    if (FT_Get_PS_Font_Value(face, PS_DICT_FONT_MATRIX, FT_UInt(i), &value, sizeof value) > 0)
      fontMatrix_[i] = value / 65536.0 / face->units_per_EM;
  }
  for (int i = 0; i < face->num_charmaps; ++i) {
    FT_CharMap map = face->charmaps[i];
    if (map->encoding == FT_ENCODING_UNICODE) face_->unicode = map;
    else if (!face_->own) face_->own = map;
  }
}

PST1_Font::~PST1_Font() = default;

std::uint32_t PST1_Font::GlyphFor(std::uint32_t character) const {
  FT_Face face = face_->face;
  if (face_->unicode && FT_Set_Charmap(face, face_->unicode) == 0)
    if (const FT_UInt glyph = FT_Get_Char_Index(face, character)) return glyph;
  if (character < 256 && face_->own && FT_Set_Charmap(face, face_->own) == 0)
    return FT_Get_Char_Index(face, character);
  return 0;
}

Fnt_GlyphOutline PST1_Font::Outline(std::uint32_t glyph, const PST1_Transform& t, Point& advance) const {
  FT_Face face = face_->face;
  advance = Point(0, 0);
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return {};
  const PST1_Transform& m = fontMatrix_;
  auto map = [&m, &t](double x, double y, bool linear) {
    const double fx = m[0] * x + m[2] * y + (linear ? 0 : m[4]);
    const double fy = m[1] * x + m[3] * y + (linear ? 0 : m[5]);
    return Point(t[0] * fx + t[2] * fy + (linear ? 0 : t[4]), t[1] * fx + t[3] * fy + (linear ? 0 : t[5]));
  };
  advance = map(double(face->glyph->metrics.horiAdvance), 0, true);
  return DecomposeOutline(face->glyph->outline, [&map](const FT_Vector& v) { return map(double(v.x), double(v.y), false); });
}

double PST1_Font::LineHeight() const {
  FT_Face face = face_->face;
  return (double(face->ascender) - face->descender) * fontMatrix_[3];
}

}  // namespace Glyphar
