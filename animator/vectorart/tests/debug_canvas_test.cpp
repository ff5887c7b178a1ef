/*
 * Draws small scenes through DebugCanvas into a scratch EPS file and checks the PostScript that
 * comes out. Hand-built shapes are compared with exact strings; a parsed and translated drawing is
 * compared with a golden text and then, rendered by Ghostscript, with a golden picture. Where the
 * text is read back, the canvas sits in an inner block, because its end completes the file: the
 * epilogue is there even when Close was not called.
 */
#include "animator/vectorart/debug_canvas.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "animator/vectorart/art_parser.h"
#include "animator/vectorart/art_translator.h"
#include "animator/vectorart/tests/side_reset.h"
#include "framework/image_codec/png_file.h"

namespace VUZ {
namespace {

namespace fs = std::filesystem;

class VectorArtDebugCanvas : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::emptySides();
    // The process id keeps test programs running side by side off each other's file. Tests within
    // one process reuse the name, so each must leave it free for the next.
    file_ = fs::temp_directory_path() / ("debug-canvas-" + std::to_string(::getpid()) + ".eps");
  }
  void TearDown() override {
    testing::emptySides();
    // Removing a file that was never written is no error, which the unwritable-path test relies
    // on.
    fs::remove(file_);
  }
  std::string text() const {
    std::ifstream in(file_);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  static std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // The search resumes one character after each match, so overlapping occurrences count too.
    for (auto i = text.find(what); i != std::string::npos; i = text.find(what, i + 1)) ++n;
    return n;
  }
  // Builds a blue stroke of width 2 whose points lie one parameter step apart; the colour and
  // width lines expected below come from these values. The path is open until the caller closes
  // it.
  static ADiscretizedPath& path(Id<AObject> parent, std::initializer_list<Point> points) {
    auto& p = *deref_cast<ADiscretizedPath>(ADiscretizedPath::create(parent));
    for (const Point& q : points) p.append(1, q);
    p.setStrokeColor(Color(0, 0, 1));
    p.setStrokeWidth(2);
    return p;
  }
  fs::path file_;
};

TEST_F(VectorArtDebugCanvas, PrologueAndOneEpilogue) {
  {
    DebugCanvas canvas(BBox(Point(0.7, -0.7), Point(10.2, 20.9)), file_.string());
    // Close followed by the destructor must still write the epilogue once.
    canvas.Close();
  }
  // Corners lose their fraction towards zero before the box grows by 5: -0.7 becomes 0 and then
  // -5, where rounding down would give -6; 20.9 becomes 20 and then 25.
  EXPECT_EQ(text(), "%!PS-Adobe-2.0 EPSF-2.0\n%%BoundingBox: -5 -5 15 25\n%%EndComments\ngsave\ngrestore\nshowpage\n");
}

TEST_F(VectorArtDebugCanvas, PathsAndSurfacesInGroupOrder) {
  Id<AObject> document = Document<AObject>::create();
  Id<AObject> group = Group<AObject>::create(document);
  auto& surface = *deref_cast<ASurface>(ASurface::create(group));
  surface.setFillColor(Color(1, 0.5, 0));
  surface.addHull(std::vector<PathPoint>{{0, {0, 0}}, {1, {4, 0}}, {2, {4, 4}}});
  surface.addHull(std::vector<PathPoint>{{0, {1, 1}}, {1, {2, 1}}, {2, {2, 2}}});
  path(group, {{0, 0}, {1.5, 0}, {1.5, 2.25}}).setClosePath(true);
  path(group, {{7, 7}});  // one segment: not drawn
  {
    DebugCanvas canvas(BBox(Point(0, 0), Point(10, 10)), file_.string());
    canvas.draw(document);
  }
  const std::string eps = text();
  // Both hulls share one newpath and one fill, so a hull wound the other way can cut a hole;
  // filling each by itself would paint over it.
  const std::string surfaceBlock =
      "gsave\nnewpath\n0 0 moveto\n4 0 lineto\n4 4 lineto\nclosepath\n1 1 moveto\n2 1 lineto\n2 2 lineto\n"
      "closepath\n1.000000 0.500000 0.000000 setrgbcolor\nfill\ngrestore\n";
  const std::string pathBlock =
      "gsave\nnewpath\n0 0 moveto\n1.5 0 lineto\n1.5 2.25 lineto\nclosepath\n"
      "0.000000 0.000000 1.000000 setrgbcolor\n2.000000 setlinewidth\nstroke\ngrestore\n";
  ASSERT_NE(eps.find(surfaceBlock), std::string::npos) << eps;
  ASSERT_NE(eps.find(pathBlock), std::string::npos) << eps;
  EXPECT_LT(eps.find(surfaceBlock), eps.find(pathBlock));
  EXPECT_EQ(eps.find("7 7"), std::string::npos);
  EXPECT_EQ(count(eps, "showpage"), 1u);
}

