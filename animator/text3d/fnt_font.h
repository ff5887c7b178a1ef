#pragma once
// The text tool's fonts: installed TrueType fonts found through fontconfig
// and Type 1 font files, both outlined by FreeType into the glyph outline
// records, placed along a pen glyph by glyph; the font list, the preview of
// a text in its font and the probe of a Type 1 file's name.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animator/text3d/glyph_outline.h"
#include "animator/text3d/text_tool_settings.h"
#include "base/files/fs_locator.h"

class FWDrawContext;
struct FWRect;

namespace Glyphar {

class Fnt_FontPAC {
 public:
  virtual ~Fnt_FontPAC() = default;
  // One outline per character of the text (line breaks included), in
  // pixels at the size in points, y up; the list is cleared first.
  virtual void GetOutlines(const TextBytes& text, std::int32_t size, Fnt_TextOutline& outlines) = 0;
};

class PST1_Font;

// An installed TrueType font by its full name (or family name).
class Fnt_FontPACNTSystem : public Fnt_FontPAC {
 public:
  class Exception {};
  // Raises Exception when no installed TrueType font has the name.
  explicit Fnt_FontPACNTSystem(const TextBytes& faceName);
  ~Fnt_FontPACNTSystem() override;
  void GetOutlines(const TextBytes& text, std::int32_t size, Fnt_TextOutline& outlines) override;

 private:
  struct Face;
  std::unique_ptr<Face> face_;
};

// A Type 1 font file, read at construction (raises PST1_Font::ParseErrorX).
class Fnt_FontPACNTType1 : public Fnt_FontPAC {
 public:
  explicit Fnt_FontPACNTType1(const Atlas::FS_Locator& file);
  ~Fnt_FontPACNTType1() override;
  void GetOutlines(const TextBytes& text, std::int32_t size, Fnt_TextOutline& outlines) override;

 private:
  std::unique_ptr<PST1_Font> font_;
};

// The front end: the font of a choice, a Type 1 file when one is set.
class Fnt_Font {
 public:
  class Exception {};
  static std::unique_ptr<Fnt_FontPAC> Create(const FontChoice& choice);
};

// The display whose vertical resolution sizes the system fonts: started by
// the tool's set-up, stopped by its teardown.  Start raises
// Fnt_Font::Exception when there is no display.
void Fnt_StartDisplay();
void Fnt_StopDisplay();
bool Fnt_DisplayStarted();
// Pixels per inch of the display (96 before it is started).
std::int32_t Fnt_DisplayResolution();

// The full names of the installed TrueType fonts, each once, appended to the
// list, which is then sorted by the text comparison.
void Fnt_EnumerateSystemFonts(std::vector<TextBytes>& names);

// The font's full name when the file reads as a Type 1 font; else false and
// the name empty.
bool ProbeType1FontName(const Atlas::FS_Locator& file, std::string& name);

// The text in the entry's face at 10 points (the interface font for a Type 1
// entry), on the rectangle's middle line.
void DrawFontListEntry(FWDrawContext& context, const FWRect& rect, const TextBytes& text, const FontChoice& font);

}  // namespace Glyphar
