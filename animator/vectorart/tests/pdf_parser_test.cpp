/*
 * Feeds small PDF texts to the art parser and checks the object tree, the tokens and the page
 * content that come out. The fixture's parse helpers write bytes to a file, run a new parser on it
 * and keep the document's first child in layer_, which the tests then walk by index. Token tests
 * give a string straight to the content reader, and reader tests stop at the extracted page
 * content, so a failure points to one stage. Each parse replaces parser_ and layer_, so tests
 * fetch their object pointers anew after it.
 */
#include "animator/vectorart/parsers/pdf_parser.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <random>

#include "animator/vectorart/art_parser.h"
#include "animator/vectorart/parsers/pdf_reader.h"
#include "animator/vectorart/tests/art_reading_support.h"
#include "animator/vectorart/tests/pdf_fixture.h"
#include "animator/vectorart/tests/side_reset.h"

namespace VUZ {
namespace {

using DType = ObjectType<DObject>;

// Keeps the last parser alive so that a test can read its issues and stats after the parse, even
// when no document came out.
class VectorArtPdf : public ::testing::Test {
 protected:
  void SetUp() override { testing::emptySide<DObject>(); }
  void TearDown() override { testing::emptySides(); }

  // The document of a one-page PDF with the content; its layer in layer_.
  const Document<DObject>* parseContent(const std::string& content) {
    return parseFile(testing::pdfFile(testing::contentPage(content)));
  }
  const Document<DObject>* parseFile(const std::string& bytes, const std::string& name = "art.pdf") {
    // SetUp has emptied the side once already, but many tests parse several contents in one body,
    // and each of those parses has to start from the same state.
    testing::emptySide<DObject>();
    ::testing::internal::CaptureStderr();
    // Only the construction runs under the capture. gtest allows a single stderr capture at a
    // time, so this one is closed before a test opens its own.
    parser_ = std::make_unique<Parser>(testing::writeArt(name, bytes));
    ::testing::internal::GetCapturedStderr();
    // parse() gives an id, not a pointer. A refused file gives a null document here, and layer_ is
    // then null too, so tests assert on the returned document before they use the layer.
    const auto* document = deref_cast<Document<DObject>>(parser_->parse(ParseOptions()));
    layer_ = document ? testing::childAt<DObject>(document, 0) : nullptr;
    return document;
  }
  static const Object<DObject>* child(const Object<DObject>* parent, unsigned i) { return testing::childAt(parent, i); }
  // Null both for an index past the end and for a child of another kind, such as a compound path.
  // A non-null result therefore also proves that the child is a plain path.
  static const DPath* pathAt(const Object<DObject>* parent, unsigned i) {
    return dynamic_cast<const DPath*>(child(parent, i));
  }
  // Counts up to the first null child, so it relies on childAt giving null just past the last one.
  static unsigned count(const Object<DObject>* parent) {
    unsigned n = 0;
    while (child(parent, n)) ++n;
    return n;
  }

