// A text dump of a parsed tree and its statistics, for golden files: one
// line per object, indented by depth, then one line per statistics entry.
#pragma once

#include <sstream>
#include <string>

#include "animator/vectorart/import_stats.h"
#include "animator/vectorart/parsed_art.h"
#include "animator/vectorart/tests/side_reset.h"

namespace VUZ::testing {

// Uses the stream's default six significant digits, so a channel of 10/255 is written as
// 0.0392157. Golden files hold that rounded text, and changing the precision here invalidates
// them.
inline std::string colour(const Color& c) {
  std::ostringstream out;
  out << "(" << c.red << " " << c.green << " " << c.blue << ")";
  return out.str();
}

// Writes one object and then its children, depth first. The casts are tested one after another,
// and each that succeeds appends its fields to the same line. The object must not be null, since
// its type is read at once.
inline void dumpObject(std::ostream& out, const Object<DObject>* o, int depth) {
  out << std::string(2 * depth, ' ') << ObjectType<DObject>::typeToName(o->type()) << " \"" << o->getName() << "\"";
  if (const auto* layer = dynamic_cast<const Layer<DObject>*>(o))
    out << " visible " << layer->getVisible() << " colour " << colour(layer->getColor()) << " dim "
        << layer->getDimPercent() << " index " << layer->getColorIndex();
  if (const auto* mask = dynamic_cast<const DClippingMask*>(o))
    out << " mask \"" << (mask->getClippingMask().isValid() ? mask->getClippingMask()->getName() : "") << "\"";
  if (const auto* path = dynamic_cast<const DPath*>(o)) {
    // Ends the line itself, because the segment lines have to start below it.
    out << " fill " << path->getFillPath() << " " << colour(path->getFillColor()) << " stroke " << path->getStrokePath()
        << " " << colour(path->getStrokeColor()) << " width " << path->getStrokeWidth() << " miter "
        << path->getMiterLimit() << " close " << path->getClosePath() << " rule " << path->getFillRule() << "\n";
    for (unsigned i = 0; i < path->numSegments(); ++i) {
      Point p[4];
      path->at(i).points(p);
      out << std::string(2 * depth + 2, ' ') << "segment join " << path->at(i).joinType();
      for (const Point& q : p) out << " " << q.x << "," << q.y;
      out << "\n";
    }
    // Leaves before the shared newline, which would add a blank line after the segments.
    return;
  }
  out << "\n";
  // childAt() yields null past the last child, and that ends the loop.
  for (unsigned i = 0; const Object<DObject>* c = childAt(o, i); ++i) dumpObject(out, c, depth + 1);
}

// A null document is allowed: both casts and the tree walk are skipped, and the text then consists
// of the statistics alone. This lets a failed parse be dumped like any other.
inline std::string dump(const Object<DObject>* document, const ImportStats& stats) {
  std::ostringstream out;
  if (const auto* d = dynamic_cast<const Document<DObject>*>(document)) {
    const BBox& b = d->getBoundingBox();
    out << "box " << b.minX << " " << b.minY << " " << b.maxX << " " << b.maxY << " size " << d->getArtSize().width
        << " x " << d->getArtSize().height << "\n";
  }
  if (document) dumpObject(out, document, 0);
  for (const ImportedEntry& e : stats.importedStats())
    out << "imported \"" << e.name << "\" " << e.typeName << " lines " << e.startLine << "-" << e.endLine
        << " children " << e.childCount << " note \"" << e.note << "\"\n";
  for (const IgnoredEntry& e : stats.ignoredStats())
    out << "ignored " << e.kind << " lines " << e.startLine << "-" << e.endLine << " " << e.reason << "\n";
  return out.str();
}

}  // namespace VUZ::testing
