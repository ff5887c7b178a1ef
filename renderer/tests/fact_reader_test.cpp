// The FACT model reader: a FORM 'GRUP' of an object file into a group.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <numbers>

#include "frame_builder.h"
#include "geometry_fixture.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/FactReader.h"
#include "renderer/Source/FactReading.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/VertexProcessing.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/files/BufferedFile.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                                        void (*)(const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void*);

// The most heap memory held beside the budget's charge while recording, as
// seen at each allocation (before it: a budgeted block is charged just
// after it is taken).
struct HeapBesideBudget {
  static inline std::atomic<bool> recording{false};
  static inline std::atomic<std::int64_t> held{0}, most{0};
  static std::int64_t Charged() {
    std::uint64_t charged = 0;
    GetMemoryStats(nullptr, &charged, nullptr, nullptr);
    return std::int64_t(charged);
  }
  static void Taken(const volatile void*, std::size_t size) {
    if (!recording) return;
    const std::int64_t beside = held.fetch_add(std::int64_t(size)) - Charged();
    for (std::int64_t m = most; beside > m && !most.compare_exchange_weak(m, beside);) {
    }
  }
  static void Freed(const volatile void* p) {
    if (recording && p) held -= std::int64_t(__sanitizer_get_allocated_size(p));
  }
  // Runs `read` and answers the most it held beside the budget, less what
  // it held at the start.
  static std::int64_t During(const std::function<void()>& read) {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(Taken, Freed) != 0;
    if (!installed) return -1;
    held = 0;
    most = -Charged();
    const std::int64_t start = most;
    recording = true;
    read();
    recording = false;
    return most - start;
  }
};
#endif

int gProgressCalls = 0;
int gCancelAt = 0;
void CancelLater() {
  if (++gProgressCalls == gCancelAt) HostRecordSet32(kHRAbortRequest, 1);
}

// Bits of the information flags of the objects' 'GINF'.
constexpr std::uint32_t kInfoColours = 0x200000, kInfoNormals = 0x400000, kInfoHair = 0x1000000;

class FactReaderTest : public GeometryTest {
 protected:
  void SetUp() override {
    GeometryTest::SetUp();
    gRenderScene.vertexColours = true;
  }
  void TearDown() override {
    Close();
    GeometryTest::TearDown();
  }

  // Reads the file's first group, with the object's records; the group left
  // in the frame, or null (an error, or a group finished without facets).
  GroupRec* Read(const std::vector<FactChunk>& chunks) { return ReadFile(ObjectFile({GroupForm(chunks)}, nullptr), 12); }
  GroupRec* ReadFile(const std::vector<std::uint8_t>& bytes, std::int64_t offset) {
    Close();
    UEInitialize();
    const std::string records = Scratch() + "records";
    ByteWriter w;
    AddObjectRecords(w, matrix_, {-3, -3, 10, 3, 3, 10}, info_, more_);
    WriteBytes(records, w.Bytes());
    UFGetPathFile(records.c_str(), &gControlFile);
    EXPECT_TRUE(OpenInFile(gControlFile));
    const std::string path = Scratch() + "model.fact";
    WriteBytes(path, bytes);
    UFGetPathFile(path.c_str(), &stream_);
    EXPECT_TRUE(OpenInFile(stream_));
    gRenderScene.firstGroup = gRenderScene.lastGroup = nullptr;
    ReadGRUP(stream_, 0, offset);
    return gRenderScene.lastGroup;
  }
  void Close() {
    for (UFFileRec** f : {&stream_, &gControlFile}) {
      if (!*f) continue;
      CloseInFile(*f);
      UFReleaseFile(*f);
      *f = nullptr;
    }
  }
  std::int64_t StreamPosition() const { return GetInFilePos(stream_); }

  // An attribute record whose shading level draws the group as its outline
  // (wireframe), with `flags` added to its first word.
  void Attributes(std::uint16_t flags) {
    ByteWriter w;
    w.Text("GATR").BE32(kGATRSize).BE16(std::uint16_t(0x0F00 | flags)).U8(255).U8(10).U8(20).U8(30).Zeros(kGATRSize - 6);
    more_ = w.Bytes();
  }
  // An outline record that draws the edges of complex polygons.
  void PolygonOutlines() {
    ByteWriter w;
    w.Text("GOUT").BE32(kGOUTSize).BE32(0x80000000u).U8(255).U8(1).U8(2).U8(3).F32(1.5f).Zeros(16);
    more_ = w.Bytes();
  }

