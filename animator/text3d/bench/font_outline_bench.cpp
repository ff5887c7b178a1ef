// Outlines of a 2000-character text in DejaVu Sans at 100 points through
// the system font against FreeType's bare load and walk of the same glyphs
// into a counting callback: the outlines should take at most twice as long.
#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <string>

#include "animator/text3d/fnt_font.h"

namespace {

using namespace Glyphar;

// The line is 55 characters long, so 37 copies give 2035 characters and the resize cuts them to
// exactly 2000, which both benchmarks use.
TextBytes BenchText() {
  const std::string line = "The quick brown fox jumps over the lazy dog 0123456789 ";
  std::string text;
  while (text.size() < 2000) text += line;
  text.resize(2000);
  return TextBytes(text.begin(), text.end());
}

// The font, the text and the outline list are made before the timed loop, so only GetOutlines is
// measured, and the list is reused from one iteration to the next.
void GetOutlines(benchmark::State& state) {
  Fnt_FontPACNTSystem font(TextBytes{'D', 'e', 'j', 'a', 'V', 'u', ' ', 'S', 'a', 'n', 's'});
  const TextBytes text = BenchText();
  Fnt_TextOutline outlines;
  for (auto _ : state) {
    font.GetOutlines(text, 100, outlines);
    benchmark::DoNotOptimize(outlines.data());
  }
}
BENCHMARK(GetOutlines)->Unit(benchmark::kMillisecond);

// FreeType stops a walk on a nonzero return, so the comma expression counts the call and then
// yields 0. Moves and lines have the same signature and share this function.
int Count(const FT_Vector*, void* user) { return ++*static_cast<int*>(user), 0; }
int CountConic(const FT_Vector*, const FT_Vector*, void* user) { return ++*static_cast<int*>(user), 0; }
int CountCubic(const FT_Vector*, const FT_Vector*, const FT_Vector*, void* user) {
  return ++*static_cast<int*>(user), 0;
}

void BareFreeTypeWalk(benchmark::State& state) {
  FT_Library library;
  FT_Init_FreeType(&library);
  FcPattern* p = FcNameParse(reinterpret_cast<const FcChar8*>("DejaVu Sans:style=Book"));
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, p, &result);
  FcChar8* file = nullptr;
  // The file name belongs to the match pattern, so the face must be opened before that pattern is
  // destroyed.
  FcPatternGetString(match, FC_FILE, 0, &file);
  FT_Face face;
  FT_New_Face(library, reinterpret_cast<const char*>(file), 0, &face);
  FcPatternDestroy(match);
  FcPatternDestroy(p);
  // Sizes are in 64ths of a point and a width of 0 means the same as the height; 100 points at 96
  // dpi are 100 * 96 / 72, about 133 pixels per em.
  FT_Set_Char_Size(face, 0, 100 * 64, 96, 96);
  const TextBytes text = BenchText();
  const FT_Outline_Funcs funcs = {Count, Count, CountConic, CountCubic, 0, 0};
  for (auto _ : state) {
    // The count is handed to DoNotOptimize below so that the compiler can't drop the walk.
    int segments = 0;
    for (std::uint8_t c : text) {
      FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
      FT_Outline_Decompose(&face->glyph->outline, &funcs, &segments);
    }
    benchmark::DoNotOptimize(segments);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
}
BENCHMARK(BareFreeTypeWalk)->Unit(benchmark::kMillisecond);

}  // namespace
