#pragma once
// A small frame for the render loop tests: two overlapping quadrilaterals
// (one upright, one tilted so that the two cut through each other) under a
// camera of focal 400, the frame's subpixel window made as the frame set-up
// makes it, and budget helpers that leave a chosen amount free.
#include <cstdint>
#include <map>
#include <vector>

#include "geometry_fixture.h"
#include "renderer/Source/ShadeContext.h"

class RenderSceneTest : public GeometryTest {
 protected:
  // Subpixel colour rows by frame row, each the frame window's width in words.
  using Rows = std::map<std::int32_t, std::vector<std::uint8_t>>;

  void SetUp() override;
  void TearDown() override;

  // Frame size, subpixels per pixel edge, supersampling, render kind.
  static void Frame(std::int32_t width, std::int32_t height, std::int32_t N, bool antialias = true,
                    std::uint32_t kind = 4);
  // The two quadrilaterals, each in its own group; colours set after the
  // facet stages.  Returns the groups.
  std::vector<GroupRec*> TwoQuads(bool transparent = false, std::int32_t grid = 0);
  // Leaves `bytes` free in the memory budget (to 16 bytes); the scene must be
  // built first.
  void LeaveFree(std::uint64_t bytes);
  void ReleaseBallast();
  // Deletes the frame's groups and clears its counters.
  static void ClearScene();
  // Free memory at the slab allocation that makes room for `groups` groups of
  // N rows (whole groups counted; a half adds margin) after the frame's
  // fixed blocks (and its output stream, opened before them when rendering).
  static std::uint64_t FreeForRowGroups(double groups, bool outputOpen = true);
  // The per-thread stepper arrays and neighbour row caches of the frame, as
  // the frame set-up makes them.
  void ThreadStorage(std::int32_t threads, std::int32_t slots = 40, std::int32_t layers = 4);
  // The frame shaded as one slab, its subpixel colour rows as the third pass
  // would take them; the frame's buffers are released again.
  static Rows ShadeSamples();

 private:
  void* ballast_ = nullptr;
  std::vector<std::vector<unsigned char>> storage_;
  std::vector<unsigned char*> slotRows_, sampleRows_;
};
