#pragma once
// Fonts: how a framework font record becomes a concrete font (a logical
// font, then a face found through fontconfig and rendered by FreeType), and
// the measuring functions layout code uses.  Drawing and measuring share one
// glyph layout, so a text is measured exactly as it is drawn.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "framework/draw/font_spec.h"
#include "framework/draw/raster.h"

// The font asked for: a positive height is the cell height (ascent plus
// descent) in pixels, a negative one the em height.
struct FWLogFont {
  std::int32_t height = 0;
  std::int32_t weight = 400;
  bool italic = false;
  bool underline = false;
  std::uint8_t charset = 0;
  std::string face;
  bool operator==(const FWLogFont&) const = default;
};

// Height trunc(scale x (size + 3)); weight 700 for bold; "System", "Arial" or
// "Times New Roman" by family; the interface font (-1) is "Arial"; any other
// family leaves the face empty (the default face).
FWLogFont FWMakeLogFont(const FWFontSpec& spec);
FWLogFont FWMakeLogFont(const FWFontSpec& spec, float scale);

// The character set of the system font, and its face name.  Text is UTF-8
// here and faces for other scripts are found per character, so this is the
// Western set (0) that selects no special interface face.
std::uint8_t FWGetSystemFontCharset(std::string* face = nullptr);

// Ascent, descent and external leading in interface units (pixels divided by
// the interface scale, truncated).
void FWGetFontMetrics(const FWFontSpec& spec, std::int32_t& ascent, std::int32_t& descent, std::int32_t& leading);
// Width of the first `count` bytes of a text in interface units:
// ceil(pixels / scale); 0 for a count of 0.
std::int32_t FWGetTextWidth(const FWFontSpec& spec, const char* text, std::int32_t count);
// Pixels to interface units as FWGetTextWidth rounds them.
std::int32_t FWPixelsToTextUnits(std::int32_t pixels, float scale);

// Installs FWGetFontMetrics as the base library's font-metrics provider.
void FWInstallFontMetricsProvider();

// Fonts are made at 1 to 1000 pixels: a logical font's height (cell or em)
// is held within that range, 0 being 1.  Larger sizes mean nothing to the
// interface, and would take seconds and gigabytes to draw.
inline constexpr std::int32_t kFWMaxFontPixels = 1000;
std::int32_t FWClampFontHeight(std::int32_t height);

// A concrete font at one pixel size.
class FWFont {
 public:
  // Shared per logical font, its height clamped; never null (a font without
  // a face measures 0 and draws nothing).
  static std::shared_ptr<FWFont> For(const FWLogFont& logFont);
  virtual ~FWFont() = default;

  virtual int Ascent() const = 0;
  virtual int Descent() const = 0;
  virtual int Leading() const = 0;
  // Pixel width of a text: the sum of its glyphs' advances.
  virtual int Measure(std::string_view text) = 0;
  // Draws with the baseline's left end at (x, baseline); returns the width,
  // which is what Measure gives.
  virtual int Draw(FWRaster& raster, int x, int baseline, std::string_view text, std::uint32_t color) = 0;
  // The family name of the face found (empty without one).
  virtual std::string FamilyName() const = 0;
};

// The characters of a text as drawn: UTF-8, with any byte that starts no
// valid sequence read as a Western (Windows-1252) character, and the dagger
// (0x86 in that set) shown as U+00DC, as the interface always showed it.
std::u32string FWTextCharacters(std::string_view text);
