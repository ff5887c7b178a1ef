/*
 * Finds fonts, lays text out into glyph outlines and serves the font list. A system font is
 * resolved by name through fontconfig and opened with FreeType at construction, while a Type 1
 * font is read from its file. Both GetOutlines methods run through one character walk and supply
 * their own pen handling, so line breaks and cut sequences behave alike. The display resolution is
 * shared state set by Fnt_StartDisplay; it scales system font outlines and the list preview.
 */
#include "animator/text3d/fnt_font.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <set>

#include "animator/text3d/fnt_freetype.h"
#include FT_TRUETYPE_TABLES_H
#include "animator/text3d/pst1_font.h"
#include "base/fw_rect.h"
#include "framework/draw/fonts.h"
#include "framework/draw/image_buffer.h"
#include "framework/draw_context.h"
#include "framework/platform.h"
#include "framework/window_system.h"

namespace Glyphar {

namespace {

constexpr std::uint32_t kCarriageReturn = 13, kLineFeed = 10;

// Read at each GetOutlines call, so starting or stopping the display changes the scale of fonts
// already created.
std::int32_t gResolution = 96;
bool gDisplayStarted = false;

std::string AsString(const TextBytes& text) { return std::string(text.begin(), text.end()); }
TextBytes AsBytes(const char* text) {
  const std::string s = text ? text : "";
  return TextBytes(s.begin(), s.end());
}

// Walks the text's characters as the text rules count them: a sequence the
// end cuts is no character.
// A carriage return gives an empty outline; a line feed an empty outline
// and the next line; every other character its glyph.
template <class NewLine, class Glyph>
void LayOutCharacters(const TextBytes& text, Fnt_TextOutline& outlines, NewLine newLine, Glyph glyph) {
  outlines.clear();
  for (std::size_t i = 0; i < text.size();) {
    const std::uint32_t n = TextCharLength(text, i);
    // A length of 0 would never advance the loop. The second test keeps the code from being read
    // past the end.
    if (n == 0 || i + n > text.size()) break;
    const std::uint32_t code = TextCharCode(text, i);
    i += n;
    if (code == kCarriageReturn || code == kLineFeed) {
      // The empty entry keeps outline numbers equal to character numbers. "A", return, line feed,
      // "B" gives four outlines, and only the line feed moves the pen down.
      outlines.emplace_back();
      if (code == kLineFeed) newLine();
    } else {
      outlines.push_back(glyph(code));
    }
  }
}

// The caller owns the pattern and must destroy it.
FcPattern* TrueTypePattern() {
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
  FcPatternAddBool(p, FC_SCALABLE, FcTrue);
  return p;
}

struct FaceFile {
  std::string path;
  int index = 0;
};

// The installed TrueType fonts whose property (full name or family) is the
// name; of several, the upright regular one first.
bool FindFaceFile(const char* property, const std::string& name, FaceFile& out) {
  FcPattern* p = TrueTypePattern();
  FcPatternAddString(p, property, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, p, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(p);
  bool found = false;
  int bestScore = 0;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    // These defaults stand when the font doesn't state the property, so it counts as an upright
    // regular first face.
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
    FcPatternGetInteger(fonts->fonts[i], FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(fonts->fonts[i], FC_SLANT, 0, &slant);
    // Slant outweighs weight: upright regular scores 2000, upright bold (200 against 80) 1880 and
    // italic regular 1000. On equal scores the first listed font stays.
    const int score = (slant == FC_SLANT_ROMAN ? 2 : 1) * 1000 - std::abs(weight - FC_WEIGHT_REGULAR);
    if (!found || score > bestScore) {
      // The path is copied here because the string belongs to the font set destroyed below.
      out = {reinterpret_cast<const char*>(file), index};
      bestScore = score;
      found = true;
    }
  }
  if (fonts) FcFontSetDestroy(fonts);
  return found;
}

// The name of a listed font in the property: its English entry, else the
// first.
std::string EnglishEntry(FcPattern* font, const char* property, const char* languages) {
  FcChar8* value = nullptr;
  FcChar8* language = nullptr;
  // Names and languages are parallel lists, so entry i of one describes entry i of the other. The
  // prefix test also takes regional forms such as "en-US".
  for (int i = 0; FcPatternGetString(font, property, i, &value) == FcResultMatch; ++i) {
    if (FcPatternGetString(font, languages, i, &language) == FcResultMatch &&
        std::string(reinterpret_cast<const char*>(language)).starts_with("en"))
      return reinterpret_cast<const char*>(value);
  }
  if (FcPatternGetString(font, property, 0, &value) == FcResultMatch) return reinterpret_cast<const char*>(value);
  return {};
}

// The text comparison as a strict order; empty names, which compare as less
// than anything, go first.
bool NameBefore(const TextBytes& a, const TextBytes& b) {
  // Two empty names must compare as equal, or the order would not be strict and the sets and the
  // sort could not rely on it.
  if (a.empty()) return !b.empty();
  return !b.empty() && TextLess(a, b);
}

}  // namespace

struct Fnt_FontPACNTSystem::Face {
  FT_Face face = nullptr;
  ~Face() {
    // Runs even when the font's constructor throws, since the member holding this record is
    // already built; a face rejected as not scalable is released this way.
    if (face) FT_Done_Face(face);
  }
};

Fnt_FontPACNTSystem::Fnt_FontPACNTSystem(const TextBytes& faceName) : face_(std::make_unique<Face>()) {
  const std::string name = AsString(faceName);
  FaceFile file;
  // The full name is tried first, so a family name counts only when no font has it as its full
  // name.
  if (name.empty() || !FcInit() ||
      !(FindFaceFile(FC_FULLNAME, name, file) || FindFaceFile(FC_FAMILY, name, file)))
    throw Exception();
  FT_Library library = FreeTypeLibrary();
  if (!library || FT_New_Face(library, file.path.c_str(), file.index, &face_->face) != 0) {
    // The destructor must find nothing to free after a failed open.
    face_->face = nullptr;
    throw Exception();
  }
  if (!FT_IS_SCALABLE(face_->face)) throw Exception();
}

// Defined here, where Face is complete, as the unique_ptr needs that to delete it.
Fnt_FontPACNTSystem::~Fnt_FontPACNTSystem() = default;

void Fnt_FontPACNTSystem::GetOutlines(const TextBytes& text, std::int32_t size, Fnt_TextOutline& outlines) {
  FT_Face face = face_->face;
  const FT_UInt dpi = FT_UInt(Fnt_DisplayResolution());
  // FreeType takes the size in 64ths of a point, so 12 points are passed as 768; the width of 0
  // means the same as the height.
  if (FT_Set_Char_Size(face, 0, FT_F26Dot6(size) * 64, dpi, dpi) != 0) throw Exception();
  // 12 points at 96 pixels per inch make an em of 16 pixels. With 2048 units per em, one font unit
  // is then 1/128 pixel.
  const double em = double(size) * dpi / 72.0;
  const double unitScale = em / face->units_per_EM;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // Version 0xFFFF marks a font without this table. The Windows descent counts downwards as
  // positive and is added, while the face's descender is normally negative and is subtracted.
  const double lineHeight = (os2 && os2->version != 0xFFFF)
                                ? (double(os2->usWinAscent) + os2->usWinDescent) * unitScale
                                : (double(face->ascender) - face->descender) * unitScale;
  Point pen(0, 0);
  auto newLine = [&] { pen = Point(0, pen.y - lineHeight); };
  // Bytes are an upper bound for characters, so the list doesn't grow during the walk.
  outlines.reserve(text.size());
  LayOutCharacters(text, outlines, newLine, [&](std::uint32_t code) {
    // A character the font lacks gives glyph 0, the font's missing-glyph shape, and raises nothing
    // by itself.
    const FT_UInt glyph = FT_Get_Char_Index(face, code);
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
      throw Exception();
    // The glyph sits at the pen position from before its own advance, so the origin is saved
    // first.
    const Point origin = pen;
    // The linear advance is unhinted and in 65536ths of a pixel, whereas outline points are in
    // 64ths.
    pen.x += face->glyph->linearHoriAdvance / 65536.0;
    return DecomposeOutline(face->glyph->outline, Fnt_PointMap{1 / 64.0, 0, 0, 1 / 64.0, origin.x, origin.y});
  });
}

Fnt_FontPACNTType1::Fnt_FontPACNTType1(const Atlas::FS_Locator& file) : font_(std::make_unique<PST1_Font>(file)) {}

Fnt_FontPACNTType1::~Fnt_FontPACNTType1() = default;

void Fnt_FontPACNTType1::GetOutlines(const TextBytes& text, std::int32_t size, Fnt_TextOutline& outlines) {
  // The size scales both axes; entries 4 and 5 are the pen position, which moves from glyph to
  // glyph.
  PST1_Transform transform{double(size), 0, 0, double(size), 0, 0};
  const double lineHeight = font_->LineHeight() * size;
  // Line breaks as the system fonts take them, not as glyphs of codes 10
  // and 13.
  auto newLine = [&] {
    transform[4] = 0;
    transform[5] -= lineHeight;
  };
  outlines.reserve(text.size());
  LayOutCharacters(text, outlines, newLine, [&](std::uint32_t code) {
    Point advance;
    Fnt_GlyphOutline glyph = font_->Outline(font_->GlyphFor(code), transform, advance);
    // The advance comes back already scaled by the transform, so it is added to the pen as it is.
    transform[4] += advance.x;
    transform[5] += advance.y;
    return glyph;
  });
}

// Errors from the chosen constructor pass through in their own types:
// Fnt_FontPACNTSystem::Exception for a system font, PST1_Font::ParseErrorX for a file.
std::unique_ptr<Fnt_FontPAC> Fnt_Font::Create(const FontChoice& choice) {
  if (choice.IsType1()) return std::make_unique<Fnt_FontPACNTType1>(choice.fontFile);
  return std::make_unique<Fnt_FontPACNTSystem>(choice.faceName);
}

void Fnt_StartDisplay() {
  // Tested before anything is set, so a failed start leaves the resolution and the flag as they
  // were.
  if (!FWHasWindowSystem()) throw Fnt_Font::Exception();
  gResolution = FWGetScreenDPI();
  gDisplayStarted = true;
}

void Fnt_StopDisplay() {
  gDisplayStarted = false;
  gResolution = 96;
}

bool Fnt_DisplayStarted() { return gDisplayStarted; }

std::int32_t Fnt_DisplayResolution() { return gResolution; }

void Fnt_EnumerateSystemFonts(std::vector<TextBytes>& names) {
  // Names equal under the comparison are kept once, even when several families list them.
  std::set<TextBytes, decltype(&NameBefore)> found(&NameBefore);
  if (FcInit()) {
    FcPattern* all = TrueTypePattern();
    FcObjectSet* familyObjects = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, nullptr);
    FcFontSet* families = FcFontList(nullptr, all, familyObjects);
    FcObjectSetDestroy(familyObjects);
    FcPatternDestroy(all);
    // Families are gathered first, then each is queried for its styles. The set keeps a family
    // with many styles from being queried repeatedly.
    std::set<TextBytes, decltype(&NameBefore)> familyNames(&NameBefore);
    for (int i = 0; families && i < families->nfont; ++i) {
      const std::string family = EnglishEntry(families->fonts[i], FC_FAMILY, FC_FAMILYLANG);
      if (!family.empty()) familyNames.insert(AsBytes(family.c_str()));
    }
    if (families) FcFontSetDestroy(families);
    // Each family's styles by their full names.
    for (const TextBytes& family : familyNames) {
      FcPattern* p = TrueTypePattern();
      const std::string familyName = AsString(family);
      FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyName.c_str()));
      FcObjectSet* objects = FcObjectSetBuild(FC_FULLNAME, FC_FULLNAMELANG, nullptr);
      FcFontSet* fonts = FcFontList(nullptr, p, objects);
      FcObjectSetDestroy(objects);
      FcPatternDestroy(p);
      for (int i = 0; fonts && i < fonts->nfont; ++i) {
        const std::string full = EnglishEntry(fonts->fonts[i], FC_FULLNAME, FC_FULLNAMELANG);
        if (!full.empty()) found.insert(AsBytes(full.c_str()));
      }
      if (fonts) FcFontSetDestroy(fonts);
    }
  }
  names.insert(names.end(), found.begin(), found.end());
  // Sorts the whole list, including names the caller had in it; equal names keep their order.
  // Without fontconfig nothing is added, but the sort still runs.
  std::stable_sort(names.begin(), names.end(), NameBefore);
}

