#include "animator/vectorart/art_parser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "animator/vectorart/art_translator.h"
#include "animator/vectorart/parsers/ai7_parser.h"
#include "animator/vectorart/tests/art_reading_support.h"
#include "animator/vectorart/tests/side_reset.h"

namespace VUZ {
namespace {

using DType = ObjectType<DObject>;

// Keeps the parser and the document id as members so that a test can still ask for issues and
// statistics after parse() has returned. A second parse() replaces both, so results of the first
// have to be checked before it.
class VectorArtParser : public ::testing::Test {
 protected:
  void SetUp() override { testing::emptySide<DObject>(); }
  void TearDown() override {
    // Hooks set by the tests capture locals of the test body by reference. Those are gone by now,
    // so the hook must not survive into the next parse.
    progressCallback = nullptr;
    testing::emptySides();
  }

  // Parses the script in a file of its own; the document.
  const Document<DObject>* parse(const std::string& script, const std::string& name = "art.ai") {
    parser_ = std::make_unique<Parser>(testing::writeArt(name, testing::artFile(script)));
    document_ = parser_->parse(ParseOptions());
    return deref_cast<Document<DObject>>(document_);
  }
  // Copies the list into a plain vector, so that tests can compare it with a braced list of
  // strings.
  std::vector<std::string> issues() const { return {parser_->issues().begin(), parser_->issues().end()}; }
  static const Object<DObject>* child(const Object<DObject>* parent, unsigned i) { return testing::childAt(parent, i); }