  // Points on a circle of radius 3, 10 ahead: any three are a triangle, four
  // in order a convex quadrilateral.
  static FactChunk Points(std::size_t n) {
    std::vector<std::array<float, 3>> p;
    for (std::size_t i = 0; i < n; ++i) {
      const double a = static_cast<double>(i % 12) * std::numbers::pi / 6;
      p.push_back({float(3 * std::cos(a)), float(3 * std::sin(a)), 10});
    }
    return {"CORD", Coordinates(p)};
  }
  static FactChunk Elements(const std::function<void(ByteWriter&)>& add) {
    ByteWriter w;
    add(w);
    return {"ELEM", w.Bytes()};
  }
  // The facets as (corners, vertex indices from 1).
  static std::vector<std::vector<std::uint32_t>> Shapes(GroupRec* g) {
    std::vector<std::vector<std::uint32_t>> out;
    if (!g) return out;
    for (Facet* f : Facets(g)) {
      std::vector<std::uint32_t> v;
      for (std::uint32_t k = 0; k < FacetVertexCount(f); ++k) v.push_back(GetIndexCoord(g, f->vertex[k]) + 1);
      out.push_back(v);
    }
    return out;
  }

  // 600 vertices off one plane: four in a row make a bent quadrilateral.
  // Every `odd`-th one, when given, has no number or an infinity in it.
  static FactChunk BentGrid(int odd = 0) {
    std::vector<std::array<float, 3>> p;
    for (int i = 0; i < 600; ++i) {
      p.push_back({float(i % 25) * 0.24f - 3, float(i / 25) * 0.25f - 3, float(10 + (i * 7 % 5) * 0.3)});
      if (odd && i % odd == 0) p.back()[i % 3] = i % 2 ? NAN : (i % 4 ? INFINITY : -INFINITY);
    }
    return {"CORD", Coordinates(p)};
  }
  // Element k over BentGrid: a quadrilateral, a triangle, a line, a point or
  // nothing, with the four split modes and colours of its own; `bad` puts an
  // index past the vertices in it.
  static void AddMixedFacet(ByteWriter& w, std::uint32_t k, bool bad = false) {
    const std::uint32_t a = 1 + k % 570;
    std::array<std::uint32_t, 4> v{a, a + 1, a + 26, a + 25};
    const std::uint32_t shape = k % 7;
    if (shape == 4) v[3] = 0;
    if (shape == 5) v[2] = v[3] = 0;
    if (shape == 6) v = {k % 3 ? a : 0, 0, 0, 0};
    if (bad) v[1] = 601;
    AddFacetElement(w, std::uint8_t(k % 4), {255, std::uint8_t(k), std::uint8_t(k >> 8), 7}, v, 2);
  }
  static constexpr std::int64_t kMixedFacetBytes = 14;

  // What a read leaves: every facet record (vertices as indices from 1, the
  // group pointer cleared), the error, where the stream stopped and the
  // counters it moved.
  struct Outcome {
    std::vector<std::vector<std::uint8_t>> facets;
    std::string error;
    std::int64_t position;
    std::uint32_t split, polygons;
  };
  // The file read with the render threads set to `threads`, ray traced or
  // not; the group is dropped from the frame after.
  Outcome ReadOn(std::int32_t threads, bool rayTraced, const std::vector<std::uint8_t>& file) {
    return OutcomeOf(ReadAt(threads, rayTraced, file));
  }
  GroupRec* ReadAt(std::int32_t threads, bool rayTraced, const std::vector<std::uint8_t>& file) {
    const std::int32_t before = RendererPreferences().threadCount;
    RendererPreferences().threadCount = threads;
    gRenderScene.RayTracingActive = rayTraced;
    gRenderScene.counters.quadsSplit = gRenderScene.counters.complexPolygons = 0;
    GroupRec* group = ReadFile(file, 12);
    RendererPreferences().threadCount = before;
    return group;
  }
  Outcome OutcomeOf(GroupRec* group) {
    Outcome r{{}, ErrorId() + " " + ErrorText(), StreamPosition(), gRenderScene.counters.quadsSplit,
              gRenderScene.counters.complexPolygons};
    if (group) {
      for (Facet* f : Facets(group)) {
        std::vector<std::uint8_t> bytes(group->facetSize);
        std::memcpy(bytes.data(), f, bytes.size());
        std::memset(bytes.data() + offsetof(Facet, group), 0, sizeof(GroupRec*));
        const std::uint32_t corners = FacetVertexCount(f);
        for (std::uint32_t k = 0; k < 4; ++k) {
          // Slots past a line's corners hold its widths; a triangle's fourth, if any, a corner.
          if (k >= corners && !(corners == 3 && f->vertex[3])) continue;
          const std::uint32_t index = f->vertex[k] ? GetIndexCoord(group, f->vertex[k]) + 1 : 0;
          std::memcpy(bytes.data() + offsetof(Facet, vertex) + k * sizeof(Coord*), &index, sizeof index);
          std::memset(bytes.data() + offsetof(Facet, vertex) + k * sizeof(Coord*) + sizeof index, 0,
                      sizeof(Coord*) - sizeof index);
        }
        r.facets.push_back(bytes);
      }
    }
    gRenderScene.firstGroup = gRenderScene.lastGroup = nullptr;
    return r;
  }
  static void ExpectSameOutcome(const Outcome& many, const Outcome& one) {
    EXPECT_EQ(many.error, one.error);
    EXPECT_EQ(many.position, one.position);
    EXPECT_EQ(many.split, one.split);
    EXPECT_EQ(many.polygons, one.polygons);
    ASSERT_EQ(many.facets.size(), one.facets.size());
    for (std::size_t k = 0; k < one.facets.size(); ++k) ASSERT_EQ(many.facets[k], one.facets[k]) << "facet " << k;
  }