bool ProbeType1FontName(const Atlas::FS_Locator& file, std::string& name) {
  name.clear();
  try {
    // Only a parse error means "not a Type 1 font"; other exceptions reach the caller.
    PST1_Font font(file);
    name = font.FullName();
    return true;
  } catch (const PST1_Font::ParseErrorX&) {
    return false;
  }
}

void DrawFontListEntry(FWDrawContext& context, const FWRect& rect, const TextBytes& text, const FontChoice& font) {
  const std::string line = AsString(text);
  // For a rectangle from 20 to 40 the baseline is 20 + 10 + 3 = 33, which puts the letters' middle
  // near the centre line.
  const int baseline = rect.top + (rect.bottom - rect.top) / 2 + 3;
  if (font.IsType1()) {
    // The caller's font is put back after drawing, because the size change acts on the shared
    // context.
    const FWFontSpec previous = context.GetFont();
    context.SetTextSize(10);
    context.MoveTo(rect.left, baseline);
    context.DrawString(line);
    context.SetFont(previous);
    return;
  }
  // The chosen face at 10 points, drawn into an image of the rectangle.
  FWLogFont logFont;
  // At 96 pixels per inch, 10 points give 960 / 72, cut to 13, so the height is -13.
  logFont.height = -(10 * Fnt_DisplayResolution() / 72);
  logFont.face = AsString(font.faceName);
  const std::shared_ptr<FWFont> face = FWFont::For(logFont);
  ImageBuffer image(FWRect(0, 0, rect.Width(), rect.Height()));
  // The image covers the whole rectangle, so it needs the context's background behind the text.
  image.Fill(context.GetBackColor());
  FWRaster raster = image.Raster();
  // The image starts at 0, so the baseline is taken relative to the rectangle's top: 33 - 20 = 13.
  face->Draw(raster, 0, baseline - rect.top, line, context.GetForeColor().WithAlpha(255).Word());
  context.DrawImage(&image, rect);
}

}  // namespace Glyphar