  std::unique_ptr<Parser> parser_;
  Id<DObject> document_;
};

TEST_F(VectorArtParser, DetectionNamesTheKindOrFails) {
  {
    Parser missing("/nonexistent/folder/art.ai");
    // The constructor already opens the file and records the failure; parse() afterwards only
    // returns the null id.
    ASSERT_EQ(missing.issues().size(), 1u);
    EXPECT_EQ(missing.issues().front(), "Unable to open file for reading: /nonexistent/folder/art.ai");
    EXPECT_EQ(missing.parse(ParseOptions()), Id<DObject>::NullId);
  }
  // An empty file and one without a known header get the same answer.
  for (const std::string body : {std::string(), std::string("hello\nworld\n")}) {
    Parser other(testing::writeArt("other.ai", body));
    ASSERT_EQ(other.issues().size(), 1u) << body;
    EXPECT_EQ(other.issues().front(), "Unrecognized file format");
    EXPECT_EQ(other.stats().numPaths(), 0);
  }
  // The tenth line decides; EPSF on it names the kind.
  std::string body;
  // Nine lines of junk push the header to line ten, the last place where this test expects it to
  // be found.
  for (int i = 0; i < 9; ++i) body += "\x01\x02 junk\n";
  for (const char* header : {"%!PS-Adobe-3.0 EPSF-3.0", "%!PS-Adobe-3.0"}) {
    ::testing::internal::CaptureStderr();
    // Both headers go into a file with the same .eps name, yet the second is announced as AI: the
    // content decides, not the extension.
    Parser eps(testing::writeArt("late.eps", body + header + "\n%%EndComments\n"));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(eps.issues().empty());
    EXPECT_NE(said.find(std::string(" is a ") + (std::string(header).find("EPSF") != std::string::npos ? "EPS" : "AI")),
              std::string::npos)
        << said;
  }
}

TEST_F(VectorArtParser, HeaderSetsVersionBoxAndSize) {
  const std::string path = testing::writeArt(
      "logo.final.ai", "%!PS-Adobe-3.0\n%AI5_FileFormat 2.1\n%%BoundingBox: 10 20 300 400\n"
                       "%%HiResBoundingBox: 11 21 x 401\n%AI5_ArtSize: 100 200\n%%EndComments\n");
  Parser parser(path);
  const auto* document = deref_cast<Document<DObject>>(parser.parse(ParseOptions()));
  ASSERT_NE(document, nullptr);
  // The name comes from the file name, and just the last extension is dropped.
  EXPECT_EQ(document->getName(), "logo.final");
  // The later line overrides up to its first number that does not read.
  EXPECT_EQ(document->getBoundingBox().minX, 11);
  EXPECT_EQ(document->getBoundingBox().minY, 21);
  // The "x" stops the reading of the second box line. Its 401 is therefore not taken, and both
  // maxima keep the values of the first line.
  EXPECT_EQ(document->getBoundingBox().maxX, 300);
  EXPECT_EQ(document->getBoundingBox().maxY, 400);
  EXPECT_EQ(document->getArtSize().width, 100);
  EXPECT_EQ(document->getArtSize().height, 200);
  EXPECT_TRUE(parser.issues().empty());

  // The header is not closed by %%EndComments. The document still comes back, together with an
  // issue.
  Parser cut(testing::writeArt("cut.ai", "%!PS-Adobe-3.0\n%%Title: x\n"));
  EXPECT_NE(cut.parse(ParseOptions()), Id<DObject>::NullId);
  EXPECT_EQ(cut.issues(), IssueList{"Unexpected end of file"});
}

TEST_F(VectorArtParser, AFilledPathTakesTheGraphicsState) {
  // Layer operands, name, then three points and a fill. No operator here sets a colour, width or
  // miter limit, so those checks below pin the initial graphics state.
  const auto* document = parse("1 1 1 1 0 0 3 10 20 30 Lb\n(My Layer) Ln\n0 0 m\n100 0 l\n100 100 l\nf\nLB\n");
  const auto* layer = dynamic_cast<const Layer<DObject>*>(child(document, 0));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->getName(), "My Layer");
  // Version 3: the first two colour values trade places.
  EXPECT_EQ(layer->getColor(), Color(20 / 255.0, 10 / 255.0, 30 / 255.0));
  EXPECT_EQ(layer->getDimPercent(), 100);
  const auto* path = dynamic_cast<const DPath*>(child(layer, 0));
  ASSERT_NE(path, nullptr);
  // One moveto and two linetos make two segments. Closing the path sets a flag and adds no third
  // segment.
  EXPECT_EQ(path->numSegments(), 2u);
  EXPECT_TRUE(path->getFillPath());
  EXPECT_TRUE(path->getClosePath());
  EXPECT_FALSE(path->getStrokePath());
  EXPECT_EQ(path->getFillColor(), Color(1, 1, 1));
  EXPECT_EQ(path->getStrokeColor(), Color(0, 0, 0));
  EXPECT_EQ(path->getStrokeWidth(), 1.0);
  EXPECT_EQ(path->getMiterLimit(), 4.0);
  EXPECT_TRUE(issues().empty());
  // Entries stand in the order in which the objects were opened: the layer first, then its path.
  ASSERT_EQ(parser_->stats().importedStats().size(), 2u);
  EXPECT_EQ(parser_->stats().importedStats()[1].note, "Consists of 2 segments");
  // The script gives the path no name, so this one is generated.
  EXPECT_EQ(parser_->stats().importedStats()[1].name, "Path 1");
}

TEST_F(VectorArtParser, ColourOperators) {
  // Lower-case operators set the fill and upper-case ones the stroke. CMYK is turned into RGB by
  // taking ink away from white: 1 0 0 0 becomes (0, 1, 1). For the spot colours, four numbers
  // before the name are read as CMYK and three as RGB.
  struct Case {
    const char* script;
    bool stroke;
    Color expected;
  } cases[] = {
      {"0.5 g", false, {0.5, 0.5, 0.5}},
      {"0 0 0 1 K", true, {0, 0, 0}},
      {"1 0 0 0 k", false, {0, 1, 1}},
      {"1 0 0 Xa", false, {1, 0, 0}},
      {"0 0 1 0 0 1 0 Xa", false, {0, 1, 0}},
      // Exactly the three on top, whatever lies below.
      {"7 1 0 0 Xa", false, {1, 0, 0}},
      {"0 1 0 0 (Spot) 0 0 Xx", false, {1, 0, 1}},
      {"1 0 0 (Spot) 1 1 XX", true, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    // Every case starts from an empty side, so that no objects of the previous case are left over.
    testing::emptySide<DObject>();
    // "b" both fills and strokes, so one script form serves either colour.
    const auto* document = parse(std::string(c.script) + "\n0 0 m\n1 0 l\n1 1 l\nb\n");
    const auto* path = dynamic_cast<const DPath*>(child(document, 0));
    ASSERT_NE(path, nullptr) << c.script;
    const Color got = c.stroke ? path->getStrokeColor() : path->getFillColor();
    EXPECT_NEAR(got.red, c.expected.red, 1e-6) << c.script;
    EXPECT_NEAR(got.green, c.expected.green, 1e-6) << c.script;
    EXPECT_NEAR(got.blue, c.expected.blue, 1e-6) << c.script;
  }
}

TEST_F(VectorArtParser, AFailedOperatorRemovesItsContainerAndLaterArtStaysInTheDocument) {
  const auto* document = parse("0 0 m\n5 5 l\nS\nu\n1 1 l\n2 2 m\nU\n0 0 m\n3 0 l\n3 3 l\nf\n");
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(issues(), (std::vector<std::string>{"line 8: Unable to execute lineto. Current object is of type Group"}));
  // The group went up to its "U"; the path after it is the document's, as
  // is the one before.
  ASSERT_EQ(document->numberOfChildren(), 2u);
  EXPECT_EQ(child(document, 0)->type(), DType::kPath);
  const auto* after = dynamic_cast<const DPath*>(child(document, 1));
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->numSegments(), 2u);
}

TEST_F(VectorArtParser, TokensAndUnsupportedContent) {
  parse("1 2 3 4 5 6 Zq\n1 2 Zq\n(a b) Ln\n(unclosed x y\n0 To\n(Hello) Tx\nTO\n");
  const std::vector<std::string> got = issues();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], "line 4: WARNING: Unsupported operator: [Zq]");
  EXPECT_EQ(got[1], "line 6: Unable to set layer name. Current object is of type Document");
  EXPECT_EQ(got[2], "line 7: Syntax error: \"(\" without matching \")\"");
  EXPECT_EQ(got[3], "line 8: WARNING: Text is not supported");
  EXPECT_EQ(got[4], "line 9: WARNING: Unsupported operator: [Tx]");
  // The text body's tokens went with its marker.
  ASSERT_EQ(parser_->stats().ignoredStats().size(), 1u);
  EXPECT_EQ(parser_->stats().ignoredStats()[0].kind, "Text Object");
  EXPECT_EQ(parser_->stats().ignoredStats()[0].startLine, 8);
  EXPECT_EQ(parser_->stats().ignoredStats()[0].endLine, 10);
}

