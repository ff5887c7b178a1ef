// Whole files against their golden dumps and issue lists, and the same
// files cut short or with bytes flipped: never a crash or an exception out
// of the parse, and never more issues than lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

#include "animator/vectorart/art_parser.h"
#include "animator/vectorart/tests/art_dump.h"
#include "animator/vectorart/tests/art_reading_support.h"
#include "animator/vectorart/tests/pdf_fixture.h"
#include "animator/vectorart/tests/side_reset.h"

namespace VUZ {
namespace {

// Binary mode keeps carriage returns and other raw bytes as they are. A file that cannot be opened
// gives an empty string, which is why callers check for emptiness before they rely on the content.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Holds its own copies, because the parser is gone and the tree emptied by the time a caller looks
// at them.
struct Parsed {
  std::string dump;
  IssueList issues;
};

// The order matters: the side is emptied so that the parse starts fresh, the dump is taken while
// the document still exists, and only then are the sides emptied again.
Parsed parseQuietly(const std::string& path) {
  testing::emptySide<DObject>();
  ::testing::internal::CaptureStderr();
  // Constructed inside the capture because detection, which runs in the constructor, already
  // writes to stderr.
  Parser parser(path);
  const Id<DObject> document = parser.parse(ParseOptions());
  ::testing::internal::GetCapturedStderr();
  Parsed parsed{testing::dump(document.get(), parser.stats()), parser.issues()};
  testing::emptySides();
  return parsed;
}

TEST(VectorArtGolden, TwoLayerDrawingAsIllustratorAndEps) {
  const std::string golden = slurp(TEST_DATA_DIR "/two_layers.dump");
  ASSERT_FALSE(golden.empty());
  const Parsed ai = parseQuietly(TEST_DATA_DIR "/two_layers.ai");
  EXPECT_EQ(ai.dump, golden);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(ai.issues.empty()) << ai.issues.front();
  // The EPS holds the same art nine lines further down.
  const Parsed eps = parseQuietly(TEST_DATA_DIR "/two_layers.eps");
  EXPECT_TRUE(eps.issues.empty());
  EXPECT_NE(eps.dump.find("Layer \"Front\""), std::string::npos);
  // The statistics carry line numbers, which differ between the two files, so the texts cannot be
  // equal. The number of dump lines can.
  EXPECT_EQ(std::count(eps.dump.begin(), eps.dump.end(), '\n'), std::count(golden.begin(), golden.end(), '\n'));
}

// An unmatched "(", an unsupported operator twice, and a failing lineto in
// a group whose body holds a name with a "U": one issue each, and the path
// after the group is the layer's.
TEST(VectorArtGolden, BrokenLinesGiveOneIssueEach) {
  const Parsed broken = parseQuietly(TEST_DATA_DIR "/broken_lines.ai");
  std::istringstream golden(slurp(TEST_DATA_DIR "/broken_lines.issues"));
  IssueList expected;
  for (std::string line; std::getline(golden, line);) expected.push_back(line);
  // Guards against an issues file that is absent or cut short, which would otherwise shrink the
  // expectation unnoticed.
  ASSERT_EQ(expected.size(), 3u);
  EXPECT_EQ(broken.issues, expected);
  // The colour is 10, 20 and 30 divided by 255. The indentation is part of the check: two spaces
  // put the layer under the document, four put the path directly under the layer.
  EXPECT_NE(broken.dump.find("  Layer \"Broken\" visible 1 colour (0.0392157 0.0784314 0.117647) dim 50 index 3\n"
                             "    Path \"Path 1\" fill 1"),
            std::string::npos)
      << broken.dump;
  // Statistics entries put " lines" after the type name, so this text can come only from a tree
  // line: the failed group must be gone from the tree.
  EXPECT_EQ(broken.dump.find("Group \""), std::string::npos) << broken.dump;
}

std::vector<std::pair<std::string, std::string>> hostileSources() {
  using namespace testing;
  // Two compressed streams around a plain one, so that damage can land in deflated data as well as
  // in readable operators.
  PdfObjects three = onePage(" /Contents [4 0 R 5 0 R 6 0 R]");
  three[4] = pdfStream(deflated("0 0 m 10 0 l 10 10 l h f"), " /Filter /FlateDecode");
  three[5] = pdfStream("1 0 0 rg 5 5 20 20 re S");
  three[6] = pdfStream(deflated("q 2 0 0 2 1 1 cm 0 0 m 1 1 2 2 3 3 c S Q"), " /Filter /FlateDecode");
  std::string updated = pdfFile(contentPage("0 0 m 10 0 l S"));
  // The argument lastXref(updated) is evaluated before appendSection() runs, so it refers to the
  // file as it was before the new section replaced object 4.
  appendSection(updated, {{4, pdfStream("0 0 m 20 0 l S")}}, " /Prev " + lastXref(updated));
  return {{"two_layers.ai", slurp(TEST_DATA_DIR "/two_layers.ai")},
          {"broken_lines.ai", slurp(TEST_DATA_DIR "/broken_lines.ai")},
          {"two_layers.eps", slurp(TEST_DATA_DIR "/two_layers.eps")},
          {"three.pdf", pdfFile(three)},
          {"updated.pdf", updated}};
}

TEST(VectorArtGolden, CutAndFlippedFilesParseWithoutHarm) {
  // A fixed seed makes a failing input come up again on the next run with the same standard
  // library.
  std::mt19937 random(20270101);
  for (const auto& [name, bytes] : hostileSources()) {
    ASSERT_FALSE(bytes.empty()) << name;
    auto check = [&](const std::string& hostile, const char* how) {
      const std::string path = testing::writeArt("hostile-" + name, hostile);
      const Parsed parsed = parseQuietly(path);
      // The added one covers a last line without a line feed, and also the empty file: it has no
      // line feed but still earns one issue, for its unrecognized format.
      const auto lines = static_cast<std::size_t>(std::count(hostile.begin(), hostile.end(), '\n') + 1);
      EXPECT_LE(parsed.issues.size(), lines) << name << " " << how;
    };
    // Both bounds are inclusive, so a cut can leave nothing at all or the whole file.
    for (int i = 0; i < 50; ++i)
      check(bytes.substr(0, std::uniform_int_distribution<std::size_t>(0, bytes.size())(random)), "cut");
    for (int i = 0; i < 500; ++i) {
      std::string flipped = bytes;
      const int flips = std::uniform_int_distribution<int>(1, 4)(random);
      // Positions may repeat and a drawn byte may equal the old one, so a round can change fewer
      // bytes than it draws. The upper bound size() - 1 relies on the check above that the source
      // is not empty.
      for (int f = 0; f < flips; ++f)
        flipped[std::uniform_int_distribution<std::size_t>(0, flipped.size() - 1)(random)] =
            static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
      check(flipped, "flipped");
    }
  }
}

}  // namespace
}  // namespace VUZ
