// Whole runs of scene texts: a cloth hanging from two corners keeps its
// pins where the host has them, stays stable and comes to rest when damped,
// and a run repeats byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "plugins/cloth/tests/cloth_scene.h"
#include "plugins/cloth/veltrix_tag.h"

namespace {

// 21 x 21, edge 5, the two top corners pinned; edge springs and dihedral
// hinges.
std::string HangingCloth(const char* springDamping) {
  return std::string("fps 24\nframes 48\ngrid 21 5\npin 0 20\nstretch 1 200 ") + springDamping + "\nbend 3 1 0.1\n";
}

struct Recorded {
  std::vector<std::int32_t> states;
  std::vector<std::int32_t> pinned;  // entry vertices the first weight map pins
  std::vector<std::vector<MeshVertex>> frames;
  std::string obj;
  // The largest move of any vertex from frame k - 1 to frame k.
  float Move(std::size_t k) const {
    float m = 0;
    for (std::size_t i = 0; i < frames[k].size(); ++i) {
      const MeshVertex &a = frames[k][i], &b = frames[k - 1][i];
      m = std::max(m, std::hypot(a.x - b.x, a.y - b.y, a.z - b.z));
    }
    return m;
  }
  float LargestMove(std::size_t from, std::size_t to) const {
    float m = 0;
    for (std::size_t k = from; k < to; ++k) m = std::max(m, Move(k));
    return m;
  }
};

Recorded RunScene(const std::string& text) {
  ClothScene scene;
  std::string error;
  EXPECT_TRUE(ParseClothScene(text, scene, error)) << error;
  Recorded r;
  std::ostringstream obj;
  RunClothScene(scene, [&](std::int32_t frame, CVeltrixTag& tag, std::int32_t state) {
    r.states.push_back(state);
    const CMeshTW* entry = LookupClothObject(tag, SceneClothId(0));
    ASSERT_NE(entry, nullptr);
    // The import orders the vertices its own way: the pins are where the
    // first weight map says.
    if (frame == 0)
      if (const VertexMap* pins = entry->mesh.WeightMap(0))
        for (std::int32_t i = 0; i < pins->weights.Count(); ++i)
          if (pins->weights.At(i) != 0) r.pinned.push_back(i);
    const MeshVertex* v = &entry->mesh.vertices.At(0);
    r.frames.emplace_back(v, v + entry->mesh.vertices.Count());
    WriteEntryObj(obj, *entry);
  });
  r.obj = obj.str();
  return r;
}

TEST(ClothScene, ClothHangingFromTwoCornersKeepsItsPinsAndCalmsDown) {
  const Recorded run = RunScene(HangingCloth("1"));
  ASSERT_EQ(run.states.size(), 49u);
  for (std::int32_t s : run.states) EXPECT_EQ(s, 1);
  ASSERT_EQ(run.pinned.size(), 2u);
  const auto& first = run.frames[0];
  EXPECT_EQ(first[std::size_t(run.pinned[0])].x + first[std::size_t(run.pinned[1])].x, 100.0f);
  for (const auto& f : run.frames) {
    ASSERT_EQ(f.size(), 441u);
    for (const std::int32_t p : run.pinned) {
      EXPECT_EQ(f[std::size_t(p)].x, first[std::size_t(p)].x);
      EXPECT_EQ(f[std::size_t(p)].y, 0.0f);
      EXPECT_EQ(f[std::size_t(p)].z, 0.0f);
    }
    for (const MeshVertex& v : f) ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
  }
  // The top row's middle, (50, 0) at the start, has sagged.
  std::size_t middle = 0;
  while (middle < 441 && !(first[middle].x == 50 && first[middle].y == 0)) ++middle;
  ASSERT_LT(middle, 441u);
  EXPECT_LT(run.frames.back()[middle].y, -1.0f);
  // Its springs damp 2% of critical, so it still bounces on them at the end,
  // but stays stable: no vertex moves an edge length in a frame.
  EXPECT_LT(run.LargestMove(1, 49), 5.0f);
  // The same scene gives the same bytes.
  EXPECT_EQ(RunScene(HangingCloth("1")).obj, run.obj);
}

TEST(ClothScene, HeavilyDampedHangingClothComesToRest) {
  const Recorded run = RunScene(HangingCloth("50"));
  for (std::int32_t s : run.states) EXPECT_EQ(s, 1);
  for (std::size_t k = 39; k < run.frames.size(); ++k) EXPECT_LT(run.Move(k), 0.1f) << k;
}

TEST(ClothScene, ScenesThatCannotBeTakenNameTheirLine) {
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"pin 3\n", "line 1"},                    // no grid yet
      {"grid 4 1\npin 16\n", "line 2"},         // beyond the grid
      {"fps 24\ngrid 1 5\n", "line 2"},         // too small
      {"grid 3 1\nstretch 1 200\n", "line 2"},  // a value missing
      {"frames 4 5\n", "line 1"},               // one too many
      {"wind 3\n", "line 1"},
      {"grid 3 1\nstretch 4 200 1\n", "line 2"},  // no such model
      {"grid 3 1\nbend 0 1 0.1\n", "line 2"},
      {"frames 100001\n", "line 1"},               // a file per frame
      {"substeps 8193\n", "line 1"},               // past the integrator's limit
      {"grid 3 1\nfold 8\n", "line 2"},            // folds only a level grid
      {"self\n", "line 1"},
      {"distance 0\n", "line 1"},
      {"sphere 0 32 16 0 0 0\n", "line 1"},
      {"sphere 50 2 16 0 0 0\n", "line 1"},        // too few segments
      {"plane 100 0 0\n", "line 1"},               // a coordinate missing
      {"box 10 0 0 0 0\n", "line 1"},              // no mass
      {"grid 4 1\npin 0 2147483648\n", "line 2"},  // past a vertex number: not dropped
      {"grid 4 1\npin 99999999999999999999\n", "line 2"},
      {"grid 4 1\npin 3\xff\n", "line 2"},
  };
  for (const auto& c : cases) {
    ClothScene scene;
    std::string error;
    EXPECT_FALSE(ParseClothScene(c.text, scene, error)) << c.text;
    EXPECT_EQ(error.rfind(c.line, 0), 0u) << error;
  }
}

}  // namespace