// Every walk of the tree is recursive: deeper nesting than the parser takes
// is refused as a failed container, and the rest of the file still reads.
TEST_F(VectorArtParser, DeepNestingIsRefused) {
  std::string script;
  for (int i = 0; i < 20000; ++i) script += "u\n";
  script += "0 0 m\n1 0 l\n1 1 l\nf\n";
  for (int i = 0; i < 20000; ++i) script += "U\n";
  const auto* document = parse(script);
  ASSERT_NE(document, nullptr);
  ASSERT_FALSE(issues().empty());
  EXPECT_NE(issues().front().find("nested too deeply"), std::string::npos) << issues().front();
  // Follows the first child at each level, which is where nested groups hang.
  unsigned depth = 0;
  for (const Object<DObject>* o = document; o; o = child(o, 0)) ++depth;
  // The count includes the document itself, hence the one on top of the nesting limit.
  EXPECT_LE(depth, AI7Parser::kMaxNesting + 1);
  // The translator walks the same tree, so the limit has to hold for it too.
  EXPECT_NE(Translator().translate(document_, TranslateOptions()), Id<AObject>::NullId);
}

// A line of a few hundred thousand operands: read in one pass, and the
// stack stops at its bound with one issue, which ends the parse.
TEST_F(VectorArtParser, AFloodOfOperandsEndsTheParse) {
  std::string flood;
  for (int i = 0; i < 300000; ++i) flood += "1 ";
  const auto* document = parse(flood + "\n0 0 m\n1 0 l\n1 1 l\nf\n");
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(issues(), (std::vector<std::string>{"line 4: Syntax error: too many operands"}));
  // The document is returned, but the path on the following lines is not read.
  EXPECT_EQ(document->numberOfChildren(), 0u);
}