  Matrix4Values matrix_ = kIdentityValues;
  std::uint32_t info_ = 0;
  std::vector<std::uint8_t> more_;
  UFFileRec* stream_ = nullptr;
};

using Shape = std::vector<std::vector<std::uint32_t>>;

TEST_F(FactReaderTest, IndexWidthFollowsTheVertexCount) {
  struct Case {
    std::size_t vertices;
    int width;
  } cases[] = {{255, 1}, {256, 2}, {300, 2}, {65535, 2}, {65536, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(IndexWidth(static_cast<unsigned>(c.vertices)), c.width) << c.vertices;
    const auto last = static_cast<std::uint32_t>(c.vertices);
    GroupRec* g = Read({Points(c.vertices), Elements([&](ByteWriter& w) {
                          AddFacetElement(w, 0, {}, {last, last - 1, 1, 0}, c.width);
                        })});
    ASSERT_NE(g, nullptr) << ErrorId();
    EXPECT_EQ(ErrorId(), "none") << c.vertices;
    EXPECT_EQ(Shapes(g), (Shape{{last, last - 1, 1}})) << c.vertices;
    gRenderScene.firstGroup = gRenderScene.lastGroup = nullptr;
  }
}

TEST_F(FactReaderTest, FacetElements) {
  struct Case {
    const char* name;
    std::array<std::uint32_t, 4> indices;
    std::uint8_t split;
    Shape shapes;
  } cases[] = {
      {"line", {5, 6, 0, 9}, 0, {{5, 6}}},
      {"nothing", {0, 6, 7, 8}, 0, {}},
      {"point", {3, 0, 0, 0}, 0, {{3}}},
      {"triangle", {1, 2, 3, 0}, 0, {{1, 2, 3}}},
      {"quad kept", {1, 2, 3, 4}, 0, {{1, 2, 3, 4}}},
      {"quad split", {1, 2, 3, 4}, 1, {{3, 4, 1}, {1, 2, 3}}},
  };
  for (const Case& c : cases) {
    gRenderScene.firstGroup = gRenderScene.lastGroup = nullptr;
    GroupRec* g = Read({Points(10), Elements([&](ByteWriter& w) { AddFacetElement(w, c.split, {}, c.indices, 1); })});
    EXPECT_EQ(ErrorId(), "none") << c.name;
    EXPECT_EQ(g == nullptr, c.shapes.empty()) << c.name;  // a group without facets leaves the frame
    EXPECT_EQ(Shapes(g), c.shapes) << c.name;
  }
  // A split keeps the cut-off corner with each triangle in mode 1.
  std::vector<Facet*> facets = Facets(gRenderScene.lastGroup);
  ASSERT_EQ(facets.size(), 2u);
  EXPECT_EQ(GetIndexCoord(gRenderScene.lastGroup, facets[0]->vertex[3]), 1u);
  EXPECT_EQ(GetIndexCoord(gRenderScene.lastGroup, facets[1]->vertex[3]), 3u);
  EXPECT_EQ(gRenderScene.counters.quadsSplit, 1u);
  // Lines take the group's line width.
  gRenderScene.firstGroup = gRenderScene.lastGroup = nullptr;
  GroupRec* g = Read({Points(10), Elements([](ByteWriter& w) { AddFacetElement(w, 0, {}, {5, 6, 0, 9}, 1); })});
  ASSERT_EQ(g->facetCount, 1u);
  EXPECT_EQ(FacetHalfWidth(GetFacetIndex(g, 0), 2), g->wireHalfWidth);
}

TEST_F(FactReaderTest, AnIndexAboveTheVertexCountAddsNothing) {
  GroupRec* g = Read({Points(10), Elements([](ByteWriter& w) {
                        AddFacetElement(w, 0, {}, {1, 2, 3, 0}, 1);
                        AddFacetElement(w, 0, {}, {1, 2, 200, 0}, 1);
                      })});
  EXPECT_EQ(ErrorId(), "RFAC 7");
  EXPECT_NE(ErrorText().find("Error value: 200"), std::string::npos) << ErrorText();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->facetCount, 1u);
  EXPECT_EQ(gRenderScene.counters.coordsProjected, 0u);  // not finished
}

