#pragma once
// Scenes of facets for the ray tracer tests, built outside the memory
// budget: groups with facet chunks of their own and eye-space coordinates,
// linked as the frame's group list, with the frame's scene bounds set.
// Also a brute-force cast that tests every facet.
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <random>
#include <vector>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/RayPool.h"

class RayScene {
 public:
  RayScene();
  ~RayScene();
  RayScene(const RayScene&) = delete;
  RayScene& operator=(const RayScene&) = delete;

  // A new group at the end of the frame's list; ray kinds visible: all.
  // `expected` facets size its first facet chunk.
  GroupRec* AddGroup(std::int32_t cullSide = 0, std::uint32_t expected = 256);
  // A facet of 3 or 4 eye-space corners in the group (its last facet chunk).
  Facet* AddFacet(GroupRec* g, std::initializer_list<std::initializer_list<double>> corners);
  // A facet on existing coordinates (shared vertices).
  Facet* AddFacetOn(GroupRec* g, std::initializer_list<Coord*> corners);
  Coord* AddCoord(double x, double y, double z);
  // The facets between rings + 1 rings of `segments` coordinates (ring r at
  // grid[r * segments]): quads, and triangles at the first and last ring.
  void AddRingFacets(GroupRec* g, const std::vector<Coord*>& grid, int rings, int segments);
  // A box from (a, a, near) to (b, b, far) as six outward quads, each with
  // corners of its own; the group counts its eight corners.
  void AddBox(GroupRec* g, double a, double b, double near, double far);
  // Ends the scene: links the groups and sets the frame's scene bounds.
  void Finish();
  std::uint32_t FacetCount() const { return static_cast<std::uint32_t>(facets_.size()); }
  const std::vector<Facet*>& AllFacets() const { return facets_; }

  // Generated scenes.
  void RandomTriangles(std::uint32_t count, double size, std::uint32_t seed, bool ownGroups = false);
  void QuadGrid(std::uint32_t n);
  // A floor, boxes (quads) and tessellated spheres (triangles and quads).
  void Generated();

 private:
  struct GroupStore {
    std::unique_ptr<GroupRec> group;
    std::vector<std::unique_ptr<unsigned char[]>> chunks;
    std::uint32_t expected;
  };
  std::deque<GroupStore> groups_;
  std::deque<Coord> coords_;
  std::vector<Facet*> facets_;
  std::unordered_map<const GroupRec*, std::size_t> index_;
};

// A record prepared for a cast as every caller prepares one.
void PrepareRay(RayRecord* ray, const double origin[3], const double direction[3], double maximum,
                std::uint32_t kind = 0x7, std::uint32_t thread = 0);
// The nearest hit by the leaf loop's rules over every facet, without leaf boxes.
bool BruteForceCast(RayRecord* ray, const std::vector<Facet*>& facets);
