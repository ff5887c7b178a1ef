#pragma once
// The element's deformer context: regions, each a box with its own position
// and rotation holding an ordered list of deformers.  Records are named
// fields; the stream (renderer/DeformMgr) holds the only byte layout.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "animator/display/drawing/edge_table.h"
#include "animator/display/vertex/vertex_list.h"
#include "base/fourcc.h"
#include <vector>

#include "renderer/DeformMgr/source/DeformBones.h"
#include "renderer/DeformMgr/source/DeformSettings.h"

struct Element;
struct DeformerContext;

// What a deformer kind receives as the deformer.
struct DeformerRecord {
  DeformerSettings settings;              // id, name id, kind, amount, axis, flags, kind parameters
  std::unique_ptr<std::uint8_t[]> work;   // the kind's work block ('DDSZ' bytes), or none
  std::uint32_t workSize = 0;
  std::int32_t channels[8] = {};          // 0 the amount channel; 1-7 the kind's own
  // The Bones kind's fetched bones and, beside each, its bone element.
  std::vector<BoneRecord> bones;
  std::vector<Element*> boneElements;
};

// What a deformer kind receives as the region.
struct DeformRegionRecord {
  DeformRegionSettings settings;  // id, flags, position, rotation, box and matrices
  std::string name;               // at most 31 bytes
};
constexpr std::size_t kRegionNameMax = 31;

struct DeformerNode {
  DeformerNode* previous = nullptr;
  DeformerNode* next = nullptr;
  DeformerRecord record;
};

struct DeformRegion {
  DeformRegion* previous = nullptr;
  DeformRegion* next = nullptr;
  DeformRegionRecord record;
  // Position, rotation X, Y, Z, box minimum, box maximum; 0 when missing.
  std::int32_t channels[6] = {};
  std::int32_t deformerCount = 0;
  DeformerNode* firstDeformer = nullptr;
  // The display lattice: the twelve box edges in region space as built and
  // as deformed, and the edges joining their points; none when the region
  // has no lattice.
  std::unique_ptr<CVertexListVec<Fxyzw>> baseLattice, deformedLattice;
  std::unique_ptr<EdgeTable> latticeEdges;
};
// Points and edge records of a region's display lattice.
constexpr std::int32_t kLatticePoints = 192, kLatticeEdges = 180;

// The request a context hands the element side (channels, names, undo).
struct DeformerRequest;
using ElementContextCallback = std::int32_t (*)(Atlas::FourCC code, DeformerRequest* request);

struct DeformerContext {
  std::int32_t version = 4;
  std::uint32_t flags = 0;  // bit 0: the origin has been set
  DeformPoint origin{};
  Element* owner = nullptr;
  ElementContextCallback callback = nullptr;
  std::int32_t regionCount = 0;
  DeformRegion* firstRegion = nullptr;
  // What the region lattices were last deformed from (DeformRegionsRefreshAll);
  // empty before the first time.
  std::vector<std::uint8_t> latticeSource;
};
constexpr std::uint32_t kContextOriginSet = 1;
// The channel folder of an element's whole deformation.
constexpr std::int32_t kDeformationFolderId = 30000;