TEST_F(FactReaderTest, VertexChunks) {
  struct Case {
    const char* name;
    std::uint32_t info;
    FactChunk chunk;
    const char* id;
  };
  ByteWriter colours, normals;
  colours.Zeros(40);
  for (int i = 0; i < 12; ++i) normals.F32(0).F32(0).F32(1);
  const Case cases[] = {
      {"colours counted", kInfoColours, {"CVRT", colours.Bytes()}, "RFAC 1"},
      {"colours not asked for", 0, {"CVRT", colours.Bytes()}, "none"},
      {"normals", kInfoNormals, {"NVRT", normals.Bytes()}, "none"},
      {"normals counted", kInfoNormals, {"NVRT", colours.Bytes()}, "RFAC 2"},
  };
  for (const Case& c : cases) {
    info_ = c.info;
    Read({Points(12), c.chunk});
    EXPECT_EQ(ErrorId(), c.id) << c.name;
    if (std::string(c.id) == "RFAC 1") {
      EXPECT_NE(ErrorText().find("Error value: 10"), std::string::npos);
    }
  }
  GroupRec* g = gRenderScene.lastGroup;
  ASSERT_TRUE(g->flags & kGroupStoresNormals);
}

TEST_F(FactReaderTest, OptionsTheFileDoesNotServeAreDropped) {
  info_ = kInfoColours | kInfoNormals;
  GroupRec* g = Read({Points(4), Elements([](ByteWriter& w) { AddFacetElement(w, 0, {}, {1, 2, 3, 0}, 1); })});
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(ErrorId(), "none");
  EXPECT_FALSE(g->flags & (kGroupWantsColours | kGroupStoresColours | kGroupWantsNormals | kGroupStoresNormals));
}

TEST_F(FactReaderTest, ChunksStayInsideTheirForm) {
  // A 26-byte 'CORD' gives two coordinates; a nested FORM is passed over.
  ByteWriter nested;
  nested.Text("XXXX").Zeros(8);
  GroupRec* g = Read({{"CORD", [] {
                         auto b = Coordinates({{1, 2, 3}, {4, 5, 6}});
                         b.resize(26, 0xEE);
                         return b;
                       }()},
                      {"FORM", nested.Bytes()},
                      Elements([](ByteWriter& w) { AddFacetElement(w, 0, {}, {1, 2, 0, 0}, 1); })});
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(ErrorId(), "none");
  EXPECT_EQ(g->coordCount, 2u);
  EXPECT_EQ(g->facetCount, 1u);

  // A chunk longer than what is left of its FORM, followed by the next group.
  std::vector<std::uint8_t> first = GroupForm({Points(3)});
  const std::vector<std::uint8_t> second = GroupForm({Points(5)});
  first[4 + 3] -= 10;  // the FORM now ends inside its own 'CORD'
  std::vector<std::int64_t> offsets;
  const std::vector<std::uint8_t> file = ObjectFile({first, second}, &offsets);
  ReadFile(file, offsets[0]);
  EXPECT_EQ(ErrorId(), "RFAC 14");
  EXPECT_NE(ErrorText().find(std::to_string(Atlas::MakeFourCC("CORD"))), std::string::npos) << ErrorText();

  struct Case {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    const char* id;
  } cases[] = {
      {"no FORM", [](auto& b) { b[12] = 'X'; }, "RFAC 11"},
      {"not a group", [](auto& b) { b[20] = 'X'; }, "RFAC 10"},
      {"FORM size below 4", [](auto& b) { b[16 + 3] = 2, b[16 + 2] = b[16 + 1] = b[16] = 0; }, "RFAC 14"},
      {"FORM past the file", [](auto& b) { b[16] = 0x7F; }, "RFAC 14"},
      {"negative chunk size", [](auto& b) { b[28] = 0xFF; }, "RFAC 14"},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> bytes = ObjectFile({GroupForm({Points(3)})}, nullptr);
    c.damage(bytes);
    ReadFile(bytes, 12);
    EXPECT_EQ(ErrorId(), c.id) << c.name;
  }
  ReadFile(ObjectFile({GroupForm({Points(3)})}, nullptr), 4000);
  EXPECT_EQ(ErrorId(), "RFAC 9");
}