  std::unique_ptr<Parser> parser_;
  const Object<DObject>* layer_ = nullptr;
};

TEST_F(VectorArtPdf, AClosedFilledPathBecomesACompoundInOneLayer) {
  const auto* document = parseContent("0 0 m 100 0 l 100 100 l h f");
  ASSERT_NE(document, nullptr);
  EXPECT_TRUE(parser_->issues().empty());
  // The expected name is that of the default file, art.pdf, without its extension.
  EXPECT_EQ(document->getName(), "art");
  ASSERT_EQ(count(document), 1u);
  ASSERT_EQ(layer_->type(), DType::kLayer);
  ASSERT_EQ(count(layer_), 1u);
  const auto* compound = child(layer_, 0);
  ASSERT_EQ(compound->type(), DType::kCompoundPath);
  ASSERT_EQ(count(compound), 1u);
  const DPath* path = pathAt(compound, 0);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->getName(), "Imported Path");
  // "m" only sets the start point, so two "l" operators make two segments. The edge added by "h"
  // is no third segment: it shows up as the close flag below.
  EXPECT_EQ(path->numSegments(), 2u);
  EXPECT_TRUE(path->at(0).isLine() && path->at(1).isLine());
  EXPECT_TRUE(path->getFillPath());
  EXPECT_FALSE(path->getStrokePath());
  EXPECT_TRUE(path->getClosePath());
  EXPECT_EQ(path->getFillColor(), Color(0, 0, 0));
  EXPECT_EQ(path->getFillRule(), DPath::EvenOdd);
  EXPECT_EQ(document->getBoundingBox().minX, 0);
  EXPECT_EQ(document->getBoundingBox().maxX, 100);
  EXPECT_EQ(document->getBoundingBox().maxY, 100);
  EXPECT_EQ(document->getArtSize().width, 100);
  EXPECT_EQ(document->getArtSize().height, 100);
  EXPECT_EQ(parser_->stats().numPaths(), 0);
}

TEST_F(VectorArtPdf, RectanglesSubpathsAndRepaintedPaths) {
  ASSERT_NE(parseContent("10 20 30 40 re S"), nullptr);
  // "re" takes x, y, width and height: 10 20 30 40 has the corners (10,20), (40,20), (40,60) and
  // (10,60). The first is the start point, the other three end the three segments, and the edge
  // back to the start is the close flag.
  const DPath* rect = pathAt(child(layer_, 0), 0);
  ASSERT_NE(rect, nullptr);
  ASSERT_EQ(rect->numSegments(), 3u);
  EXPECT_EQ(rect->at(0).endPoint(), Point(40, 20));
  EXPECT_EQ(rect->at(1).endPoint(), Point(40, 60));
  EXPECT_EQ(rect->at(2).endPoint(), Point(10, 60));
  EXPECT_TRUE(rect->getClosePath() && rect->getStrokePath());
  EXPECT_FALSE(rect->getFillPath());
  EXPECT_EQ(rect->getStrokeWidth(), 0.0);

  // Two open subpaths under one "f" are painted together, so they share one compound instead of
  // becoming two children of the layer.
  ASSERT_NE(parseContent("0 0 m 10 0 l 10 10 l 20 20 m 30 20 l 30 30 l f"), nullptr);
  ASSERT_EQ(count(layer_), 1u);
  EXPECT_EQ(count(child(layer_, 0)), 2u);

  // The same outline filled, then stroked: one path with both.
  ASSERT_NE(parseContent("0 0 m 10 0 l f 0 0 m 10 0 l S"), nullptr);
  ASSERT_EQ(count(layer_), 1u);
  // Read from the layer itself: this single open outline has no compound around it, unlike the
  // rectangle above.
  const DPath* both = pathAt(layer_, 0);
  ASSERT_NE(both, nullptr);
  EXPECT_TRUE(both->getFillPath() && both->getStrokePath());
  // An outline that only begins as the last one did is art of its own.
  for (const char* content : {"0 0 m 10 0 l 10 10 l f 0 0 m 10 0 l S", "0 0 m 10 0 l f 0 0 m 10 0 l 10 10 l S"}) {
    ASSERT_NE(parseContent(content), nullptr) << content;
    ASSERT_EQ(count(layer_), 2u) << content;
    EXPECT_FALSE(pathAt(layer_, 0)->getStrokePath()) << content;
    EXPECT_FALSE(pathAt(layer_, 1)->getFillPath()) << content;
  }
}

TEST_F(VectorArtPdf, MatricesPlaceThePoints) {
  // The matrix doubles and then shifts by 10, so 5 becomes 2 * 5 + 10 = 20. "Q" brings the old
  // matrix back, and the same operators then end at (5,5).
  ASSERT_NE(parseContent("q 2 0 0 2 10 10 cm 0 0 m 5 5 l S Q 0 0 m 5 5 l S"), nullptr);
  ASSERT_EQ(count(layer_), 2u);
  EXPECT_EQ(pathAt(layer_, 0)->at(0).endPoint(), Point(20, 20));
  EXPECT_EQ(pathAt(layer_, 1)->at(0).endPoint(), Point(5, 5));

  // Matrices whose product passes the range of a double place nothing: no
  // infinite or undefined point reaches the art, and what follows the
  // restore is placed as before.
  const std::string big = "1" + std::string(200, '0');
  // The number is spelled out in digits because PDF has no exponent notation. Each matrix scales
  // by 1e200, which a double holds, but two in a row give 1e400, which is infinite. The all-zero
  // matrix that follows then multiplies zero by infinity, which is undefined, so both kinds of bad
  // point are tried.
  const std::string huge = big + " 0 0 " + big + " 0 0 cm ";
  ASSERT_NE(parseContent("q " + huge + huge + "0 0 m 10 0 l 10 10 l h f " + huge + "0 0 0 0 0 0 cm 0 0 m 10 0 l S Q "
                         "0 0 m 5 0 l 5 5 l h f"),
            nullptr);
  // Of the three painted paths only the one after "Q" is left, with its coordinates unscaled.
  ASSERT_EQ(count(layer_), 1u);
  const DPath* kept = pathAt(child(layer_, 0), 0);
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(kept->numSegments(), 2u);
  EXPECT_EQ(kept->at(1).endPoint(), Point(5, 5));

  // "v" starts at the placed current point.
  ASSERT_NE(parseContent("1 0 0 -1 0 100 cm 0 0 m 10 10 20 20 v S"), nullptr);
  // The matrix turns y into 100 - y, so the start (0,0) lies at (0,100) and the end (20,20) at
  // (20,80). "v" takes the current point as its first control point. That point is already placed,
  // and placing it a second time would put control[1] back at y = 0.
  Point control[4];
  pathAt(layer_, 0)->at(0).points(control);
  EXPECT_EQ(control[0], Point(0, 100));
  EXPECT_EQ(control[1], Point(0, 100));
  EXPECT_EQ(control[3], Point(20, 80));
}

TEST_F(VectorArtPdf, FillColours) {
  struct Case {
    const char* colour;
    // In the "k" rows full cyan takes red to 0 and leaves green and blue at 1, while full black
    // takes all three to 0.
    Color expected;
  } cases[] = {{"0.5 g", {0.5, 0.5, 0.5}}, {"1 0 0 rg", {1, 0, 0}}, {"1 0 0 0 k", {0, 1, 1}}, {"0 0 0 1 k", {0, 0, 0}}};
  for (const Case& c : cases) {
    ASSERT_NE(parseContent(std::string(c.colour) + " 0 0 m 1 0 l 1 1 l f"), nullptr) << c.colour;
    const DPath* path = pathAt(layer_, 0);
    ASSERT_NE(path, nullptr) << c.colour;
    EXPECT_EQ(path->getFillColor(), c.expected) << c.colour;
  }
  // The capital form of the operator sets the stroke colour, so it is read from a stroked path.
  ASSERT_NE(parseContent("0 1 0 RG 0 0 m 1 0 l S"), nullptr);
  EXPECT_EQ(pathAt(layer_, 0)->getStrokeColor(), Color(0, 1, 0));
}

TEST_F(VectorArtPdf, TextAndClippingAddNoArt) {
  // The path open before the text is finished unpainted and kept.
  ASSERT_NE(parseContent("0 0 m 10 0 l BT /F1 12 Tf (Hi) Tj ET"), nullptr);
  ASSERT_EQ(count(layer_), 1u);
  const DPath* open = pathAt(layer_, 0);
  ASSERT_NE(open, nullptr);
  EXPECT_FALSE(open->getFillPath() || open->getStrokePath());

  // A clipping rectangle ends with "n": it is not painted with the next path.
  ASSERT_NE(parseContent("10 10 30 40 re W n 0 0 m 100 100 l S"), nullptr);
  ASSERT_EQ(count(layer_), 1u);
  const auto* compound = child(layer_, 0);
  ASSERT_EQ(compound->type(), DType::kCompoundPath);
  ASSERT_EQ(count(compound), 1u);
  // One segment tells the line from the clipping rectangle, which would have three.
  EXPECT_EQ(pathAt(compound, 0)->numSegments(), 1u);
  EXPECT_EQ(pathAt(compound, 0)->at(0).endPoint(), Point(100, 100));
}

TEST_F(VectorArtPdf, AContentWithoutSegmentsHasAZeroBox) {
  const auto* document = parseContent("BT (nothing) Tj ET");
  ASSERT_NE(document, nullptr);
  // The layer exists even when nothing is drawn. With no point to measure, the box and the art
  // size have to come out as 0, not as leftover starting limits.
  EXPECT_EQ(count(layer_), 0u);
  EXPECT_EQ(document->getBoundingBox().maxX, 0);
  EXPECT_EQ(document->getArtSize().width, 0);
}

TEST(VectorArtPdfTokens, KindsAndValues) {
  HT::AIContentReader reader;
  // The odd cases: 16#ff is a number in base 16, while 2#102 has a digit that base 2 lacks and
  // falls back to a name, as does 1.2.3 with its two points. The comment runs up to the line
  // break, so "re" is a token of its own.
  reader.tokenize("/Name 12 -3 4.5 +7 16#ff 2#102 (a\\)b\\101) <41 42 4> [ %note\r\nre 1.2.3");
  const auto& t = reader.tokens();
  // Must stop the test on a mismatch, because the loop below indexes the 13 expected kinds by the
  // number of tokens found.
  ASSERT_EQ(t.size(), 13u);
  using K = HT::AIToken;
  const K::Kind kinds[] = {K::Name, K::Integer, K::Integer, K::Real, K::Integer, K::Unsigned, K::Name,
                           K::String, K::String, K::Name, K::Comment, K::Name, K::Name};
  for (std::size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i]->kind(), kinds[i]) << i;
  EXPECT_FALSE(t[0]->isExecutable());
  EXPECT_EQ(t[2]->value(), -3);
  EXPECT_EQ(t[3]->value(), 4.5);
  EXPECT_EQ(t[4]->value(), 7);
  EXPECT_EQ(t[5]->value(), 255);
  EXPECT_TRUE(t[6]->equals("2#102"));
  // The casts hold only because tokens 7 and 8 are strings. The escaped bracket does not close the
  // first one, and \101 is octal for 65, the letter A. In the hex string the lone last digit 4 is
  // filled up to 40, which is "@".
  EXPECT_EQ(static_cast<const HT::AIString&>(*t[7]).bytes(), "a)bA");
  EXPECT_EQ(static_cast<const HT::AIString&>(*t[8]).bytes(), "AB@");
  EXPECT_TRUE(t[9]->isExecutable() && t[9]->equals("["));
  EXPECT_TRUE(t[10]->startsWith("%note"));
  EXPECT_TRUE(t[11]->equals("re"));
  EXPECT_TRUE(t[12]->equals("1.2.3"));
  // An unclosed string ends the text without a token.
  HT::AIContentReader open;
  open.tokenize("1 (never");
  // The number before the open bracket is kept.
  EXPECT_EQ(open.tokens().size(), 1u);
  // Signed words that from_chars would read: no number of the content's.
  HT::AIContentReader words;
  words.tokenize("-inf +nan -nan +infinity");
  ASSERT_EQ(words.tokens().size(), 4u);
  for (const auto& token : words.tokens()) EXPECT_EQ(token->kind(), K::Name);
}

