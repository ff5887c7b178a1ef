#pragma once
// The whole-map strength tools: contrast, blur and mirror.  Blur and
// contrast run inside dialogs that re-apply them on every control change,
// so they keep the map's bytes from before the dialog and always work from
// those: the copy is the undo record on confirm and is put back on cancel.
#include <cstdint>
#include <vector>

#include "animator/groups/strength_mesh.h"

struct GroupMapEntry;

class CToolData {
 public:
  explicit CToolData(GroupMapEntry* map) : map_(map) {}
  virtual ~CToolData() = default;
  CToolData(const CToolData&) = delete;
  CToolData& operator=(const CToolData&) = delete;
  // Saves the map's bytes; 0, or 1 when the tool cannot work on the map.
  virtual std::int32_t Prepare();
  // Puts the saved bytes back (cancel).
  void Restore();
  // The confirmed tool's undo step: the saved bytes as the map's previous ones.
  void RecordUndo();
  GroupMapEntry* Map() const { return map_; }
  const std::vector<std::uint8_t>& Saved() const { return saved_; }

 protected:
  GroupMapEntry* map_;
  std::vector<std::uint8_t> saved_;
};

class CContrastData : public CToolData {
 public:
  using CToolData::CToolData;
  // Both truncated to two decimals; true when either changed.
  bool SetParameters(float amount, float balance);
  // Pushes the saved strengths towards 0 and 255 inside the window the
  // balance sets, by amount smoothstep rounds.
  void Apply();

 private:
  float amount_ = -1;
  float balance_ = -1;
};

class CBlurData : public CToolData {
 public:
  CBlurData(GroupMapEntry* map, bool useNormals) : CToolData(map), useNormals_(useNormals) {}
  // Builds the merged mesh and its edges (quad diagonals included); 1 when
  // the map's group has no edges.
  std::int32_t Prepare() override;
  // Mix and bias truncated to two decimals; a change of use normals
  // rebuilds the mesh from the untouched bytes.  True when anything changed.
  bool SetParameters(float mix, std::int32_t passes, float bias, bool useNormals);
  void Apply();

 private:
  void Pass();

  struct NeighbourSum {
    double weighted = 0;
    double shares = 0;
  };
  // An edge as the passes read it: its ends by number and 1 / its length.
  struct PassEdge {
    std::uint32_t a, b;
    float inverseLength;
  };
  std::vector<PassEdge> passEdges_;
  std::vector<NeighbourSum> sums_;
  std::vector<std::int32_t> vertexMap_;
  std::int32_t passes_ = 1;
  float mix_ = -1;
  float bias_ = -1;
  float biasFactor_ = 1;
  float biasOffset_ = 0;
  bool useNormals_;
  StrengthMesh mesh_;
};

// The mirror tool on a map: builds the mesh, mirrors and writes the bytes
// back after an undo step; false (the map untouched) when the model has no
// two sides along the axis.
bool StrengthMapMirror(GroupMapEntry* map, int axis, int direction);