TEST_F(FactReaderTest, ComplexPolygonOutlines) {
  PolygonOutlines();
  struct Case {
    const char* name;
    std::uint8_t kind;
    std::vector<std::uint32_t> indices;
    Shape edges;
  } cases[] = {
      {"closed", 1, {1, 2, 3}, {{1, 2}, {2, 3}, {3, 1}}},
      {"closed with a 0", 1, {1, 2, 3, 0, 4}, {{1, 2}, {2, 3}, {3, 1}}},
      {"every edge both ways", 1, {1, 2, 3, 2}, {}},
  };
  for (const Case& c : cases) {
    GroupRec* g = Read({Points(5), Elements([&](ByteWriter& w) {
                          AddPolygonElement(w, c.kind, {}, 0, c.indices, 1);
                          AddFacetElement(w, 0, {}, {4, 5, 0, 0}, 1);
                        })});
    ASSERT_NE(g, nullptr) << c.name;
    EXPECT_EQ(ErrorId(), "none") << c.name;
    Shape want = c.edges;
    want.push_back({4, 5});  // the element after the polygon is read where it starts
    EXPECT_EQ(Shapes(g), want) << c.name;
  }
  // Open polygons are drawn only in outline mode.
  Attributes(0);
  GroupRec* g = Read({Points(5), Elements([](ByteWriter& w) { AddPolygonElement(w, 2, {}, 0, {1, 2, 3, 2}, 1); })});
  EXPECT_EQ(Shapes(g), (Shape{{1, 2}}));
  EXPECT_EQ(gRenderScene.counters.complexPolygons, 4u);
}

TEST_F(FactReaderTest, OutlineModeDrawsEdgesAndSkipsThePolygonsFacets) {
  Attributes(0);
  GroupRec* g = Read({Points(6), Elements([](ByteWriter& w) {
                        AddFacetElement(w, 0, {}, {1, 2, 3, 4}, 1);
                        AddPolygonElement(w, 1, {}, 2, {1, 5, 6}, 1);
                        AddFacetElement(w, 0, {}, {1, 5, 6, 0}, 1);
                        AddFacetElement(w, 0, {}, {1, 5, 6, 0}, 1);
                        AddFacetElement(w, 0, {}, {2, 3, 0, 0}, 1);
                      })});
  EXPECT_EQ(ErrorId(), "none");
  EXPECT_EQ(Shapes(g), (Shape{{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 5}, {5, 6}, {6, 1}, {2, 3}}));
}

TEST_F(FactReaderTest, FacetsOfAComplexPolygonCarryItsNumber) {
  GroupRec* g = Read({Points(6), Elements([](ByteWriter& w) {
                        AddPolygonElement(w, 1, {}, 1, {1, 5, 6}, 1);
                        AddFacetElement(w, 0, {}, {1, 5, 6, 0}, 1);
                        AddFacetElement(w, 0, {}, {1, 2, 3, 0}, 1);
                      })});
  std::vector<Facet*> f = Facets(g);
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0]->flags >> 16, 1u);
  EXPECT_EQ(f[1]->flags >> 16, 0u);
}

