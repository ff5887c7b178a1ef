#pragma once
// What the renderer's walk-recording test build wrote down
// (renderer/tests/host/deform_dump_stage.cpp): each stream the first time
// it was walked, and the calls made with it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace deform_calls {

using Bytes = std::vector<std::uint8_t>;

struct Call {
  std::int32_t vertex = 0, result = 0;
  std::vector<double> before, after;  // point, then the normal when one was passed
};
struct Walked {
  Bytes stream;
  std::vector<Call> calls;
};

inline std::vector<Walked> ReadCalls(const std::filesystem::path& path) {
  std::vector<Walked> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string what;
    words >> what;
    if (what == "stream") {
      std::size_t size = 0;
      std::string hex;
      words >> size >> hex;
      Walked w;
      for (std::size_t i = 0; i + 1 < hex.size(); i += 2) w.stream.push_back(std::uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
      EXPECT_EQ(w.stream.size(), size);
      out.push_back(std::move(w));
    } else if (what == "call" && !out.empty()) {
      Call c;
      words >> c.vertex >> c.result;
      std::vector<double>* into = &c.before;
      for (std::string word; words >> word;) {
        if (word == "->") into = &c.after;
        else into->push_back(std::strtod(word.c_str(), nullptr));
      }
      out.back().calls.push_back(std::move(c));
    }
  }
  return out;
}

}  // namespace deform_calls