TEST_F(VectorArtDebugCanvas, TrianglesAndVertices) {
  {
    DebugCanvas canvas(BBox(), file_.string());
    canvas.draw_triangle(0, 0, 1, 0, 0, 1);
    canvas.fill_triangle(0, 0, 2, 0, 0, 2);
    // The last argument is half the side: 0.5 around (5, 5) gives a square from 4.5 to 5.5.
    canvas.draw_vertex(5, 5, 0.5);
    canvas.draw(Id<AObject>::NullId);  // nothing
  }
  const std::string eps = text();
  EXPECT_NE(eps.find("newpath\n0 0 moveto\n1 0 lineto\n0 1 lineto\nclosepath\n0 0 0 setrgbcolor\n0 setlinewidth\nstroke\n"),
            std::string::npos);
  EXPECT_NE(eps.find("newpath\n0 0 moveto\n2 0 lineto\n0 2 lineto\nclosepath\n1 0 0 setrgbcolor\nfill\n"),
            std::string::npos);
  EXPECT_NE(eps.find("newpath\n4.5 4.5 moveto\n5.5 4.5 lineto\n5.5 5.5 lineto\n4.5 5.5 lineto\nclosepath\n"
                     "1 0 0 setrgbcolor\n0 setlinewidth\nfill\n"),
            std::string::npos);
  EXPECT_EQ(count(eps, "grestore\nshowpage\n"), 1u);
}

TEST_F(VectorArtDebugCanvas, AFileThatCannotBeWrittenLeavesTheStreamFailed) {
  // The scratch file does not exist, so it cannot serve as a folder and the open fails. Drawing
  // and closing afterwards must neither crash nor create anything.
  DebugCanvas canvas(BBox(), (file_ / "no" / "such.eps").string());
  EXPECT_TRUE(canvas.fail());
  canvas.draw_vertex(0, 0, 1);
  canvas.Close();
  EXPECT_FALSE(fs::exists(file_));
}

// The three-layer drawing parsed, translated and drawn: the canvas text
// equals its golden file, and Ghostscript's rendering of it its golden
// picture. SUITE_UPDATE_GOLDEN=1 rewrites both.
TEST_F(VectorArtDebugCanvas, TheThreeLayerDrawingAgainstItsGoldens) {
  const fs::path data = TEST_DATA_DIR;
  {
    ::testing::internal::CaptureStderr();
    Parser parser((data / "three_layers.eps").string());
    const Id<DObject> parsed = parser.parse(ParseOptions());
    ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(parser.issues().empty()) << parser.issues().front();
    Translator translator;
    const Id<AObject> art = translator.translate(parsed, TranslateOptions());
    ASSERT_NE(art, Id<AObject>::NullId);
    DebugCanvas canvas(BBox(Point(0, 0), Point(200, 150)), file_.string());
    canvas.draw(art);
  }
  const bool update = std::getenv("SUITE_UPDATE_GOLDEN") && std::string(std::getenv("SUITE_UPDATE_GOLDEN")) == "1";
  const fs::path goldenEps = data / "three_layers.canvas.eps", goldenPng = data / "three_layers.canvas.png";
  // Copied before the golden is read, so the text comparison of an updating run compares the file
  // with its own copy.
  if (update) fs::copy_file(file_, goldenEps, fs::copy_options::overwrite_existing);
  std::ifstream golden(goldenEps);
  std::ostringstream expected;
  expected << golden.rdbuf();
  const std::string eps = text();
  EXPECT_EQ(eps, expected.str());
  EXPECT_EQ(count(eps, "fill\n"), 4u);  // two back fills (one with its hole), the masked fill, the triangle
  EXPECT_EQ(count(eps, "stroke\n"), 1u);

  // The skip returns from the test here, with the text checks already made. Without Ghostscript an
  // updating run therefore rewrites the text golden but not the picture.
  if (std::system("gs --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  const fs::path png = fs::path(file_).replace_extension(".png");
  // At 72 dpi one point is one pixel, and cropping to the grown bounding box gives 210 by 160
  // pixels. The pixel lookups below depend on both.
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=png16m -r72 -sOutputFile=" +
                              png.string() + " " + file_.string();
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  if (update) fs::copy_file(png, goldenPng, fs::copy_options::overwrite_existing);
  FWDecodedImage got, want;
  std::string error;
  ASSERT_TRUE(FWReadPng(png, got, error)) << error;
  ASSERT_TRUE(FWReadPng(goldenPng, want, error)) << error;
  fs::remove(png);
  // Equal sizes come first, as the loop indexes both pixel arrays by the length of one.
  ASSERT_EQ(got.Width(), want.Width());
  ASSERT_EQ(got.Height(), want.Height());
  std::size_t differ = 0;
  for (std::size_t i = 0; i < got.pixels.size(); ++i) differ += got.pixels[i] != want.pixels[i];
  // Rasterisers of other Ghostscript releases may place an edge pixel apart.
  EXPECT_LE(differ, got.pixels.size() / 200) << differ << " of " << got.pixels.size() << " pixels differ";
  // The picture shows the art: the back square through the hole, the ring
  // around it, the masked square only inside its mask.
  // Channels within 2 of the colour (rasterisers round halves either way).
  auto near = [&](double x, double y, std::uint32_t rgb) {
    // The top edge lies at y = 150 + 5, hence 155 - y: point (35, 35) is read at column 40, row
    // 120.
    const std::uint32_t p = got.At(int(x + 5), int(155 - y));  // the box grown by 5, rows from the top
    for (int shift : {0, 8, 16})
      if (std::abs(int((p >> shift) & 0xff) - int((rgb >> shift) & 0xff)) > 2) return false;
    return true;
  };
  EXPECT_TRUE(near(35, 35, 0xe6661a));   // the hole: the back square's orange
  EXPECT_TRUE(near(15, 15, 0x1ae6e6));   // the compound ring's cyan
  EXPECT_TRUE(near(90, 45, 0xff33cc));   // the masked square inside the mask
  EXPECT_TRUE(near(150, 50, 0xffffff));  // the same square outside it: nothing
  EXPECT_TRUE(near(140, 105, 0x000000)); // the black triangle
}

}  // namespace
}  // namespace VUZ
