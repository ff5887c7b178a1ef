#pragma once
// The morph blend: each enabled record of each enabled set moves a group's
// points towards its target by its weight.  An evaluator is built for one
// list of the group and applied once per point, in point order from 0.
#include <cstdint>
#include <vector>

struct Element;
struct MorphRecord;
struct VertexList;
namespace Atlas {
struct ObjectNode;
}

// Which slot of a target a lookup reads.
enum MorphSelector : std::int32_t {
  kMorphSelectThird = 1,
  kMorphSelectPositions = 2,
  kMorphSelectNormals = 3,
  kMorphSelectNormalsNegated = 4,
};

// Refreshes the records' weights from their amount channels at the time
// (none: the weights stay) and answers the overall amount, 1.
double MorphUpdateWeights(Atlas::ObjectNode* firstSet, const double* time);
// The record's amount channel at the time, or its stored weight without one.
double MorphRecordWeightAt(const MorphRecord* record, double time);

// One four-component point blended: base plus the weighted differences.
struct MorphAccumulator {
  float base[4] = {};
  float sums[4] = {};
  double amount = 0;
  void Add(float weight, const float target[4]);
};

class MorphEvaluator {
 public:
  struct Entry {
    const VertexList* source = nullptr;
    std::int32_t next = 0;       // index of the next point to read
    std::int32_t remaining = 0;  // points still to read
    float weight = 0;
  };

  // `start` is 1-based (callers pass 1).  Without a base list every entry
  // is empty, so nothing moves.
  void Build(const Element* group, Atlas::ObjectNode* firstSet, const VertexList* base, std::int32_t selector,
             double amount, std::int32_t start);
  void ApplyPoint(double p[3]);
  void ApplyPoint4(float p[4]);

  const std::vector<Entry>& Entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
  double amount_ = 0;
  bool invert_ = false;
};
