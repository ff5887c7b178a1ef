#include "animator/text3d/pst1_font.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "animator/text3d/fnt_freetype.h"
#include "animator/text3d/pst1_segment_reader.h"
#include FT_TYPE1_TABLES_H
#include FT_FONT_FORMATS_H

namespace Glyphar {

namespace {

// The font's clear text: the first segment of a PFB file, the text before
// "eexec" of a PFA file (read no further than the head of the file).
std::string ClearText(const Atlas::FS_Locator& file) {
  constexpr std::size_t kHead = 1 << 16;
  std::ifstream in(file.PathString(), std::ios::binary);
  std::string head(kHead, '\0');
  in.read(head.data(), std::streamsize(kHead));
  head.resize(std::size_t(in.gcount()));
  if (!head.empty() && std::uint8_t(head[0]) == 0x80) {
    try {
      PST1_SegmentReader reader(file);
      std::vector<std::uint8_t> segment;
      reader.ReadSegment(segment);
      return std::string(segment.begin(), segment.end());
    } catch (...) {
      return {};
    }
  }
  return head.substr(0, head.find("eexec"));
}

// "/FontMatrix [a b c d e f]" of the clear text, when it is six plain numbers.
std::optional<PST1_Transform> WrittenFontMatrix(const std::string& text) {
  const std::size_t key = text.find("/FontMatrix");
  if (key == std::string::npos) return std::nullopt;
  const char* at = text.c_str() + key + 11;
  while (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n') ++at;
  if (*at != '[' && *at != '{') return std::nullopt;
  ++at;
  PST1_Transform m{};
  for (double& v : m) {
    char* end = nullptr;
    v = std::strtod(at, &end);
    if (end == at || !std::isfinite(v)) return std::nullopt;
    at = end;
  }
  return m;
}

}  // namespace

struct PST1_Font::Face {
  FT_Face face = nullptr;
  FT_CharMap unicode = nullptr, own = nullptr;
  // FreeType's unscaled outlines are the glyph's points through the font
  // matrix divided by its y scale, plus an offset in whole units (and its
  // advance is shifted by that offset); FreeType drops a matrix it cannot
  // hold for the default one.  Its points go to text space through these:
  // text = toText (point - offset) + (e, f).
  double toText[4] = {0.001, 0, 0, 0.001};  // xx, xy, yx, yy
  double offset[2] = {0, 0};
  double advanceScale = 1;  // FreeType's x scale of an advance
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
  ReadFontMatrix(file);
  for (int i = 0; i < face->num_charmaps; ++i) {
    FT_CharMap map = face->charmaps[i];
    if (map->encoding == FT_ENCODING_UNICODE) face_->unicode = map;
    else if (!face_->own) face_->own = map;
  }
}

PST1_Font::~PST1_Font() = default;

void PST1_Font::ReadFontMatrix(const Atlas::FS_Locator& file) {
  FT_Face face = face_->face;
  // FreeType's matrix, by its indices xx, xy, yx, yy, divided by the y scale.
  double n[4] = {1, 0, 0, 1};
  for (int i = 0; i < 4; ++i) {
    FT_Fixed value = 0;
    if (FT_Get_PS_Font_Value(face, PS_DICT_FONT_MATRIX, FT_UInt(i), &value, sizeof value) > 0) n[i] = value / 65536.0;
  }
  const double scale = 1.0 / face->units_per_EM;
  const std::optional<PST1_Transform> written = WrittenFontMatrix(ClearText(file));
  fontMatrix_ = written ? *written : PST1_Transform{n[0] * scale, n[2] * scale, n[1] * scale, n[3] * scale, 0, 0};
  const PST1_Transform& m = fontMatrix_;
  const double det = m[0] * m[3] - m[1] * m[2];
  if (!std::isfinite(det) || det == 0) throw ParseErrorX();
  // Whether FreeType took the written matrix, or kept its default.
  const double y = std::abs(m[3]);
  const double own[4] = {m[0] / y, m[2] / y, m[1] / y, m[3] / y};
  bool taken = y > 0;
  for (int i = 0; i < 4 && taken; ++i) taken = std::abs(own[i] - n[i]) < 1e-4;
  if (taken) {
    face_->offset[0] = std::floor(m[4] / y + 1e-7);
    face_->offset[1] = std::floor(m[5] / y + 1e-7);
  }
  // toText = M n^-1, M's linear part written as xx, xy, yx, yy.
  const double ndet = n[0] * n[3] - n[1] * n[2];
  const double inv[4] = {n[3] / ndet, -n[1] / ndet, -n[2] / ndet, n[0] / ndet};
  const double lin[4] = {m[0], m[2], m[1], m[3]};
  face_->toText[0] = lin[0] * inv[0] + lin[1] * inv[2];
  face_->toText[1] = lin[0] * inv[1] + lin[1] * inv[3];
  face_->toText[2] = lin[2] * inv[0] + lin[3] * inv[2];
  face_->toText[3] = lin[2] * inv[1] + lin[3] * inv[3];
  face_->advanceScale = n[0];
}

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
  // text = K (point - offset) + (e, f), then the transform: one affine map.
  const Face& f = *face_;
  const PST1_Transform& m = fontMatrix_;
  const double* k = f.toText;
  const double ex = m[4] - (k[0] * f.offset[0] + k[1] * f.offset[1]);
  const double ey = m[5] - (k[2] * f.offset[0] + k[3] * f.offset[1]);
  const Fnt_PointMap map{t[0] * k[0] + t[2] * k[2], t[0] * k[1] + t[2] * k[3], t[1] * k[0] + t[3] * k[2],
                         t[1] * k[1] + t[3] * k[3], t[0] * ex + t[2] * ey + t[4], t[1] * ex + t[3] * ey + t[5]};
  // The glyph's own width, then through the matrix's and the transform's
  // linear parts.
  const double width =
      f.advanceScale != 0 ? (double(face->glyph->metrics.horiAdvance) - f.offset[0]) / f.advanceScale : 0;
  const double ax = m[0] * width, ay = m[1] * width;
  advance = Point(t[0] * ax + t[2] * ay, t[1] * ax + t[3] * ay);
  return DecomposeOutline(face->glyph->outline, map);
}

double PST1_Font::LineHeight() const {
  FT_Face face = face_->face;
  // FreeType's ascender and descender are the FontBBox's, in glyph units.
  return (double(face->ascender) - face->descender) * std::abs(fontMatrix_[3]);
}

}  // namespace Glyphar