TEST_F(VectorArtParser, ProgressReachesAHundredAndCanStop) {
  std::vector<std::uint32_t> seen;
  // The hook's return value is the stop signal: false lets the parse go on, true ends it.
  progressCallback = [&](std::int32_t stage, std::uint32_t value) {
    if (stage == 0) seen.push_back(value);
    return false;
  };
  parse("0 0 m\n1 0 l\n1 1 l\nf\n");
  // One report for each of the four operator lines.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 100u);
  progressCallback = [](std::int32_t, std::uint32_t) { return true; };
  const auto* stopped = parse("0 0 m\n1 0 l\n1 1 l\nf\n");
  ASSERT_NE(stopped, nullptr);
  const auto* path = dynamic_cast<const DPath*>(child(stopped, 0));
  ASSERT_NE(path, nullptr);
  // The hook stops the parse at its first report. The moveto has by then created the path, but no
  // lineto has run, so the path is there without segments.
  EXPECT_EQ(path->numSegments(), 0u);
}

TEST_F(VectorArtParser, PdfWinsAndATakenOverParserMovesWithItsReporting) {
  ::testing::internal::CaptureStderr();
  // The header line carries both marks. The PDF mark takes precedence even though the other one
  // comes first.
  Parser both(testing::writeArt("both.ai", "junk\n%!PS-Adobe-3.0 %PDF-1.4\n"));
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find(" is a PDF file"), std::string::npos) << said;
  EXPECT_TRUE(both.issues().empty());
  // It is the PDF parser: this is no PDF, so its content does not read.
  EXPECT_EQ(both.parse(ParseOptions()), Id<DObject>::NullId);
  EXPECT_EQ(both.issues(), IssueList{"Unable to parse PDF Contents"});

  Parser source(testing::writeArt("moved.ai", testing::artFile("0 0 m\n1 0 Zq\n")));
  // Reads like a copy but takes the content over: the source is left without a parser and answers
  // with a null id and zero counts. Code that still needs the source must not construct from it.
  Parser taken(source);
  EXPECT_EQ(source.parse(ParseOptions()), Id<DObject>::NullId);
  EXPECT_EQ(source.stats().numPaths(), 0);
  EXPECT_NE(taken.parse(ParseOptions()), Id<DObject>::NullId);
  // The moveto alone counts as a path.
  EXPECT_EQ(taken.stats().numPaths(), 1);
  // The issue lands in the new holder's list, not the source's.
  EXPECT_EQ(taken.issues(), IssueList{"line 5: WARNING: Unsupported operator: [Zq]"});
  EXPECT_TRUE(source.issues().empty());
}

TEST_F(VectorArtParser, HeaderVersionsAndUnclosedSections) {
  struct Case {
    // The header's number is mapped to a small index, which is what "version 3" and the like mean
    // in these tests: 2.1 gives 1 and 4.0 gives 3. A number as high as 9.9 shares the index of
    // 4.0.
    const char* version;
    std::int32_t expected;
  } cases[] = {{"1.1", 0}, {"2.1", 1}, {"3.0", 2}, {"4.0", 3}, {"9.9", 3}};
  for (const Case& c : cases) {
    testing::emptySide<DObject>();
    // Declared before the parser that reports into it, so that it is destroyed after it.
    IssueList issues;
    AI7Parser ai(testing::writeArt("v.ai", std::string("%!PS-Adobe-3.0\n%AI5_FileFormat ") + c.version +
                                               "\n%%EndComments\n"),
                 issues);
    ai.parse(ParseOptions());
    EXPECT_EQ(ai.state().version, c.expected) << c.version;
  }
  // The section swallows the rest of the file, moveto included. A missing end mark is an issue,
  // but a document still results.
  for (const char* section : {"Prolog", "Setup"}) {
    const auto* document = parse(std::string("%%Begin") + section + "\n0 0 m\n");
    EXPECT_NE(document, nullptr) << section;
    EXPECT_EQ(issues(), std::vector<std::string>{std::string("Missing %%End") + section});
  }
}

// Each line feed ends a line, so an issue after an empty line names its own.
TEST_F(VectorArtParser, EveryLineFeedEndsALine) {
  parser_ = std::make_unique<Parser>(
      testing::writeArt("lines.ai", "%!PS-Adobe-3.0\n%%EndComments\n\n0 0 m\n1 2 Zq\r\n\r3 4 Zr\n"));
  parser_->parse(ParseOptions());
  EXPECT_EQ(issues(), (std::vector<std::string>{"line 5: WARNING: Unsupported operator: [Zq]",
                                                "line 7: WARNING: Unsupported operator: [Zr]"}));
}

