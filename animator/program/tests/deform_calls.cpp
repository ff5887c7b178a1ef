/*
 * Parses a text record line by line into streams, each holding the calls listed after it; a file
 * that cannot be opened gives an empty list.
 */
#include "deform_calls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace deform_calls {

std::vector<Walked> ReadCalls(const std::filesystem::path& path) {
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
      // Two digits make a byte, so "0a1f" gives 10 and 31; an odd last digit is dropped.
      for (std::size_t i = 0; i + 1 < hex.size(); i += 2) w.stream.push_back(std::uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
      EXPECT_EQ(w.stream.size(), size);
      out.push_back(std::move(w));
    } else if (what == "call" && !out.empty()) {
      Call c;
      words >> c.vertex >> c.result;
      // Numbers go to before until "->" turns them to after: "call 4 0 1 2 -> 1 5" gives {1, 2}
      // and {1, 5}.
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
