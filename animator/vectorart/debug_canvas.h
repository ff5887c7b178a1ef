// Draws translated art, triangles and vertices into an EPS file, to look at
// what an import made of a drawing in any PostScript viewer.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "animator/vectorart/translated_art.h"

namespace VUZ {

class DebugCanvas : public std::ofstream {
 public:
  // Opens (replaces) the file and writes the prologue. A file that cannot be
  // written leaves the stream's error state set; later writes do nothing.
  DebugCanvas(const BBox& box, const std::string& fileName);
  ~DebugCanvas() override;
  DebugCanvas(const DebugCanvas&) = delete;
  DebugCanvas& operator=(const DebugCanvas&) = delete;

  // Writes the epilogue once; drawing afterwards still appends.
  void Close();

  // A group's children in order, a path stroked, a surface filled.
  void draw(const Id<AObject>& id);
  void draw_triangle(double x0, double y0, double x1, double y1, double x2, double y2);
  void fill_triangle(double x0, double y0, double x1, double y1, double x2, double y2);
  // A red square of half size r around the point.
  void draw_vertex(double x, double y, double r);

 private:
  void writeProlog(const BBox& box);
  void writeEpilog();
  static void build_path(std::ostringstream& out, bool closed, std::vector<PathPoint>::const_iterator first,
                         std::vector<PathPoint>::const_iterator afterlast);
  void draw(const Object<AObject>& object);
  void stroke_path(const ADiscretizedPath& path);
  void fill_surface(const ASurface& surface);
  void triangle_path(double x0, double y0, double x1, double y1, double x2, double y2);

  bool closed_ = false;
};

}  // namespace VUZ
