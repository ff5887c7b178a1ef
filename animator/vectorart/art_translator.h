// Turns a parsed document into a translated one: the same layers and
// groups, and for every path, compound path and clipping mask a group of
// regions holding sampled stroke outlines and a surface of hulls.
#pragma once

#include <vector>

#include "animator/vectorart/import_stats.h"
#include "animator/vectorart/parsed_art.h"
#include "animator/vectorart/path_clipper.h"
#include "animator/vectorart/translated_art.h"

namespace VUZ {

struct TranslateOptions {
  enum SampleMethod : std::int32_t { Uniform = 0, AdaptiveDistance = 1, AdaptiveDistanceAngle = 2, Anchors = 3 };
  std::int32_t sampleMethod = AdaptiveDistanceAngle;
  bool keepLinesStraight = false;
  double sampleDensity = 1.0;
  double distanceTolerance = 0.2;
  double angleTolerance = 0.05235987755982988;
};


class Translator {
 public:
  Translator() = default;
  virtual ~Translator() = default;
  // Null for a root that is not a parsed document.
  Id<AObject> translate(const Id<DObject>& root, const TranslateOptions& options);
  const TranslationStats& stats() const { return stats_; }

 protected:
  virtual void translateGroupContents(const Group<DObject>& group);
  virtual void translateDocument(const Document<DObject>& document);
  virtual void translateLayer(const Layer<DObject>& layer);
  virtual void translateGroup(const Group<DObject>& group);
  virtual void translateCompoundPath(const DCompoundPath& path);
  virtual void translateClippingMask(const DClippingMask& mask);
  virtual void translatePath(const DPath& path);
  virtual void translateRegion(const DPath& reference, const TranslationSampleGroup& group, std::string name);

  void flattenHierarchy(const Group<DObject>& group, std::vector<Id<DObject>>& list) const;
  const DPath* getReferencePath(const DCompoundPath& path) const;
  void compoundPaths(const DCompoundPath& path, std::vector<Id<DObject>>& paths) const;
  std::vector<TranslationSampleGroup> processCompoundPath(const DCompoundPath& path) const;
  TranslationSample sample(const DPath& path) const;
  TranslationSampleGroup sample(const std::vector<Id<DObject>>& paths) const;

 private:
  Id<DObject> source_;
  Id<AObject> result_;
  TranslateOptions options_;
  TranslationStats stats_;
};

// The parsed and the translated art destroyed (either may be NullId) and
// both id spaces emptied, as a reader leaves them when done with a file.
void releaseArt(Id<DObject> parsed, Id<AObject> translated);

}  // namespace VUZ