// Many facet elements are read on the render threads in batches: every
// facet record, its order, the counters, the error and where the stream
// stops are those of reading them one by one.
TEST_F(FactReaderTest, FacetsReadOnManyThreadsAreThoseReadOnOne) {
  const FactChunk points = BentGrid();
  auto facet = [](ByteWriter& w, std::uint32_t k, std::uint32_t last) { AddMixedFacet(w, k, k == last); };
  struct Case {
    const char* name;
    bool rayTraced;
    std::uint32_t bad;      // the element with an index past the vertices; 0 none
    std::uint32_t polygon;  // a complex polygon before this element; 0 none
  } cases[] = {
      {"plain", false, 0, 0},
      {"ray traced, bent quadrilaterals cut", true, 0, 0},
      {"an index past the vertices", true, 12345, 0},
      {"a complex polygon among them", false, 0, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FactChunk elements = Elements([&](ByteWriter& w) {
      for (std::uint32_t k = 0; k < 20000; ++k) {
        if (k == c.polygon && k > 0) AddPolygonElement(w, 1, {}, 2, {1, 2, 27}, 2);
        facet(w, k, c.bad ? c.bad : ~0u);
      }
    });
    const std::vector<std::uint8_t> file = ObjectFile({GroupForm({points, elements})}, nullptr);
    const Outcome one = ReadOn(1, c.rayTraced, file);
    const Outcome many = ReadOn(16, c.rayTraced, file);
    EXPECT_GT(one.facets.size(), c.bad ? 10000u : 15000u);
    ExpectSameOutcome(many, one);
  }
}

// Damaged files, and files whose elements fall on a batch's edges, read on
// sixteen threads as on one: the same facets, error and stopping place.
TEST_F(FactReaderTest, DamagedAndBatchEdgedFilesReadOnManyThreadsAsOnOne) {
  constexpr std::uint32_t kBatch = 65536;
  struct Case {
    const char* name;
    std::uint32_t elements;
    std::function<void(ByteWriter&, std::uint32_t)> before;  // what goes before element k, or last
    std::uint32_t bad = ~0u;        // the element with an index past the vertices
    std::int64_t cut = 0;           // bytes cut off the file's end
    int odd = 0;                    // BentGrid's odd vertices
    bool error = false;
  };
  const auto none = [](ByteWriter&, std::uint32_t) {};
  const Case cases[] = {
      {"no elements", 0, none},
      {"one facet", 1, none},
      {"exactly one batch", kBatch, none},
      {"one past a batch", kBatch + 1, none},
      {"other kinds at a batch's edges", kBatch + 5000,
       [](ByteWriter& w, std::uint32_t k) {
         if (k == 4096) w.U8(0).U8(9).BE32(3).U8(1).U8(2).U8(3);  // a kind of no meaning, skipped
         if (k == kBatch - 1) AddPolygonElement(w, 2, {}, 0, {1, 2, 27}, 2);
         if (k == kBatch) AddHairElement(w, {}, {{1, 0.1f}, {2, 0.1f}}, 2);
       }},
      {"a batch's last index past the vertices", kBatch + 10, none, kBatch - 1, 0, 0, true},
      {"the next batch's first index past the vertices", 2 * kBatch + 10, none, kBatch, 0, 0, true},
      {"a polygon claiming more facets than follow", 70000,
       [](ByteWriter& w, std::uint32_t k) {
         if (k == 10) AddPolygonElement(w, 1, {}, 1000000, {1, 2, 27}, 2);
       }},
      {"a short element at the chunk's end", kBatch + 4096,
       [](ByteWriter& w, std::uint32_t k) {
         if (k == kBatch + 4096) w.U8(0).U8(0).U8(1).U8(2);
       },
       ~0u, 0, 0, true},
      // Refused whole before any element is read, on either count.
      {"cut inside a batch", 70000, none, ~0u, 40000 * kMixedFacetBytes + 7, 0, true},
      {"cut inside the element after a batch", kBatch + 1, none, ~0u, 3, 0, true},
      {"corners of no number or infinite", 70000, none, ~0u, 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FactChunk elements = Elements([&](ByteWriter& w) {
      for (std::uint32_t k = 0; k < c.elements; ++k) {
        c.before(w, k);
        AddMixedFacet(w, k, k == c.bad);
      }
      c.before(w, c.elements);
    });
    std::vector<std::uint8_t> file = ObjectFile({GroupForm({BentGrid(c.odd), elements})}, nullptr);
    file.resize(file.size() - std::size_t(c.cut));
    const Outcome one = ReadOn(1, true, file);
    const Outcome many = ReadOn(16, true, file);
    EXPECT_EQ(one.error.rfind("none", 0) != 0, c.error) << one.error;
    if (c.elements > 1000 && !c.cut) {
      EXPECT_GT(one.facets.size(), 1000u);
    }
    ExpectSameOutcome(many, one);
  }
}

// Room for a batch's buffers comes out of the job's budget, beside the
// facets it adds: a read that fits the budget one by one fits it on many
// threads, whatever is left over.
TEST_F(FactReaderTest, ManyThreadsReadWhatFitsTheBudgetOneByOne) {
  const FactChunk elements = Elements([](ByteWriter& w) {
    for (std::uint32_t k = 0; k < 140000; ++k) AddMixedFacet(w, k);
  });
  const std::vector<std::uint8_t> file = ObjectFile({GroupForm({BentGrid(), elements})}, nullptr);
  std::uint64_t before = 0, after = 0;
  GetMemoryStats(nullptr, &before, nullptr, nullptr);
  ReadOn(1, true, file);
  GetMemoryStats(nullptr, &after, nullptr, nullptr);
  const std::uint64_t need = after - before;
  // The budget's room cut down to `room` by one block, for one read.
  const auto readWithRoom = [&](std::int32_t threads, std::uint64_t room) {
    Close();
    const std::uint64_t free = MaxFreeSize();
    void* filler = free > room + 64 ? AllocateMemoryBlock((free - room - 64) & ~std::uint64_t(15)) : nullptr;
    Outcome r = ReadOn(threads, true, file);
    Close();
    ReleaseMemoryBlock(filler);
    return r;
  };
  for (const std::uint64_t slack : {std::uint64_t(256) << 10, std::uint64_t(2) << 20, std::uint64_t(5) << 20}) {
    SCOPED_TRACE(slack);
    const Outcome one = readWithRoom(1, need + slack);
    ASSERT_EQ(one.error, "none ");
    ExpectSameOutcome(readWithRoom(16, need + slack), one);
  }
}

// A batch's buffers are charged to the budget: the heap the reader holds
// beside it stays small, as one by one, however large the batches.
TEST_F(FactReaderTest, BatchesHoldNoMemoryBesideTheBudget) {
#if defined(__SANITIZE_ADDRESS__)
  const FactChunk elements = Elements([](ByteWriter& w) {
    for (std::uint32_t k = 0; k < 140000; ++k) AddMixedFacet(w, k);
  });
  const std::vector<std::uint8_t> file = ObjectFile({GroupForm({BentGrid(), elements})}, nullptr);
  for (const std::int32_t threads : {1, 16}) {
    SCOPED_TRACE(threads);
    GroupRec* group = nullptr;
    const std::int64_t beside = HeapBesideBudget::During([&] { group = ReadAt(threads, true, file); });
    ASSERT_GE(beside, 0) << "no allocation hooks";
    const Outcome read = OutcomeOf(group);
    EXPECT_EQ(read.error, "none ");
    EXPECT_GT(read.facets.size(), 100000u);
    EXPECT_LT(beside, 512 << 10);
  }
#else
  GTEST_SKIP() << "needs the address sanitizer's allocation hooks";
#endif
}

// A cancel while the facets are read ends the read, batched or not, with
// the same error; a batch notices it before it takes the next batch's bytes.
TEST_F(FactReaderTest, ACancelWhileFacetsAreReadEndsTheReadOnEveryThreadCount) {
  const FactChunk elements = Elements([](ByteWriter& w) {
    for (std::uint32_t k = 0; k < 3 * 65536; ++k) AddMixedFacet(w, k);
  });
  const std::vector<std::uint8_t> file = ObjectFile({GroupForm({BentGrid(), elements})}, nullptr);
  HostRecordSet32(kHRProgressTick, 1);
  SetHostCallbacks(CancelLater, nullptr);
  std::vector<std::string> errors;
  for (const std::int32_t threads : {1, 16}) {
    SCOPED_TRACE(threads);
    HostRecordSet32(kHRAbortRequest, 0);
    gProgressCalls = 0;
    gCancelAt = 3;
    const Outcome read = ReadOn(threads, true, file);
    EXPECT_GE(gProgressCalls, gCancelAt);
    EXPECT_LT(read.position, 2 * 65536 * kMixedFacetBytes) << "stopped within a batch of the cancel";
    EXPECT_TRUE(UEAborted());
    errors.push_back(read.error);
  }
  SetHostCallbacks(nullptr, nullptr);
  HostRecordSet32(kHRProgressTick, 0);
  HostRecordSet32(kHRAbortRequest, 0);
  EXPECT_EQ(errors[1], errors[0]);
}

TEST_F(FactReaderTest, ElementLengthsAreChecked) {
  struct Case {
    const char* name;
    std::function<void(ByteWriter&)> add;
    const char* id;
  } cases[] = {
      {"polygon shorter than its fixed part", [](ByteWriter& w) { w.U8(0).U8(1).BE32(4).Zeros(4); }, "RFAC 14"},
      {"polygon past the chunk", [](ByteWriter& w) { w.U8(0).U8(1).BE32(1000).Zeros(12); }, "RFAC 14"},
      {"hair past the chunk", [](ByteWriter& w) { w.U8(0).U8(3).BE32(0x7FFFFFF0).Zeros(12); }, "RFAC 14"},
      {"unknown kind with a negative length", [](ByteWriter& w) { w.U8(0).U8(9).BE32(0xFFFFFFF0); }, "RFAC 14"},
      {"facet cut short", [](ByteWriter& w) { w.U8(0).U8(0).Zeros(3); }, "RFAC 14"},
      {"unknown kind skipped", [](ByteWriter& w) { w.U8(0).U8(9).BE32(3).Zeros(3); }, "none"},
  };
  for (const Case& c : cases) {
    Read({Points(4), Elements(c.add)});
    EXPECT_EQ(ErrorId(), c.id) << c.name;
  }
}

TEST_F(FactReaderTest, HairStrands) {
  info_ = kInfoHair;
  GroupRec* g = Read({Points(5), Elements([](ByteWriter& w) {
                        AddHairElement(w, {255, 1, 2, 3}, {{1, 0.5f}, {2, 0}, {3, 2}}, 1);
                        AddFacetElement(w, 0, {}, {4, 5, 0, 0}, 1);
                      })});
  EXPECT_EQ(ErrorId(), "none");
  EXPECT_EQ(Shapes(g), (Shape{{1, 2}, {2, 3}, {4, 5}}));
  // Widths at the points, all at one depth: 0.5, the group's 2 for 0, and 2.
  std::vector<Facet*> f = Facets(g);
  const float unit = FacetHalfWidth(f[0], 2);
  EXPECT_GT(unit, 0);
  EXPECT_FLOAT_EQ(FacetHalfWidth(f[0], 3), 4 * unit);
  EXPECT_FLOAT_EQ(FacetHalfWidth(f[1], 2), 4 * unit);
  EXPECT_FLOAT_EQ(FacetHalfWidth(f[1], 3), 4 * unit);
  // Without hair the element is passed over whole.
  info_ = 0;
  g = Read({Points(5), Elements([](ByteWriter& w) {
              AddHairElement(w, {}, {{1, 1}, {2, 1}}, 1);
              AddFacetElement(w, 0, {}, {4, 5, 0, 0}, 1);
            })});
  EXPECT_EQ(Shapes(g), (Shape{{4, 5}}));
  info_ = kInfoHair;
  Read({Points(5), Elements([](ByteWriter& w) { AddHairElement(w, {}, {{1, 1}, {0, 1}}, 1); })});
  EXPECT_EQ(ErrorId(), "RFAC 12");
}

TEST_F(FactReaderTest, VerticesMoveIntoCameraSpaceOnce) {
  matrix_[14] = 5;  // the group 5 further away
  GroupRec* g = Read({Points(3), Elements([](ByteWriter& w) { AddFacetElement(w, 0, {}, {1, 2, 3, 0}, 1); }),
                      Elements([](ByteWriter& w) { AddFacetElement(w, 0, {}, {3, 2, 1, 0}, 1); })});
  ASSERT_NE(g, nullptr) << ErrorId();
  EXPECT_EQ(g->facetCount, 2u);
  // Vertex 1 at (3, 0, 10) in the model: 15 away, then projected with focal 100.
  EXPECT_DOUBLE_EQ(GetCoordIndex(g, 0)->position[0], 100 * 3 / 15.0);
  EXPECT_EQ(gRenderScene.maxDepth, 15);
}

TEST_F(FactReaderTest, FinishedGroupsAreHandedOn) {
  Read({Points(3), Elements([](ByteWriter& w) { AddFacetElement(w, 0, {}, {1, 2, 3, 0}, 1); })});
  EXPECT_EQ(gRenderScene.counters.coordsProjected, 3u);
  EXPECT_EQ(StreamPosition(), static_cast<std::int64_t>(12 + 8 + 4 + 8 + 36 + 8 + 2 + 4 + 4));
}

// Motion-blurred points become streaks to their blurred position.
class PointStreakTest : public FactReaderTest {
 protected:
  // A group with one point at eye (0, 0, 10) whose blurred position is x away.
  GroupRec* PointGroup(float halfWidth, ARGB colour, float dx) {
    gRenderScene.SubsampleCount = 1;
    gRenderScene.camera.blur = gRenderScene.camera.projection;
    GroupRec* g = InitGroup(-1, nullptr, false);
    g->flags |= kGroupVertexBlur | kGroupStreakDimming;
    g->blurParameter = 1;
    Coord* c = nullptr;
    g->flags |= kGroupStoresBlur;
    g->blurOffset = kCoordBaseSize;
    SetRecordSizes(g, kFacetBaseSize, kCoordBaseSize + 16);
    c = AddCoord(g, 0, 0, 10);
    float* blur = VertexBlurPosition(g, c);
    blur[0] = dx;
    blur[1] = 0;
    blur[2] = 10;
    FacetTemplate t{};
    t.facet.group = g;
    t.facet.color = colour;
    t.facet.vertex[0] = c;
    SetFacetHalfWidth(&t.facet, 2, halfWidth);
    SetFacetHalfWidth(&t.facet, 3, halfWidth);
    std::int32_t corners = 1;
    PointBlurFacet(g, &t.facet, &corners, &t.facet.color);
    EXPECT_EQ(corners, 2);
    BreakFacet(g, &t.facet, corners, 0);
    return g;
  }
};

TEST_F(PointStreakTest, AStreakIsDimmedByItsLength) {
  GroupRec* g = PointGroup(1, {255, 100, 50, 0}, 2);
  ASSERT_EQ(g->facetCount, 1u);
  Facet* f = GetFacetIndex(g, 0);
  EXPECT_TRUE(f->flags & kFacetStreak);
  EXPECT_EQ(g->coordCount, 2u);
  EXPECT_EQ(f->vertex[1]->position[0], 2);
  EXPECT_TRUE(std::isnan(VertexBlurPosition(g, f->vertex[1])[0]));
  // Focal 100 at depth 10: 20 pixels long, 2 wide; F = 2 / 22.
  EXPECT_EQ(f->color.red, (93 * 100 + 512) / 1024);
  EXPECT_EQ(f->color.green, (93 * 50 + 512) / 1024);
}

TEST_F(PointStreakTest, AStreakWithoutWidthKeepsItsColour) {
  GroupRec* g = PointGroup(0, {255, 100, 50, 0}, 2);
  Facet* f = GetFacetIndex(g, 0);
  EXPECT_EQ(f->color.red, 100);
  EXPECT_EQ(f->color.green, 50);
}

}  // namespace
