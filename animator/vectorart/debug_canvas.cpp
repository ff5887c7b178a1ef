/*
 * Writes PostScript text through the std::ofstream it derives from. The constructor opens the file
 * and puts out the header and a gsave; the epilogue, sent by Close() or else by the destructor,
 * ends that with grestore and showpage. Art is walked from an id down through groups, and each
 * path or surface has its outline built as text and then written between its own gsave and
 * grestore. The triangle and vertex calls write straight to the stream and set their own colour
 * each time.
 */
#include "animator/vectorart/debug_canvas.h"

#include <cmath>

#include <boost/format.hpp>

namespace VUZ {

DebugCanvas::DebugCanvas(const BBox& box, const std::string& fileName)
    : std::ofstream(fileName, std::ios::out | std::ios::trunc) {
  writeProlog(box);
}

// Runs before the ofstream base closes the file, so the epilogue still reaches it.
DebugCanvas::~DebugCanvas() { writeEpilog(); }

void DebugCanvas::Close() { writeEpilog(); }

namespace {

// Toward zero, kept within what the box line can carry.
long long truncated(double v) {
  // Far inside long long, so neither the cast nor the margin of 5 can overflow; NaN has no integer
  // value and becomes 0.
  constexpr double kLimit = 1e15;
  if (!(v == v)) return 0;
  return static_cast<long long>(std::fmax(-kLimit, std::fmin(kLimit, v)));
}

}  // namespace

void DebugCanvas::writeProlog(const BBox& box) {
  // Truncated toward zero, then a margin of 5 on every side.
  const long long minX = truncated(box.minX), minY = truncated(box.minY);
  // A box from -3.7 to 10.9 in x gives -3 and 10, written as -8 and 15.
  const long long maxX = truncated(box.maxX), maxY = truncated(box.maxY);
  *this << "%!PS-Adobe-2.0 EPSF-2.0\n"
        << "%%BoundingBox: " << boost::format("%d %d %d %d") % (minX - 5) % (minY - 5) % (maxX + 5) % (maxY + 5)
        << "\n%%EndComments\ngsave\n";
}

void DebugCanvas::writeEpilog() {
  if (closed_) return;
  closed_ = true;
  *this << "grestore\nshowpage\n";
  // Close() leaves the file open, so without the flush the end of the drawing could sit in the
  // buffer until destruction.
  flush();
}

// Appends one subpath without a newpath, so that several calls can build a single path.
void DebugCanvas::build_path(std::ostringstream& out, bool closed, std::vector<PathPoint>::const_iterator first,
                             std::vector<PathPoint>::const_iterator afterlast) {
  if (first == afterlast) return;
  out << first->point.x << ' ' << first->point.y << " moveto\n";
  for (auto i = std::next(first); i != afterlast; ++i) out << i->point.x << ' ' << i->point.y << " lineto\n";
  if (closed) out << "closepath\n";
}

void DebugCanvas::draw(const Id<AObject>& id) {
  if (id.isValid()) draw(*id.get());
}

void DebugCanvas::draw(const Object<AObject>& object) {
  if (const auto* group = dynamic_cast<const Group<AObject>*>(&object)) {
    // Later children are written later and so paint over earlier ones.
    for (auto i = group->back(); i != group->infront(); ++i)
      if (const Object<AObject>* child = i->get()) draw(*child);
  } else if (const auto* path = dynamic_cast<const ADiscretizedPath*>(&object)) {
    stroke_path(*path);
  } else if (const auto* surface = dynamic_cast<const ASurface*>(&object)) {
    fill_surface(*surface);
  }
}

void DebugCanvas::stroke_path(const ADiscretizedPath& path) {
  if (path.numSegments() < 2) return;
  std::ostringstream text;
  text << "newpath\n";
  build_path(text, path.isClosed() || path.getClosePath(), path.first(), path.afterlast());
  const Color& c = path.getStrokeColor();
  *this << "gsave\n"
        << text.str() << boost::format("%f %f %f setrgbcolor\n") % c.red % c.green % c.blue
        << boost::format("%f setlinewidth\n") % path.getStrokeWidth() << "stroke\ngrestore\n";
}

void DebugCanvas::fill_surface(const ASurface& surface) {
  if (surface.numHulls() == 0) return;
  std::ostringstream text;
  text << "newpath\n";
  // All hulls share one path and one fill: under PostScript's nonzero winding rule, a hull running
  // against the one around it cuts a hole.
  for (unsigned h = 0; h < surface.numHulls(); ++h) build_path(text, true, surface[h].first(), surface[h].afterlast());
  const Color& c = surface.getFillColor();
  *this << "gsave\n" << text.str() << boost::format("%f %f %f setrgbcolor\n") % c.red % c.green % c.blue << "fill\ngrestore\n";
}

void DebugCanvas::triangle_path(double x0, double y0, double x1, double y1, double x2, double y2) {
  *this << "newpath\n"
        << x0 << ' ' << y0 << " moveto\n"
        << x1 << ' ' << y1 << " lineto\n"
        << x2 << ' ' << y2 << " lineto\n"
        << "closepath\n";
}

void DebugCanvas::draw_triangle(double x0, double y0, double x1, double y1, double x2, double y2) {
  triangle_path(x0, y0, x1, y1, x2, y2);
  *this << "0 0 0 setrgbcolor\n0 setlinewidth\nstroke\n";
}

void DebugCanvas::fill_triangle(double x0, double y0, double x1, double y1, double x2, double y2) {
  triangle_path(x0, y0, x1, y1, x2, y2);
  *this << "1 0 0 setrgbcolor\nfill\n";
}

void DebugCanvas::draw_vertex(double x, double y, double r) {
  *this << "newpath\n"
        << x - r << ' ' << y - r << " moveto\n"
        << x + r << ' ' << y - r << " lineto\n"
        << x + r << ' ' << y + r << " lineto\n"
        << x - r << ' ' << y + r << " lineto\n"
        << "closepath\n1 0 0 setrgbcolor\n0 setlinewidth\nfill\n";
}

}  // namespace VUZ
