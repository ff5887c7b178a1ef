// The farm wire's fuzz driver on its seeds (tests/data/fuzz/wire) and on a
// fixed number of their mutations, as a short fuzz run inside the suite:
// seeds are taken, and nothing breaks the driver's rules or draws a
// sanitizer report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "farm_wire_fuzz_driver.h"

namespace {

using FarmWireFuzz::Outcome;
using Bytes = std::vector<std::uint8_t>;

std::vector<std::pair<std::string, Bytes>> Seeds() {
  std::vector<std::pair<std::string, Bytes>> seeds;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(TEST_DATA_DIR) / "fuzz" / "wire")) {
    std::ifstream in(e.path(), std::ios::binary);
    seeds.emplace_back(e.path().filename().string(), Bytes(std::istreambuf_iterator<char>(in), {}));
  }
  std::sort(seeds.begin(), seeds.end());
  return seeds;
}

TEST(FarmWireFuzzSeeds, SeedsAreTakenAndFindingsBreakNothing) {
  FarmWireFuzz::Initialize(::testing::TempDir() + "/farm-wire-seeds");
  int good = 0;
  for (const auto& [name, bytes] : Seeds()) {
    SCOPED_TRACE(name);
    const Outcome outcome = FarmWireFuzz::Run(bytes.data(), bytes.size());
    ASSERT_NE(outcome, Outcome::kBroken);
    if (name.rfind("bad_", 0) != 0) {
      EXPECT_EQ(outcome, Outcome::kAccepted);
      ++good;
    }
  }
  EXPECT_GT(good, 10);
}

// Byte flips, cuts, repeats and lengths set to their edges, from a fixed
// seed: the same 2,000 inputs every run.
TEST(FarmWireFuzzSeeds, AFixedRunOfMutationsBreaksNothing) {
  FarmWireFuzz::Initialize(::testing::TempDir() + "/farm-wire-seeds");
  const auto seeds = Seeds();
  ASSERT_FALSE(seeds.empty());
  std::mt19937 random(104);
  for (int run = 0; run < 2000; ++run) {
    Bytes input = seeds[random() % seeds.size()].second;
    const int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits && !input.empty(); ++e) {
      const std::size_t at = random() % input.size();
      switch (random() % 6) {
        case 0: input[at] ^= std::uint8_t(1u << (random() % 8)); break;
        case 1: input[at] = std::uint8_t(random()); break;
        case 2: input.resize(at + 1); break;
        case 3:
          input.insert(input.begin() + std::ptrdiff_t(at), input.begin(), input.begin() + std::ptrdiff_t(at));
          break;
        case 4: {
          // A 32-bit field (a length or count) at its edges.
          static const std::uint32_t edges[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 8388608, 8454144, 8454145};
          const std::uint32_t v = edges[random() % std::size(edges)];
          for (int b = 0; b < 4 && at + std::size_t(b) < input.size(); ++b)
            input[at + std::size_t(b)] = std::uint8_t(v >> (24 - 8 * b));
          break;
        }
        default: input.erase(input.begin() + std::ptrdiff_t(at)); break;
      }
    }
    SCOPED_TRACE(run);
    ASSERT_NE(FarmWireFuzz::Run(input.data(), input.size()), Outcome::kBroken);
  }
}

}  // namespace
