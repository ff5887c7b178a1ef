/*
 * Finds, opens, measures and draws fonts through Fontconfig and FreeType. A font spec becomes a
 * logical font, for which FWFont::For hands out a cached font object; that object looks up a file
 * for the face and opens it at the wanted pixel size. Text is decoded into characters first, and
 * each is then taken from the primary face or from a fallback that has it, with advances and
 * rendered glyphs kept for reuse. Sizes inside are device pixels, and the functions at the end
 * convert to interface units. The caches are shared statics without locks, so calls must not
 * overlap on several threads.
 */
#include "framework/draw/fonts.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "base/font_metrics.h"
#include "base/fw_rect.h"
#include "base/platform_text.h"

namespace {

// Windows-1252 characters of the bytes 0x80-0x9F (0 where the set has none).
constexpr char16_t kWestern80[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                     0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Started on first use and kept for the rest of the run. A failure is remembered as null, and
// every SizedFace made after it is invalid.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return library;
}

// Families tried in order for a face name; the Liberation fonts have the
// metrics of the faces the interface was laid out with.
std::vector<std::string> FamiliesFor(const std::string& face) {
  // The order is that of preference. A generic family comes last, so that Fontconfig has something
  // to fall back on.
  if (face == "Arial" || face == "System") return {"Liberation Sans", "Arial", "sans-serif"};
  if (face == "Times New Roman") return {"Liberation Serif", "Times New Roman", "serif"};
  if (face.empty()) return {"sans-serif"};
  return {face, "sans-serif"};
}

// An empty path means that no file was found. The two flags ask for a style the file itself lacks,
// which SizedFace then makes from the outline.
struct FaceFile {
  std::string path;
  int index = 0;
  bool embolden = false;
  bool oblique = false;
};

// Fontconfig is started once and shut down at exit, so that its caches are
// given back.
bool StartFontconfig() {
  static const bool started = [] {
    if (!FcInit()) return false;
    std::atexit(FcFini);
    return true;
  }();
  return started;
}

// Takes over the pattern and destroys it; the caller has to destroy the result. The two
// substitutions have to run before FcFontMatch, which expects a completed pattern.
FcPattern* MatchPattern(FcPattern* pattern) {
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  return match;
}

// The path is copied because the string belongs to the pattern. If there is no index, out keeps
// the one it had.
bool FileOf(FcPattern* match, FaceFile& out) {
  FcChar8* file = nullptr;
  if (!match || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) return false;
  out.path = reinterpret_cast<const char*>(file);
  FcPatternGetInteger(match, FC_INDEX, 0, &out.index);
  return true;
}

// Looks for the face as a full name first, then by family and style. The answer is cached without
// the height, since one file serves all sizes.
FaceFile FindFace(const FWLogFont& lf) {
  static std::map<std::tuple<std::string, bool, bool>, FaceFile> cache;
  const bool bold = lf.weight >= 600;
  auto key = std::make_tuple(lf.face, bold, lf.italic);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  FaceFile found;
  // A face name may be a font's full name ("DejaVu Sans Bold"), as the
  // system's font creation takes it; the style is then the font's own, so a
  // bold or italic request goes by family.
  if (!lf.face.empty() && !bold && !lf.italic && StartFontconfig()) {
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FULLNAME, reinterpret_cast<const FcChar8*>(lf.face.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
    // Lists exact matches only. FcFontMatch would always offer some near font, and a failed name
    // could not be told from a found one.
    FcFontSet* fonts = FcFontList(nullptr, p, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(p);
    const bool named = fonts && fonts->nfont > 0 && FileOf(fonts->fonts[0], found);
    if (fonts) FcFontSetDestroy(fonts);
    if (named) {
      cache[key] = found;
      return found;
    }
  }
  // FcFontMatch returns the closest font, which may lack the wanted style, so what it found is
  // compared with what was asked.
  if (StartFontconfig()) {
    FcPattern* p = FcPatternCreate();
    for (const std::string& family : FamiliesFor(lf.face))
      FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(p, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(p, FC_SLANT, lf.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    FcPattern* match = MatchPattern(p);
    if (FileOf(match, found)) {
      int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
      FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
      FcPatternGetInteger(match, FC_SLANT, 0, &slant);
      // If bold was asked and only a regular weight found, the strokes are thickened later. A font
      // that is at least demibold is left alone, or it would be bold twice.
      found.embolden = bold && weight < FC_WEIGHT_DEMIBOLD;
      found.oblique = lf.italic && slant == FC_SLANT_ROMAN;
    }
    if (match) FcPatternDestroy(match);
  }
  // A failure is stored too, as an empty path, so the search isn't repeated for each font.
  cache[key] = found;
  return found;
}

// A face that has a character the primary face lacks; empty path for none.
FaceFile FindFallback(char32_t c) {
  static std::unordered_map<char32_t, FaceFile> cache;
  if (auto it = cache.find(c); it != cache.end()) return it->second;
  FaceFile found;
  if (StartFontconfig()) {
    FcPattern* p = FcPatternCreate();
    FcCharSet* set = FcCharSetCreate();
    FcCharSetAddChar(set, FcChar32(c));
    FcPatternAddCharSet(p, FC_CHARSET, set);
    // The pattern holds its own reference to the set, so this one can be given up.
    FcCharSetDestroy(set);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    FcPattern* match = MatchPattern(p);
    FcCharSet* has = nullptr;
    // The best match needn't contain the character, so its character set is checked before it is
    // accepted.
    if (match && FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, c))
      FileOf(match, found);
    if (match) FcPatternDestroy(match);
  }
  cache[c] = found;
  return found;
}

// Left and top are the bitmap's distance from the pen and its height above the baseline. Coverage
// is one byte a pixel, row after row without padding; it stays empty for a space.
struct Glyph {
  int left = 0, top = 0, width = 0, rows = 0, advance = 0;
  std::vector<std::uint8_t> coverage;
};

// One FreeType face at the size of a logical font.
class SizedFace {
 public:
  // If the library or the file can't be opened, face_ stays null and the metrics keep their
  // defaults; the other methods allow for that.
  SizedFace(const FaceFile& file, const FWLogFont& lf) : file_(file) {
    if (!Library() || file.path.empty() || FT_New_Face(Library(), file.path.c_str(), file.index, &face_) != 0) {
      face_ = nullptr;
      return;
    }
    // A face that isn't scalable has 0 units to the em, and 2048 avoids a division by zero.
    const double upem = face_->units_per_EM ? face_->units_per_EM : 2048;
    double ascender = face_->ascender, descender = -face_->descender;
    // The Windows metrics replace the face's own where the font has them, because a positive
    // height is measured against their sum.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2)); os2 && os2->usWinAscent) {
      ascender = os2->usWinAscent;
      descender = os2->usWinDescent;
    }
    // With ascender 1854, descender 434 and 2048 units to the em, a height of 24 gives 24 * 2048 /
    // 2288 = 21.48 pixels to the em. Ascent is then 19 and descent 5, together the 24 asked for.
    const double cell = ascender + descender > 0 ? ascender + descender : upem;
    // A positive height is the cell, a negative one the em.
    const double ppem = lf.height >= 0 ? lf.height * upem / cell : -lf.height;
    // FreeType takes 64ths of a point; at 72 dots an inch a point is a pixel.
    FT_Set_Char_Size(face_, 0, FT_F26Dot6(std::lround(ppem * 64)), 72, 72);
    const double k = ppem / upem;
    ascent_ = int(std::lround(ascender * k));
    descent_ = int(std::lround(descender * k));
    const double lineHeight = face_->height;
    leading_ = std::max(0, int(std::lround((lineHeight - ascender - descender) * k)));
    // FreeType gives the position as negative below the baseline, so the sign is turned. Both
    // values are at least 1, so that an underline shows at small sizes too.
    underlinePosition_ = std::max(1, int(std::lround(-face_->underline_position * k)));
    underlineThickness_ = std::max(1, int(std::lround(face_->underline_thickness * k)));
    ppem_ = ppem;
  }
  ~SizedFace() {
    if (face_) FT_Done_Face(face_);
  }
  // A copy would release the same face a second time.
  SizedFace(const SizedFace&) = delete;
  SizedFace& operator=(const SizedFace&) = delete;

  bool IsValid() const { return face_ != nullptr; }
  // Index 0 is the font's sign for a missing character.
  bool Has(char32_t c) const { return face_ && FT_Get_Char_Index(face_, c) != 0; }
  std::string Family() const { return face_ && face_->family_name ? face_->family_name : ""; }
  double Ppem() const { return ppem_; }

  // The pen advance of a character, from its outline alone: measuring
  // renders nothing.
  int Advance(char32_t c) const {
    FT_GlyphSlot slot = Load(c);
    // Advances are in 64ths of a pixel and rounded here: 700 gives 732 >> 6 = 11. Render rounds
    // the same way, so measured and drawn widths agree.
    return slot ? int((slot->advance.x + 32) >> 6) : 0;
  }

  Glyph Render(char32_t c) const {
    Glyph g;
    FT_GlyphSlot slot = Load(c);
    if (!slot) return g;
    g.advance = int((slot->advance.x + 32) >> 6);
    // A glyph that can't be rendered keeps its advance and has no coverage, so the text after it
    // stays in place.
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
    const FT_Bitmap& b = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = int(b.width);
    g.rows = int(b.rows);
    g.coverage.resize(std::size_t(g.width) * std::size_t(g.rows));
    // Copied row by row, because the bitmap's pitch can be larger than its width.
    for (int y = 0; y < g.rows; ++y)
      for (int x = 0; x < g.width; ++x)
        g.coverage[std::size_t(y) * std::size_t(g.width) + std::size_t(x)] = b.buffer[y * b.pitch + x];
    return g;
  }

  int ascent_ = 0, descent_ = 0, leading_ = 0, underlinePosition_ = 1, underlineThickness_ = 1;

 private:
  // The character's outline in the face's slot, made bold or oblique as the
  // face must be; null when the face has no such glyph.
  FT_GlyphSlot Load(char32_t c) const {
    // The slot belongs to the face and is overwritten by the next load, so callers use it at once.
    if (!face_ || FT_Load_Char(face_, c, FT_LOAD_DEFAULT) != 0) return nullptr;
    FT_GlyphSlot slot = face_->glyph;
    // Thickening widens the advance as well. Both Advance and Render come through here, so they
    // see the same change.
    if (file_.embolden) FT_GlyphSlot_Embolden(slot);
    if (file_.oblique) FT_GlyphSlot_Oblique(slot);
    return slot;
  }

  FaceFile file_;
  FT_Face face_ = nullptr;
  double ppem_ = 0;
};

// A primary face for the logical font, fallback faces opened when a character needs them, and two
// caches by character. Measuring fills only the advances; drawing keeps whole glyphs.
class FreeTypeFont : public FWFont {
 public:
  explicit FreeTypeFont(const FWLogFont& lf) : lf_(lf), primary_(FindFace(lf), lf) {}

  int Ascent() const override { return primary_.ascent_; }
  int Descent() const override { return primary_.descent_; }
  int Leading() const override { return primary_.leading_; }
  std::string FamilyName() const override { return primary_.Family(); }

  int Measure(std::string_view text) override {
    int width = 0;
    for (char32_t c : FWTextCharacters(text)) width += AdvanceOf(c);
    return width;
  }

  // Blends the text with the pen starting at x and returns its width in pixels, the same sum of
  // advances as Measure.
  int Draw(FWRaster& raster, int x, int baseline, std::string_view text, std::uint32_t color) override {
    int pen = x;
    const FWPixelRect& clip = raster.Clip();
    for (char32_t c : FWTextCharacters(text)) {
      const Glyph& g = GlyphOf(c);
      // Only the part of the glyph inside the clip: a large glyph is mostly outside.
      const int left = pen + g.left, top = baseline - g.top;
      // In the glyph's own columns: a glyph 40 wide at 90 with the clip ending at 100 is drawn
      // from 0 to 10. Outside the clip the range is empty and the loop doesn't run.
      const int fromX = std::max(0, clip.left - left), toX = std::min(g.width, clip.right - left);
      const int fromY = std::max(0, clip.top - top), toY = std::min(g.rows, clip.bottom - top);
      for (int gy = fromY; gy < toY; ++gy)
        for (int gx = fromX; gx < toX; ++gx)
          raster.Blend(left + gx, top + gy, color, g.coverage[std::size_t(gy) * std::size_t(g.width) + std::size_t(gx)]);
      pen += g.advance;
    }
    // One bar over the whole width, spaces included, drawn after the glyphs. Text without any
    // advance gets none.
    if (lf_.underline && pen > x)
      raster.FillRect({x, baseline + primary_.underlinePosition_, pen,
                       baseline + primary_.underlinePosition_ + primary_.underlineThickness_},
                      color | 0xFF000000);
    return pen - x;
  }

 private:
  // Rendered glyphs are kept up to this many bytes a font, their advances up
  // to this many characters; a full cache starts again.
  static constexpr std::size_t kGlyphCacheBytes = 2u << 20;
  static constexpr std::size_t kAdvanceCacheEntries = 8192;
  // Added for each glyph, so that those without coverage count too and can't fill the map without
  // end.
  static constexpr std::size_t kEntryOverhead = 64;

  // The face that draws a character: the primary one, else a fallback that
  // has it.
  const SizedFace& FaceFor(char32_t c) {
    // Spaces and control characters never start a search for another font.
    if (primary_.Has(c) || c <= 0x20) return primary_;
    const FaceFile file = FindFallback(c);
    if (file.path.empty()) return primary_;
    // A file can hold several faces, so the index is part of the key. Characters found in the same
    // face share one SizedFace.
    auto& slot = fallbacks_[file.path + "#" + std::to_string(file.index)];
    if (!slot) slot = std::make_unique<SizedFace>(file, lf_);
    // If the fallback can't be opened or lacks the character after all, the primary face draws its
    // own missing-character glyph.
    return slot->Has(c) ? *slot : primary_;
  }

  int AdvanceOf(char32_t c) {
    if (auto it = advances_.find(c); it != advances_.end()) return it->second;
    // A glyph already rendered knows its advance, so the outline isn't loaded again.
    if (auto it = glyphs_.find(c); it != glyphs_.end()) return it->second.advance;
    if (advances_.size() >= kAdvanceCacheEntries) advances_.clear();
    return advances_.emplace(c, FaceFor(c).Advance(c)).first->second;
  }

  // Valid until the next call.
  const Glyph& GlyphOf(char32_t c) {
    if (auto it = glyphs_.find(c); it != glyphs_.end()) return it->second;
    Glyph g = FaceFor(c).Render(c);
    const std::size_t bytes = g.coverage.size() + kEntryOverhead;
    // Emptied before the new glyph goes in, so the reference returned below stays good until the
    // next call. A single glyph larger than the limit is still kept, alone.
    if (glyphBytes_ + bytes > kGlyphCacheBytes) {
      glyphs_.clear();
      glyphBytes_ = 0;
    }
    glyphBytes_ += bytes;
    return glyphs_.emplace(c, std::move(g)).first->second;
  }

  FWLogFont lf_;
  SizedFace primary_;
  std::map<std::string, std::unique_ptr<SizedFace>> fallbacks_;
  std::unordered_map<char32_t, Glyph> glyphs_;
  std::size_t glyphBytes_ = 0;
  std::unordered_map<char32_t, int> advances_;
};

}  // namespace

// Text may mix multi-byte characters with single bytes of Windows-1252; a byte that FWCharLength
// doesn't take for the start of a longer character is read as the latter.
std::u32string FWTextCharacters(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data() + i);
    const std::uint32_t n = FWCharLength(text.data() + i, std::uint32_t(text.size() - i));
    char32_t c;
    if (n <= 1) {
      // Only 0x80 to 0x9F need the table: 0x80 gives 0x20AC, while 0x81 has no entry and stays
      // 0x81. From 0xA0 on, the byte is the character's number.
      c = p[0] < 0x80 || p[0] >= 0xA0 ? p[0] : (kWestern80[p[0] - 0x80] ? kWestern80[p[0] - 0x80] : p[0]);
      i += 1;
    } else {
      // Joins the low bits of each byte: 0xC3 0xA9 gives 3 << 6 | 0x29 = 0xE9.
      c = n == 2 ? ((p[0] & 0x1F) << 6) | (p[1] & 0x3F)
          : n == 3 ? ((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F)
                   : ((p[0] & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
      i += n;
    }
    // The dagger comes out as 0xDC, whether it was written as the single byte 0x86 or as three
    // bytes.
    out.push_back(c == 0x2020 ? char32_t(0xDC) : c);
  }
  return out;
}

// The sign is kept, because it tells a cell height from an em height.
std::int32_t FWClampFontHeight(std::int32_t height) {
  if (height == 0) return 1;
  return std::clamp(height, -kFWMaxFontPixels, kFWMaxFontPixels);
}

std::shared_ptr<FWFont> FWFont::For(const FWLogFont& logFont) {
  // Fonts nobody holds any more leave a full cache.
  constexpr std::size_t kCachedFonts = 32;
  static std::map<std::tuple<std::int32_t, std::int32_t, bool, bool, std::string>, std::shared_ptr<FWFont>> cache;
  FWLogFont lf = logFont;
  // Clamped before the key is made, so that all heights past the limit share one font.
  lf.height = FWClampFontHeight(lf.height);
  // Holds each field the font object reads. The charset isn't among them, so it makes no
  // difference here.
  auto key = std::make_tuple(lf.height, lf.weight, lf.italic, lf.underline, lf.face);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  // A count of 1 means that only the cache holds the font. If all are in use, none is dropped and
  // the cache grows past its limit.
  if (cache.size() >= kCachedFonts)
    std::erase_if(cache, [](const auto& entry) { return entry.second.use_count() == 1; });
  auto font = std::make_shared<FreeTypeFont>(lf);
  cache.emplace(key, font);
  return font;
}

std::uint8_t FWGetSystemFontCharset(std::string* face) {
  if (face) *face = "System";
  return 0;
}

FWLogFont FWMakeLogFont(const FWFontSpec& spec) { return FWMakeLogFont(spec, GetScreenScale()); }

FWLogFont FWMakeLogFont(const FWFontSpec& spec, float scale) {
  FWLogFont lf;
  // A positive height, so it is the cell's: size 9 gives 12 at scale 1 and 18 at scale 1.5.
  lf.height = std::int32_t(scale * float(spec.size + 3));
  lf.weight = spec.style & kFWBoldStyle ? 700 : 400;
  lf.italic = spec.style & kFWItalicStyle;
  lf.underline = spec.style & kFWUnderlineStyle;
  switch (spec.family) {
    case 0: lf.face = "System"; break;
    case 1: lf.face = "Arial"; break;
    case 2: lf.face = "Times New Roman"; break;
    case -1: lf.charset = FWGetSystemFontCharset(); lf.face = "Arial"; break;
    // Other family numbers leave the face as FWLogFont starts out.
    default: break;
  }
  return lf;
}

// Measures at the screen's scale and converts back, cutting fractions: an ascent of 19 pixels at
// scale 2 is reported as 9.
void FWGetFontMetrics(const FWFontSpec& spec, std::int32_t& ascent, std::int32_t& descent, std::int32_t& leading) {
  const float scale = GetScreenScale();
  const auto font = FWFont::For(FWMakeLogFont(spec, scale));
  ascent = std::int32_t(float(font->Ascent()) / scale);
  descent = std::int32_t(float(font->Descent()) / scale);
  leading = std::int32_t(float(font->Leading()) / scale);
}

std::int32_t FWPixelsToTextUnits(std::int32_t pixels, float scale) {
  // Rounded up, so that the units always cover the pixels: 10 pixels at scale 1.5 are 7 units, not
  // 6.
  return std::int32_t(std::ceil(float(pixels) / scale));
}

// The count is in bytes. Null text or a count of 0 or less has no width.
std::int32_t FWGetTextWidth(const FWFontSpec& spec, const char* text, std::int32_t count) {
  if (count <= 0 || !text) return 0;
  const float scale = GetScreenScale();
  const auto font = FWFont::For(FWMakeLogFont(spec, scale));
  return FWPixelsToTextUnits(font->Measure(std::string_view(text, std::size_t(count))), scale);
}

// Connects the metrics in the base code to the fonts here. The function captures nothing, so it
// can stay installed for the whole run, and it answers true for every family.
void FWInstallFontMetricsProvider() {
  SetFontMetricsProvider([](std::int16_t family, std::int16_t size, std::int16_t style, FWFontMetrics& m) {
    FWGetFontMetrics(FWFontSpec{family, size, style}, m.ascent, m.descent, m.leading);
    return true;
  });
}