// A name holding the end token's letter does not end the failed group:
// the line that executes "U" does, and what follows is the layer's.
TEST_F(VectorArtParser, RecoveryEndsAtTheLineThatExecutesTheEndToken) {
  const auto* document =
      parse("1 1 1 1 0 0 3 10 20 30 Lb\n(L) Ln\nu\n1 1 l\n(Unit) Ln\nU\n0 0 m\n3 0 l\nf\nLB\n");
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(issues(), (std::vector<std::string>{"line 7: Unable to execute lineto. Current object is of type Group"}));
  ASSERT_EQ(document->numberOfChildren(), 1u);
  const auto* layer = child(document, 0);
  ASSERT_EQ(layer->type(), DType::kLayer);
  ASSERT_NE(child(layer, 0), nullptr);
  EXPECT_EQ(child(layer, 0)->type(), DType::kPath);
  // The failed group is no longer a child of the layer, so the path is the only one.
  EXPECT_EQ(child(layer, 1), nullptr);
  // The group's entry closed with the recovery; the layer's closes at "LB".
  const auto& entries = parser_->stats().importedStats();
  // Layer, group and path: a container removed from the tree keeps its statistics entry.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].endLine, 13);
  // The trailing space belongs to the note.
  EXPECT_EQ(entries[0].note, "Visible = 1 ");
}

TEST_F(VectorArtParser, FailuresOutsideAContainerRemoveNothing) {
  // The lineto fails in the document itself: nothing goes, nothing is skipped.
  const auto* document = parse("1 1 l\n0 0 m\n2 0 l\nS\n");
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(issues(), (std::vector<std::string>{"line 4: Unable to execute lineto. Current object is of type Document"}));
  EXPECT_EQ(document->numberOfChildren(), 1u);

  // "U" with a path current inside a group inside a layer: the layer goes.
  testing::emptySide<DObject>();
  document = parse("1 1 1 1 0 0 3 10 20 30 Lb\nu\n0 0 m\nU\n5 5 m\nLB\n0 0 m\n1 0 l\nS\n");
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(issues(), (std::vector<std::string>{
                          "line 7: Unable to terminate container of type Group. Current object is of type Path"}));
  ASSERT_EQ(document->numberOfChildren(), 1u);
  EXPECT_EQ(child(document, 0)->type(), DType::kPath);
}

TEST_F(VectorArtParser, LayerOperandsByVersion) {
  // Eleven operands under version 3: refused, nothing taken.
  IssueList issues;
  AI7Parser eleven(testing::writeArt("eleven.ai", testing::artFile("1 1 1 1 1 0 0 3 10 20 30 Lb\n")), issues);
  eleven.parse(ParseOptions());
  // Nothing follows the colon, but the space after it is part of the text.
  EXPECT_EQ(issues, IssueList{"line 4: Syntax error: "});
  // A refused operator leaves its operands on the stack.
  EXPECT_EQ(eleven.tokens().size(), 11u);

  testing::emptySide<DObject>();
  // File format 2.1 gives version 1, which takes ten operands and keeps the colour in the order
  // written: 10, 20, 30. Under version 3 the same operands give 20, 10, 30.
  parser_ = std::make_unique<Parser>(testing::writeArt(
      "v1.ai", "%!PS-Adobe-3.0\n%AI5_FileFormat 2.1\n%%EndComments\n1 1 1 1 0 0 3 10 20 30 Lb\nLB\n"));
  const auto* v1 = deref_cast<Document<DObject>>(parser_->parse(ParseOptions()));
  ASSERT_NE(v1, nullptr);
  const auto* layer = dynamic_cast<const Layer<DObject>*>(child(v1, 0));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->getColor(), Color(10 / 255.0, 20 / 255.0, 30 / 255.0));
  EXPECT_TRUE(layer->getVisible() && layer->getPreview() && layer->getEnabled() && layer->getPrinting());
  EXPECT_FALSE(layer->getDimmed());
}

TEST_F(VectorArtParser, ALayerNameNeedsALayer) {
  const auto* document = parse("u\n(Name) Ln\nU\n0 0 m\n1 0 l\nS\n");
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(issues(), (std::vector<std::string>{"line 5: Unable to set layer name. Current object is of type Group"}));
  // The group went with its "U"; the path after it is the document's.
  ASSERT_NE(child(document, 0), nullptr);
  EXPECT_EQ(child(document, 0)->type(), DType::kPath);
  EXPECT_EQ(child(document, 1), nullptr);
}

