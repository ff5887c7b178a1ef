#pragma once
// A GI grid of 64 x 64 cells whose points the mesh tests place one by one:
// points of one plane facing the eye, of layer 1 in every quad cell they
// belong to, with light that grows along x and y.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/CellLayers.h"
#include "renderer/Source/GI/Octagon.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/GI/QuadMesh.h"
#include "renderer/Source/GroupRecord.h"
#include "gi_grid_arming.h"

// Points of one plane that join with each other, outside any grid.
struct PlanePointsGI {
  GroupRec group{};
  Facet facet{};
  std::deque<CRPoint> records;
  PlanePointsGI() {
    facet.group = &group;
    facet.plane[2] = -1;
  }
  CSPoint At(std::int32_t x, std::int32_t y) {
    CRPoint& p = records.emplace_back();
    p.facet = &facet;
    p.position[0] = x * 0.01, p.position[1] = y * 0.01, p.position[2] = 10;
    p.normal[2] = -1;
    p.radius = 1;
    CSPoint s;
    s.Init(x, y, &p);
    return s;
  }
};

class GIMeshGridTest : public GIGridFixture {
 protected:
  void Arm(std::int32_t sampleArea, std::int32_t width = 64, std::int32_t height = 64, std::int32_t threads = 1) {
    ArmGridGI(width, height, 1, sampleArea, 0, threads);
    CBufferGI& b = theBufferGI;
    for (std::int32_t y = 0; y < b.mNumLines; ++y)
      for (std::int32_t x = 0; x < b.mNumCols; ++x) b.mLines[std::uint32_t(y)][x] = nullptr;
    facet_.group = &group_;
    facet_.plane[2] = -1;
  }
  // A point of the plane in cell (x, y), of layer 1 in every quad cell it
  // belongs to, with light that grows along x and y.
  CSPoint Put(std::int32_t x, std::int32_t y, std::uint32_t flags) {
    auto* p = static_cast<CRPoint*>(theBufferGI.mLineStore.Alloc(gPointSizes.point, y));
    EXPECT_NE(p, nullptr);
    std::memset(static_cast<void*>(p), 0, gPointSizes.point);
    p->flags = flags;
    p->facet = &facet_;
    // On the plane z = 10 the screen camera looks at, as the gather files it.
    p->position[0] = (x + 0.5) * 10 / 320, p->position[1] = (y + 0.5) * 10 / 320, p->position[2] = 10;
    p->normal[2] = -1;
    p->radius = float(0.85 * theBufferGI.mQuadSize * 10 / 320);
    if (flags & kPointComputed) {
      p->octagon = &octagons_.emplace_back();
      InitOctagon(p, p->octagon, 0.85f * float(theBufferGI.mQuadSize));
    }
    for (int k = 0; k < 3; ++k) {
      p->irradiance[k] = Linear(x, y, k);
      p->lightDirection[k] = 2 * Linear(x, y, k);
    }
    const std::int32_t q = theBufferGI.mQuadSize;
    for (std::int32_t cy = (y - 1) / q * q; cy <= y; cy += q)
      for (std::int32_t cx = (x - 1) / q * q; cx <= x; cx += q) {
        if (cx < 0 || cy < 0) continue;
        GICellTest t;
        t.Init(x, y, cx, cy, q);
        if (t.Inside()) EXPECT_TRUE(t.SetLayer(p, 1));
      }
    CRPoint*& cell = theBufferGI.mLines[std::uint32_t(y)][x];
    p->link = cell;
    cell = p;
    CSPoint s;
    s.Init(x, y, p);
    return s;
  }
  static float Linear(std::int32_t x, std::int32_t y, int k) { return 0.1f + 0.05f * x + 0.02f * y + 0.1f * k; }
  static void Light(const CSPoint& s, float v) {
    for (int k = 0; k < 3; ++k) s.mRPoint->irradiance[k] = s.mRPoint->lightDirection[k] = v;
  }
  GroupRec group_{};
  Facet facet_{};
  std::deque<COctagon> octagons_;
};
