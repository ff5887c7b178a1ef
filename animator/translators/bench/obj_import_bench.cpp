// Importing an OBJ file of one million triangles into a translator, against
// the anchor of reading the same bytes through the base library's token
// reader alone.  Goal: the import keeps at least a third of the anchor's
// bytes per second.
#include <benchmark/benchmark.h>

#include <string>

#include "animator/translators/bab_exceptions.h"
#include "animator/translators/import_options.h"
#include "animator/translators/obj/fm_obj_importer.h"
#include "animator/translators/tw_translator.h"
#include "base/files/strm_memory_stream.h"
#include "base/fw_string.h"
#include "base/token_file.h"

namespace {

// A grid of 708 x 708 points, two triangles per cell with texture
// coordinates and normals: 1,000,000 faces and a little more.
const std::string& MillionFaces() {
  static const std::string text = [] {
    constexpr int n = 708;
    std::string s = "# grid\no grid\ng cells\nvn 0 0 1\n";
    s.reserve(64u << 20);
    char line[256];
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        std::snprintf(line, sizeof line, "v %.4f %.4f 0.0\nvt %.4f %.4f\n", x * 0.01, y * 0.01, x / double(n),
                      y / double(n));
        s += line;
      }
    for (int y = 0; y + 1 < n; ++y)
      for (int x = 0; x + 1 < n; ++x) {
        const int a = y * n + x + 1, b = a + 1, c = a + n, d = c + 1;
        std::snprintf(line, sizeof line, "f %d/%d/1 %d/%d/1 %d/%d/1\nf %d/%d/1 %d/%d/1 %d/%d/1\n", a, a, b, b, d, d, a,
                      a, d, d, c, c);
        s += line;
      }
    return s;
  }();
  return text;
}

void ObjImportIntoTranslator(benchmark::State& state) {
  std::string bytes = MillionFaces();
  for (auto _ : state) {
    Atlas::Strm_MemoryStream stream(bytes.data(), std::uint32_t(bytes.size()));
    TW_Translator translator;
    ImportOptions options;
    try {
      BabelLib::Fm_OBJImporter().Import(translator, stream, options);
    } catch (const BabelLib::Bab_FormatErrorX& e) {
      state.SkipWithError(e.Text());
      break;
    }
    benchmark::DoNotOptimize(translator.GetGroupCount());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(ObjImportIntoTranslator)->Unit(benchmark::kMillisecond);

// The anchor: the same bytes as words of the token reader, nothing kept.
void TokenFileWordsAlone(benchmark::State& state) {
  std::string bytes = MillionFaces();
  for (auto _ : state) {
    Atlas::Strm_MemoryStream stream(bytes.data(), std::uint32_t(bytes.size()));
    TokenFile tokens(stream);
    FWStr<255> word;
    std::size_t words = 0;
    while (tokens.ReadWord(word)) ++words;
    benchmark::DoNotOptimize(words);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(TokenFileWordsAlone)->Unit(benchmark::kMillisecond);

}  // namespace