// "Xa" takes its three numbers from the top, whatever lies below them.
TEST_F(VectorArtParser, RgbColourTakesExactlyThreeNumbers) {
  IssueList issues;
  AI7Parser ai(testing::writeArt("xa.ai", testing::artFile("7 1 0 0 Xa\n")), issues);
  ai.parse(ParseOptions());
  EXPECT_EQ(ai.state().fillColor, Color(1, 0, 0));
  // The 7 at the bottom is left on the stack and causes no issue.
  EXPECT_EQ(ai.tokens().size(), 1u);
  EXPECT_TRUE(issues.empty());

  testing::emptySide<DObject>();
  IssueList bad;
  // The top operand is a string, so the first number cannot be read.
  AI7Parser name(testing::writeArt("xa2.ai", testing::artFile("u\n1 0 (red) Xa\nU\n")), bad);
  name.parse(ParseOptions());
  EXPECT_EQ(bad, IssueList{"line 5: Syntax error"});
}

// A guide's path takes its entry with it: the group's end closes the group's.
TEST_F(VectorArtParser, AGuideClosesItsPathsEntry) {
  const auto* document = parse("u\n0 0 m\n1 0 l\n1 *\n0 0 m\n2 0 l\nS\nU\n");
  ASSERT_NE(document, nullptr);
  EXPECT_TRUE(issues().empty());
  const auto& entries = parser_->stats().importedStats();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "Group 1");
  EXPECT_EQ(entries[0].startLine, 4);
  EXPECT_EQ(entries[0].endLine, 11);
  // Just the stroked path counts as a child, although the guide keeps its own entry.
  EXPECT_EQ(entries[0].childCount, 1);
  EXPECT_EQ(entries[1].endLine, 7);
  ASSERT_NE(child(document, 0), nullptr);
  EXPECT_NE(child(child(document, 0), 0), nullptr);
  EXPECT_EQ(child(child(document, 0), 1), nullptr);
}

TEST_F(VectorArtParser, EachUnsupportedContentOperatorRecordsItsKind) {
  struct Case {
    // A null issue means that the operator is recorded as ignored without a warning: "P" and "XF"
    // are silent, while "p" and "XG" do warn.
    const char* script;
    const char* kind;
    const char* issue;
  } cases[] = {
      {"1 2 3 4 5 6 7 8 9 10 11 p", "Pattern Fill Instance", "WARNING: Pattern colors are not supported"},
      {"1 2 3 4 5 6 7 8 9 10 11 P", "Pattern Stroke Instance", nullptr},
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 XI", "Image", "WARNING: Embeeded Images are not supported"},
      {"1 2 3 4 5 6 7 8 9 10 11 12 13 XF", "Linked Image", nullptr},
      {"1 2 XG", "Linked Image Placement", "WARNING: Linked Images are not supported"},
      {"Bb\n1 2 3\nBB", "Gradient Instance", "WARNING: Gradient colors are not supported"},
  };
  for (const Case& c : cases) {
    testing::emptySide<DObject>();
    IssueList issues;
    AI7Parser ai(testing::writeArt("unsupported.ai", testing::artFile(c.script)), issues);
    ai.parse(ParseOptions());
    ASSERT_EQ(ai.stats().ignoredStats().size(), 1u) << c.script;
    EXPECT_EQ(ai.stats().ignoredStats()[0].kind, c.kind);
    EXPECT_EQ(ai.stats().ignoredStats()[0].reason, "Unsupported");
    EXPECT_EQ(issues, c.issue ? IssueList{std::string("line 4: ") + c.issue} : IssueList{}) << c.script;
    // The operands are consumed even though the content is not used, so they cannot be mistaken
    // for those of the next operator.
    EXPECT_EQ(ai.tokens().size(), 0u) << c.script;
  }
}

