/*
 * Walks the parsed tree depth first and builds the translated tree alongside it. Each layer, group
 * and region is created, filled and then closed with elevateContainer, and that order must hold
 * for later objects to land in the right container. Paths are sampled into points, clipped into
 * groups of outlines, and passed to translateRegion, which emits the strokes and the fill. Options
 * and the result are kept in members, so one translator handles one document at a time.
 */
#include "animator/vectorart/art_translator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "animator/vectorart/art_parser.h"
#include "animator/vectorart/curve_sampling.h"

namespace VUZ {

Id<AObject> Translator::translate(const Id<DObject>& root, const TranslateOptions& options) {
  const auto* document = deref_cast<Document<DObject>>(root);
  // A wrong root returns before any member changes, so the previous result and options stay in
  // place.
  if (!document || document->type() != ObjectType<DObject>::kDocument) return Id<AObject>::NullId;
  source_ = root;
  options_ = options;
  translateDocument(*document);
  return result_;
}

void Translator::translateDocument(const Document<DObject>& document) {
  result_ = Document<AObject>::create();
  auto* out = deref_cast<Document<AObject>>(result_);
  out->setName(document.getName());
  out->setLockedState(document.getLockedState());
  out->setFilename(document.getFilename());
  out->setArtSize(document.getArtSize());
  translateGroupContents(document);
}

void Translator::translateGroupContents(const Group<DObject>& group) {
  using T = ObjectType<DObject>;
  for (auto i = group.back(); i != group.infront(); ++i) {
    const Object<DObject>* child = i->get();
    if (!child) continue;
    const T::Types type = child->type();
    switch (type) {
      case T::kPath: translatePath(static_cast<const DPath&>(*child)); break;
      case T::kGroup: translateGroup(static_cast<const Group<DObject>&>(*child)); break;
      case T::kLayer: translateLayer(static_cast<const Layer<DObject>&>(*child)); break;
      case T::kCompoundPath: translateCompoundPath(static_cast<const DCompoundPath&>(*child)); break;
      case T::kClippingMask: translateClippingMask(static_cast<const DClippingMask&>(*child)); break;
      // Skipped kinds do not reach the progress callback either.
      default: continue;  // a kind this walk cannot draw; its siblings still can
    }
    // A true answer ends the walk of this container only. The caller still closes its container,
    // and the enclosing loop asks the callback again after its own child.
    if (progressCallback && progressCallback(1, static_cast<std::uint32_t>(type))) return;
  }
}

void Translator::translateLayer(const Layer<DObject>& layer) {
  auto* out = deref_cast<Layer<AObject>>(Layer<AObject>::create(Id<AObject>::NullId));
  out->setName(layer.getName());
  out->setVisible(layer.getVisible());
  out->setPreview(layer.getPreview());
  out->setEnabled(layer.getEnabled());
  out->setPrinting(layer.getPrinting());
  out->setDimmed(layer.getDimmed());
  out->setDimPercent(layer.getDimPercent());
  out->setHasMultiLayerMasks(layer.getHasMultiLayerMasks());
  out->setTemplate(layer.getTemplate());
  out->setColorIndex(layer.getColorIndex());
  out->setColor(layer.getColor());
  translateGroupContents(layer);
  // Must follow the contents: it leaves the layer, so that the next sibling is placed beside it
  // and not inside it.
  elevateContainer<AObject>();
}

void Translator::translateGroup(const Group<DObject>& group) {
  Group<AObject>::create(Id<AObject>::NullId)->setName(group.getName());
  translateGroupContents(group);
  elevateContainer<AObject>();
}

// Turns a path into points whose parameter is the segment index plus the position within the
// segment, so 2.5 lies at parameter 0.5 of segment 2. An empty result means there is nothing to
// draw, and callers have to check for it.
TranslationSample Translator::sample(const DPath& path) const {
  TranslationSample s;
  if (path.numSegments() == 0) return s;
  s.points.emplace_back(0, path.at(0).startPoint());
  for (unsigned i = 0; i < path.numSegments(); ++i) {
    const DSegment& segment = path.at(i);
    // A segment that is a mere point adds nothing, yet its index still counts in the parameters of
    // later segments.
    if (segment.isPoint()) continue;
    std::vector<PathPoint> entries;
    if ((options_.keepLinesStraight && segment.isLine()) || options_.sampleMethod > TranslateOptions::AdaptiveDistanceAngle ||
        options_.sampleMethod < 0)
      entries = {{0, segment.endPoint()}, {1, segment.endPoint()}};
    else if (options_.sampleMethod == TranslateOptions::Uniform)
      entries = CU::sampleUniform(segment, options_.sampleDensity);
    else if (options_.sampleMethod == TranslateOptions::AdaptiveDistance)
      entries = CU::sampleAdaptiveDistance(segment, options_.distanceTolerance);
    else
      entries = CU::sampleAdaptiveDistanceAngle(segment, options_.distanceTolerance, options_.angleTolerance);
    // The clipper drops the repeats where segments meet; a stroke left unclipped needs them gone too.
    for (const PathPoint& p : entries)
      if (!(p.point == s.points.back().point)) s.points.emplace_back(double(i) + p.parameter, p.point);
  }
  s.closed = path.isClosed() || path.getClosePath();
  // One coordinate off the clipper's grid drops the whole path, not just the offending point.
  if (!Clipper::OnGrid(s)) {
    std::fprintf(stderr, "WARNING: \"%s\" has a coordinate too large to import; it is left out\n",
                 path.getName().c_str());
    return {};
  }
  return s;
}

TranslationSampleGroup Translator::sample(const std::vector<Id<DObject>>& paths) const {
  TranslationSampleGroup group;
  for (const Id<DObject>& id : paths)
    if (const auto* path = deref_cast<DPath>(id)) {
      // Ids that are not paths, and paths sampled to nothing, are left out, so the group may be
      // shorter than the list or empty.
      TranslationSample s = sample(*path);
      if (!s.points.empty()) group.push_back(std::move(s));
    }
  return group;
}

void Translator::translatePath(const DPath& path) {
  TranslationSample s = sample(path);
  if (s.points.empty()) return;
  // Only closed outlines go through the self-intersection filter, which may split one path into
  // several regions. An open path becomes a single region exactly as sampled.
  if (s.closed) {
    for (const TranslationSampleGroup& group : Clipper::FilterSelfIntersections(path.getFillRule(), s))
      translateRegion(path, group, path.getName());
  } else {
    translateRegion(path, {std::move(s)}, path.getName());
  }
}

void Translator::flattenHierarchy(const Group<DObject>& group, std::vector<Id<DObject>>& list) const {
  for (auto i = group.back(); i != group.infront(); ++i) {
    const Object<DObject>* child = i->get();
    if (!child) continue;
    // A compound path is listed whole and not descended into, because its paths have to be clipped
    // together under its own fill rule. Other containers dissolve into their contents.
    if (child->type() == ObjectType<DObject>::kPath || child->type() == ObjectType<DObject>::kCompoundPath)
      list.push_back(*i);
    else if (child->isContainer())
      flattenHierarchy(static_cast<const Group<DObject>&>(*child), list);
  }
}

// A compound path nested in another stands for its own paths, in its place.
void Translator::compoundPaths(const DCompoundPath& path, std::vector<Id<DObject>>& paths) const {
  std::vector<Id<DObject>> list;
  flattenHierarchy(path, list);
  // The recursion keeps drawing order: A, (B, C), D comes out as A, B, C, D.
  for (const Id<DObject>& id : list) {
    if (const auto* nested = deref_cast<DCompoundPath>(id))
      compoundPaths(*nested, paths);
    else
      paths.push_back(id);
  }
}

const DPath* Translator::getReferencePath(const DCompoundPath& path) const {
  std::vector<Id<DObject>> list;
  compoundPaths(path, list);
  // The first path in drawing order lends its colours, stroke and lock state to the whole
  // compound; null means the compound holds no path.
  for (const Id<DObject>& id : list)
    if (const auto* p = deref_cast<DPath>(id)) return p;
  return nullptr;
}

std::vector<TranslationSampleGroup> Translator::processCompoundPath(const DCompoundPath& path) const {
  std::vector<Id<DObject>> list;
  compoundPaths(path, list);
  if (list.empty()) return {};
  // All outlines are sampled into one group before clipping, so that one can cut a hole in
  // another. The fill rule is the compound's, not that of its paths.
  return DCompoundPathClipper::Process(path.getFillRule(), sample(list));
}

void Translator::translateCompoundPath(const DCompoundPath& path) {
  const DPath* reference = getReferencePath(path);
  if (!reference) return;
  for (const TranslationSampleGroup& group : processCompoundPath(path)) translateRegion(*reference, group, path.getName());
}

void Translator::translateClippingMask(const DClippingMask& mask) {
  std::vector<Id<DObject>> list;
  flattenHierarchy(mask, list);
  if (list.empty()) return;
  // The clipping outlines: one path's, or a compound clipping path's paths,
  // whose union clips.
  TranslationSampleGroup clips;
  // Tells two cases apart that both leave clips empty: no clipping path at all, where the content
  // is drawn unclipped, and outlines that were all left out, where nothing is drawn.
  bool clipped = true;
  if (const auto* clipPath = deref_cast<DPath>(mask.getClippingMask())) {
    clips.push_back(sample(*clipPath));
  } else if (const auto* clipCompound = deref_cast<DCompoundPath>(mask.getClippingMask())) {
    std::vector<Id<DObject>> paths;
    compoundPaths(*clipCompound, paths);
    clips = sample(paths);
  } else {
    // Without a path to clip with, the content comes across as drawn.
    stats_.addIssue("WARNING: Clipping mask without clipping path");
    clipped = false;
  }
  // An outline left out (off the grid) clips nothing.
  clips.erase(std::remove_if(clips.begin(), clips.end(), [](const TranslationSample& c) { return c.points.empty(); }),
              clips.end());
  for (const Id<DObject>& id : list) {
    const DPath* reference = nullptr;
    int rule = DPath::NonZero;
    std::vector<TranslationSampleGroup> groups;
    if (const auto* path = deref_cast<DPath>(id)) {
      TranslationSample s = sample(*path);
      if (s.points.empty()) continue;
      reference = path, rule = path->getFillRule();
      // A single path is wrapped as one group of one outline, so paths and compounds share the
      // code below.
      groups.push_back({std::move(s)});
    } else if (const auto* compound = deref_cast<DCompoundPath>(id)) {
      reference = getReferencePath(*compound), rule = compound->getFillRule();
      // The compound is resolved into regions first, and the mask is then applied to those.
      groups = processCompoundPath(*compound);
    }
    if (!reference) continue;
    if (!clipped) {
      // Regions take the mask's name here, not the name of the path they came from.
      for (const TranslationSampleGroup& group : groups) translateRegion(*reference, group, mask.getName());
      continue;
    }
    if (clips.empty()) continue;  // a clip left out leaves nothing visible
    for (const TranslationSampleGroup& group : DClippingMaskClipper::Process(clips, rule, groups))
      translateRegion(*reference, group, mask.getName());
  }
}

// Writes one group for the region, with its strokes first and its fill surface after them. Paint
// comes from the reference path, which for a compound is its first path. A reference with neither
// stroke nor fill still leaves a named, empty group.
void Translator::translateRegion(const DPath& reference, const TranslationSampleGroup& group, std::string name) {
  Id<AObject> region = Group<AObject>::create(Id<AObject>::NullId);
  region->setName(name);
  region->setLockedState(reference.getLockedState());
  if (reference.getStrokePath()) {
    for (const TranslationSample& s : group) {
      // A single point has no length to stroke.
      if (s.points.size() < 2) continue;
      auto* out = deref_cast<ADiscretizedPath>(ADiscretizedPath::create(Id<AObject>::NullId));
      out->setName(name);
      out->setLockedState(reference.getLockedState());
      out->setStrokeColor(reference.getStrokeColor());
      out->setStrokeWidth(reference.getStrokeWidth());
      out->setClosePath(s.closed);
      out->append(s.points.front());
      out->append(s.points);
      // Sampling covers only the path's own segments, so the gap between last and first point is
      // filled here. With a density of 1 and a gap of 4, spacing is 1 and the step is 0.25 of the
      // edge. A gap no longer than one spacing gets no extra points.
      if (s.closed && !options_.keepLinesStraight) {
        const Point a = s.points.back().point, b = s.points.front().point;
        const double d = std::hypot(b.x - a.x, b.y - a.y), spacing = 1 / options_.sampleDensity;
        if (d > spacing) {
          const std::vector<PathPoint> edge = CU::sampleLineUniform(DSegment(a, b, DSegment::Smooth), spacing / d);
          // The edge's last sample is left off because the edge ends on the outline's first point.
          out->append(edge.begin(), std::prev(edge.end()));
        }
      }
    }
  }
  if (reference.getFillPath()) {
    auto* surface = deref_cast<ASurface>(ASurface::create(Id<AObject>::NullId));
    surface->setName(name);
    surface->setFillColor(reference.getFillColor());
    surface->setFillStyle(reference.getFillStyle());
    for (const TranslationSample& s : group)
      if (s.points.size() > 2) surface->addHull(s.points);
  }
  elevateContainer<AObject>();
}

// The trees are destroyed while their ids still resolve, and only then are the id spaces purged
// and the current containers reset. The purge is not limited to these two trees, so no other art
// may be in use at this point.
void releaseArt(Id<DObject> parsed, Id<AObject> translated) {
  if (parsed.isValid()) parsed->destroy();
  if (translated.isValid()) translated->destroy();
  purge<DObject>();
  purge<AObject>();
  resetContainer<DObject>();
  resetContainer<AObject>();
}

}  // namespace VUZ