TEST(VectorArtPdfTokens, ContentPastTheTokenBoundBuildsNothing) {
  // The content has exactly 11 tokens, so a bound of 11 is just enough and 10 is one short.
  HT::AIContentReader within(11);
  within.tokenize("0 0 m 10 0 l 10 10 l h f");
  ASSERT_NE(within.buildObjects(), nullptr);
  HT::AIContentReader past(10);
  past.tokenize("0 0 m 10 0 l 10 10 l h f");
  // The tokens up to the bound stay readable, but the build refuses them: a list cut before its
  // "f" would otherwise give art that differs from the page.
  EXPECT_EQ(past.tokens().size(), 10u);
  EXPECT_EQ(past.buildObjects(), nullptr);
}

// ---- The file reader

std::string readBack(const std::string& bytes, const std::string& name = "reader.pdf") {
  // The marker keeps "no content" apart from a content that is an empty string.
  std::optional<std::string> content = readPageContent(testing::writeArt(name, bytes));
  return content ? *content : "<none>";
}

TEST(VectorArtPdfReader, CrossReferenceForms) {
  using namespace testing;
  // An update that redefines the content object: the newer one wins.
  std::string updated = pdfFile(contentPage("0 0 m 10 0 l S"));
  // Taken before the update is appended, since afterwards the last section would be the new one
  // and /Prev would point to itself.
  const std::string prev = lastXref(updated);
  appendSection(updated, {{4, pdfStream("0 0 m 20 0 l S")}}, " /Prev " + prev);
  EXPECT_EQ(readBack(updated), "0 0 m 20 0 l S");

  // A Prev chain back to its own section.
  std::string looped = "%PDF-1.4\n";
  appendSection(looped, contentPage("1 g"), "");
  // The section's offset is known only once it has been written, so /Prev is put in afterwards.
  // The insertion lies at the end of the trailer, behind the start of the section, so the offset
  // stays right. A reader that follows the chain without remembering where it has been would never
  // end.
  looped.replace(looped.rfind(" >>\nstartxref"), 3, " /Prev " + lastXref(looped) + " >>");
  EXPECT_EQ(readBack(looped), "1 g");

  const std::string packed = compressedXref(pdfFile(contentPage("0 0 m 1 1 l S")), writeArt("packed.pdf", ""));
  std::ifstream in(packed, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // Proves that the rewritten file really uses object streams and a cross-reference stream.
  // Without these two checks the test could pass on a plain table, which the other cases cover
  // already.
  ASSERT_NE(bytes.find("/ObjStm"), std::string::npos);
  ASSERT_NE(bytes.find("/XRef"), std::string::npos);
  EXPECT_EQ(readBack(bytes), "0 0 m 1 1 l S");
}

TEST(VectorArtPdfReader, ContentStreams) {
  using namespace testing;
  // Joined without separator; the stream that does not decode is left out.
  PdfObjects three = onePage(" /Contents [4 0 R 5 0 R 6 0 R]");
  // The pieces are cut inside a number: "0 0 m 1" and "0 0 l S" join to "0 0 m 10 0 l S". A space
  // put between the streams would give 1 and 0 instead of 10.
  three[4] = pdfStream(deflated("0 0 m 1"), " /Filter /FlateDecode");
  three[5] = pdfStream("not zlib data", " /Filter /FlateDecode");
  three[6] = pdfStream("0 0 l S");
  EXPECT_EQ(readBack(pdfFile(three)), "0 0 m 10 0 l S");

  PdfObjects byReference = onePage(" /Contents 4 0 R");
  const std::string packed = deflated("0.5 g");
  // The length stands in object 5, behind the stream that needs it, so the reader has to resolve a
  // reference before it knows where the data ends.
  byReference[4] = "<< /Length 5 0 R /Filter /FlateDecode >>\nstream\n" + packed + "\nendstream";
  byReference[5] = std::to_string(packed.size());
  EXPECT_EQ(readBack(pdfFile(byReference)), "0.5 g");

  // A Length past the end of the file: qpdf finds the data by "endstream".
  PdfObjects tooLong = onePage(" /Contents 4 0 R");
  tooLong[4] = "<< /Length 99999 >>\nstream\n1 g\nendstream";
  // Found this way, the data includes the line break in front of "endstream", hence the newline in
  // the expected text.
  EXPECT_EQ(readBack(pdfFile(tooLong)), "1 g\n");

  // The first page in document order, behind an empty Pages node.
  PdfObjects emptyKid = contentPage("0.25 g");
  // The empty node is listed first, so taking the first kid, or giving up when it has no page,
  // would miss the content.
  emptyKid[2] = "<< /Type /Pages /Kids [5 0 R 3 0 R] /Count 1 >>";
  emptyKid[5] = "<< /Type /Pages /Parent 2 0 R /Kids [] /Count 0 >>";
  EXPECT_EQ(readBack(pdfFile(emptyKid)), "0.25 g");

  EXPECT_EQ(readBack(pdfFile(onePage(""))), "<none>");
  EXPECT_EQ(readBack("%PDF-1.4\nnot a pdf at all\n"), "<none>");
}

TEST_F(VectorArtPdf, APageWithoutContentsGivesTheIssue) {
  EXPECT_EQ(parseFile(testing::pdfFile(testing::onePage(""))), nullptr);
  // The null document alone does not say why; the parser kept by the fixture still holds the
  // reason.
  EXPECT_EQ(parser_->issues(), IssueList{"Unable to parse PDF Contents"});
}

// Reads one memory line of the Linux process status, in kilobytes. The field is passed with its
// colon, and stol skips the blanks before the number and stops at the unit. Gives -1 when no line
// starts with the field.
long residentKb(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field)) return std::stol(line.substr(std::strlen(field)));
  return -1;
}