// Bytes times a hundred pass 32 bits from about 42 MB on: the values handed
// to the hook still never fall.
TEST_F(VectorArtParser, ProgressOfALargeFileNeverFalls) {
  std::string body = "%!PS-Adobe-3.0\n%%EndComments\n";
  // One "%", 1022 letters and a line feed make 1024 bytes, so a block of 1024 such lines is 1 MiB.
  // Sixty blocks come to about 63 million bytes, and a hundred times that is 6.3 billion, beyond
  // the 4.29 billion that fit in 32 bits.
  const std::string comment = "%" + std::string(1022, 'c') + "\n";
  std::string block;
  for (int i = 0; i < 1024; ++i) block += comment;
  for (int mb = 0; mb < 60; ++mb) body += block + "1 w\n";
  const std::string path = testing::writeArt("large.ai", body);
  std::vector<std::uint32_t> seen;
  progressCallback = [&](std::int32_t stage, std::uint32_t value) {
    if (stage == 0) seen.push_back(value);
    return false;
  };
  Parser parser(path);
  parser.parse(ParseOptions());
  std::filesystem::remove(path);
  // One report for each "1 w" line; the comment lines between them give none.
  ASSERT_EQ(seen.size(), 60u);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 100u);
}

TEST(VectorArtTokenStack, ExtractionsReadTheTokensStart) {
  struct Case {
    // A number is read from the start of the token and the rest is ignored, so "12.5abc" gives
    // 12.5. "1e39" fails because a float ends near 3.4e38, and a bool accepts 0 and 1 but not 2.
    const char* token;
    char type;  // f float, u unsigned, i int, b bool
    bool good;
    double value;
  } cases[] = {
      {"12.5abc", 'f', true, 12.5}, {"+3", 'f', true, 3},   {"-.5", 'f', true, -0.5}, {"1e2", 'f', true, 100},
      {"x1", 'f', false, 0},        {"-1", 'u', false, 0},  {"7", 'u', true, 7},      {"-7", 'i', true, -7},
      {"1", 'b', true, 1},          {"0", 'b', true, 0},    {"2", 'b', false, 0},     {"", 'i', false, 0},
      // Not numbers to the formatted extraction: no coordinate may be one.
      {"nan", 'f', false, 0},       {"-inf", 'f', false, 0}, {"infinity", 'f', false, 0}, {"1e39", 'f', false, 0},
      {"-0", 'f', true, 0},
  };
  for (const Case& c : cases) {
    TokenStack stack;
    // A second token underneath shows how much was taken: one token is left after a success, both
    // after a failure.
    stack.push("below");
    stack.push(c.token);
    double got = 0;
    if (c.type == 'f') { float v = 0; stack.popFloat(v); got = v; }
    if (c.type == 'u') { unsigned v = 0; stack.popUnsigned(v); got = v; }
    if (c.type == 'i') { int v = 0; stack.popInt(v); got = v; }
    if (c.type == 'b') { bool v = false; stack.popBool(v); got = v; }
    EXPECT_EQ(stack.good(), c.good) << c.token << " " << c.type;
    // A failed extraction takes nothing.
    EXPECT_EQ(stack.size(), c.good ? 1u : 2u) << c.token;
    if (c.good) {
      EXPECT_EQ(got, c.value) << c.token;
    }
  }
  TokenStack stack;
  float f = 0;
  // Extraction from an empty stack fails with a message and leaves the stack usable.
  stack.popFloat(f);
  EXPECT_EQ(stack.message(), "expected operand of type \"float\"");
  stack.push("a");
  EXPECT_FALSE(stack.popFloat(f).good());
  EXPECT_EQ(stack.popString(), "a");
  // The state follows the latest extraction: the successful popString() clears the failure left by
  // popFloat(), unlike a standard stream, which stays failed until it is cleared.
  EXPECT_TRUE(stack.good());
}

TEST(VectorArtStrings, StripAndStripFilename) {
  std::string text = "  a   b  ";
  // Works in place, trims both ends and shrinks each inner run of spaces to one.
  STU::strip(text);
  EXPECT_EQ(text, "a b");
  EXPECT_EQ(STU::stripFilename("/art/logo.final.ai"), "logo.final");
  EXPECT_EQ(STU::stripFilename("plain"), "plain");
  // A name that is nothing but an extension gives an empty result, whereas std::filesystem's
  // stem() would return ".ai".
  EXPECT_EQ(STU::stripFilename("/art/.ai"), "");
}

}  // namespace
}  // namespace VUZ
