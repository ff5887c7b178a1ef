// Parsing a 20 MB Illustrator file (200 000 paths of four curves) against
// the bare cost of reading it: std::getline and a split on spaces.  The
// parse should stay within four times the bare read.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "animator/vectorart/art_parser.h"
#include "animator/vectorart/tests/side_reset.h"

namespace {

const std::string& artFile() {
  // The static makes both benchmarks share one file, written on first use; the process id in the
  // name keeps parallel runs apart.
  static const std::string path = [] {
    const std::string p =
        (std::filesystem::temp_directory_path() / ("art-bench-" + std::to_string(::getpid()) + ".ai")).string();
    std::ofstream out(p, std::ios::binary);
    // The first line carries the signature by which the parser recognises the file.
    out << "%!PS-Adobe-3.0\n%AI5_FileFormat 4.0\n%%EndComments\n1 1 1 1 0 0 3 10 20 30 Lb\n(Art) Ln\n0.5 g\n";
    char line[128];
    for (int i = 0; i < 200000; ++i) {
      // Integer division is intended: path 1234 starts at x 234, y 1.
      const double x = i % 1000, y = i / 1000;
      std::snprintf(line, sizeof line, "%.3f %.3f m\n", x, y);
      out << line;
      for (int c = 0; c < 4; ++c) {
        std::snprintf(line, sizeof line, "%.3f %.3f %.3f %.3f %.3f %.3f c\n", x + c, y + 0.25, x + c + 0.5,
                      y + 0.75, x + c + 1, y + 1);
        out << line;
      }
      out << "f\n";
    }
    out << "LB\n";
    // The stream closes as the lambda returns, so the data is on disk before a benchmark opens the
    // file or asks its size.
    return p;
  }();
  return path;
}

void ParseIllustrator(benchmark::State& state) {
  const std::string& path = artFile();
  // Format detection prints to cerr on each parse. The old buffer is kept, because it has to be
  // put back after the loop.
  std::streambuf* quiet = std::cerr.rdbuf(nullptr);
  for (auto _ : state) {
    VUZ::Parser parser(path);
    benchmark::DoNotOptimize(parser.parse(VUZ::ParseOptions()));
    // Keeps a parse that stopped early from passing as a fast one.
    if (parser.stats().numPaths() != 200000) state.SkipWithError("not every path was read");
    state.PauseTiming();
    // Emptying the parsed objects is not timed, but the parser itself is destroyed after the clock
    // resumes and so is counted.
    VUZ::testing::emptySide<VUZ::DObject>();
    state.ResumeTiming();
  }
  std::cerr.rdbuf(quiet);
  state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(path));
}
BENCHMARK(ParseIllustrator)->Unit(benchmark::kMillisecond);

void GetlineAndSplit(benchmark::State& state) {
  const std::string& path = artFile();
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> tokens;
    std::size_t count = 0;
    for (std::string line; std::getline(in, line);) {
      tokens.clear();
      // Two spaces in a row give an empty token, and a trailing space gives none: "a  b " splits
      // into "a", "" and "b".
      for (std::size_t at = 0, space; at < line.size(); at = space + 1) {
        space = line.find(' ', at);
        if (space == std::string::npos) space = line.size();
        tokens.push_back(line.substr(at, space - at));
      }
      count += tokens.size();
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(state.iterations() * std::filesystem::file_size(path));
}
BENCHMARK(GetlineAndSplit)->Unit(benchmark::kMillisecond);

}  // namespace