// A 1 GB run of zeros packs into about a megabyte: past the cap it does not
// decode, and the parse never holds more than the cap.
TEST_F(VectorArtPdf, ADecompressionBombDoesNotDecode) {
  std::string zeros(std::size_t(1) << 20, '0');
  std::string packed;
  {
    // The compressor writes into the sink, so the sink is declared first and destroyed last. 1024
    // writes of 1 MiB make the gigabyte without ever holding it, and finish() pushes out what the
    // compressor still keeps back.
    Pl_String sink("bomb", nullptr, packed);
    Pl_Flate flate("deflate", &sink, Pl_Flate::a_deflate);
    for (int i = 0; i < 1024; ++i) flate.write(reinterpret_cast<const unsigned char*>(zeros.data()), zeros.size());
    flate.finish();
  }
  testing::PdfObjects bomb = testing::onePage(" /Contents 4 0 R");
  bomb[4] = testing::pdfStream(packed, " /Filter /FlateDecode");
  const std::string path = testing::writeArt("bomb.pdf", testing::pdfFile(bomb));
  zeros = std::string();
  packed = std::string();

  // In a child of its own, so that what the test process already holds does
  // not count: the peak resident growth during the parse goes back by pipe.
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::testing::internal::CaptureStderr();
    // The temporary stream closes at the end of this statement, so the reset has taken effect
    // before the starting size is read.
    std::ofstream("/proc/self/clear_refs") << "5";  // the high-water mark starts again here
    const long before = residentKb("VmRSS:");
    Parser parser(path);
    const bool refused = parser.parse(ParseOptions()) == Id<DObject>::NullId &&
                         parser.issues() == IssueList{"Unable to parse PDF Contents"};
    // A failed expectation in the child would not count in the parent, so the verdict travels in
    // the number itself: -1 when the file was not refused as expected, otherwise the growth.
    const long grown = refused ? residentKb("VmHWM:") - before : -1;
    (void)!write(pipeEnds[1], &grown, sizeof grown);
    // Leaves without exit handlers and without flushing stdio buffers copied by the fork, which
    // could otherwise print the parent's output twice.
    _exit(0);
  }
  // With its own writing end still open, the parent would wait in read() for ever if the child
  // died before writing. Closed, the read returns 0 bytes and the assertion fails.
  close(pipeEnds[1]);
  long grown = -2;
  ASSERT_EQ(read(pipeEnds[0], &grown, sizeof grown), static_cast<ssize_t>(sizeof grown));
  close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_GE(grown, 0) << "the bomb was not refused with its issue";
  // Kilobytes: the cap and qpdf's buffers, far below the gigabyte.
  EXPECT_LT(grown, 400L * 1024);
}

}  // namespace
}  // namespace VUZ
