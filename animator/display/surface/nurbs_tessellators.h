#pragma once
// The three tessellation methods a surface's display setting picks: the
// control net as lines, a uniform grid of quads evaluated afterwards from its
// samples, and the trimmed method, which produces nothing.
#include <cstdint>

#include "animator/display/surface/nurb_services.h"

class NURBTesselateControl : public NURBTesselator {
 public:
  // One vertex per control point of every valid patch, at the point itself,
  // with the surface normal at its net parameter; lines join neighbours
  // along both directions, the last row and column included.
  bool Tesselate(NURBSurfaceData* surface, std::unique_ptr<VertexList>* positions,
                 std::unique_ptr<VertexList>* normals, std::unique_ptr<VertexList>* parameters,
                 std::unique_ptr<PolygonSet>* polygons, std::vector<ParameterRecord>* samples) override;
};

class NURBTesselateUniform : public NURBTesselator {
 public:
  // Counts below 2 count as 2: a grid needs both ends of the domain.
  NURBTesselateUniform(std::int32_t countU, std::int32_t countV);
  bool Tesselate(NURBSurfaceData* surface, std::unique_ptr<VertexList>* positions,
                 std::unique_ptr<VertexList>* normals, std::unique_ptr<VertexList>* parameters,
                 std::unique_ptr<PolygonSet>* polygons, std::vector<ParameterRecord>* samples) override;
  std::int32_t CountU() const { return countU_; }
  std::int32_t CountV() const { return countV_; }

 private:
  std::int32_t countU_, countV_;
};

class NURBTesselateTrimmed : public NURBTesselator {
 public:
  NURBTesselateTrimmed(double first, double second, double third) : settings_{first, second, third} {}
  bool Tesselate(NURBSurfaceData*, std::unique_ptr<VertexList>*, std::unique_ptr<VertexList>*,
                 std::unique_ptr<VertexList>*, std::unique_ptr<PolygonSet>*,
                 std::vector<ParameterRecord>*) override {
    return false;
  }

 private:
  double settings_[3];
};
