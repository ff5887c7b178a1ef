#include "animator/vectorart/debug_canvas.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "animator/vectorart/tests/side_reset.h"

namespace VUZ {
namespace {

namespace fs = std::filesystem;

class VectorArtDebugCanvas : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::emptySides();
    file_ = fs::temp_directory_path() / ("debug-canvas-" + std::to_string(::getpid()) + ".eps");
  }
  void TearDown() override {
    testing::emptySides();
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
    for (auto i = text.find(what); i != std::string::npos; i = text.find(what, i + 1)) ++n;
    return n;
  }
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
    canvas.Close();
  }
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
  DebugCanvas canvas(BBox(), (file_ / "no" / "such.eps").string());
  EXPECT_TRUE(canvas.fail());
  canvas.draw_vertex(0, 0, 1);
  canvas.Close();
  EXPECT_FALSE(fs::exists(file_));
}

}  // namespace
}  // namespace VUZ
