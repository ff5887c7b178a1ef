// Whole frames through the renderer entry: the records of a 'MAIN' frame,
// its objects read from a FACT file, and what reaches the render loop.  A
// test looks at the frame when its output file is described to the host
// (the frame's scene is complete then).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>

#include "base/byte_order.h"
#include "base/movie/mov_session.h"
#include "control_file_builder.h"
#include "frame_builder.h"
#include "job_record_fixture.h"
#include "own_image_reader.h"
#include "png_golden.h"
#include "renderer/Source/BackgroundFill.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/FrameBuffer.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/quicktime/QTMovieUtils2.h"
#include "renderer_fixture.h"

namespace {

std::function<void(UFFileRec*)> gFrameWritten;

void FrameWrittenInfo(UFFileRec* file, const unsigned char*, const unsigned char*, const unsigned char*) {
  if (gFrameWritten) gFrameWritten(file);
}

// The cube of the frame: corners at +-1 in the model, placed at (0.25, 0.1, 6).
constexpr double kPlace[3] = {0.25, 0.1, 6};
const std::vector<std::array<float, 3>> kCorners = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                                    {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
const std::vector<std::array<std::uint32_t, 4>> kFaces = {{1, 2, 3, 4}, {5, 8, 7, 6}, {1, 5, 6, 2},
                                                          {2, 6, 7, 3}, {3, 7, 8, 4}, {4, 8, 5, 1}};

class FrameJobTest : public JobRecordTest {
 protected:
  void SetUp() override {
    JobRecordTest::SetUp();
    job_ = Scratch() + "job/";
    std::filesystem::create_directories(job_);
    SetPath(kHRControlFileBuffer, job_ + "job.ccn");
    SetHostImageInfoCallback(FrameWrittenInfo);
  }
  void TearDown() override {
    gFrameWritten = nullptr;
    SetHostImageInfoCallback(nullptr);
    JobRecordTest::TearDown();
  }

  std::string JobError() {
    if (Field(kHRErrorNumber) == 0) return "none";
    return Atlas::FourCCText(static_cast<std::uint32_t>(Field(kHRErrorModule))) + " " +
           std::to_string(Field(kHRErrorNumber));
  }

  // A job of one 'MAIN' frame: the records after the render options are
  // written by `records`; the object file is entry 2.
  ControlJobFile Job(const RenderOptionsFields& options, const std::function<void(ByteWriter&)>& records) {
    ControlJobFile file;
    file.table = {PathEntry(job_, true), PathEntry(job_ + "frame.img"), PathEntry(job_ + "cube.fact")};
    file.frameData.assign(128, 0);
    AddInit(file.commands, 1, 0, 1);
    file.commands.Text("MAIN").BE32(1);
    AddRenderOptions(file.commands, options);
    records(file.commands);
    file.commands.Text("QUIT");
    return file;
  }
  // Runs the job through the renderer entry; its result.
  std::int32_t Run(const ControlJobFile& file) {
    WriteBytes(job_ + "job.ccn", file.Bytes());
    return CameraMain(record_.data());
  }
  bool ControlFileKept() { return Exists(job_ + "job.ccn"); }

  // The cube's object file; the offset of its group.
  std::int64_t WriteCube(const std::vector<FactChunk>& extra = {}) {
    ByteWriter normals, elements;
    for (const auto& c : kCorners) normals.F32(c[0]).F32(c[1]).F32(c[2]);
    for (const auto& f : kFaces) AddFacetElement(elements, 1, {255, 200, 100, 50}, f, 1);
    std::vector<FactChunk> chunks = {{"CORD", Coordinates(kCorners)}, {"NVRT", normals.Bytes()}};
    chunks.insert(chunks.end(), extra.begin(), extra.end());
    chunks.push_back({"ELEM", elements.Bytes()});
    std::vector<std::int64_t> offsets;
    const std::vector<std::uint8_t> file = ObjectFile({GroupForm(chunks)}, &offsets);
    WriteBytes(job_ + "cube.fact", file);
    return offsets[0];
  }

  static void AddSpotLight(ByteWriter& w) {
    LightFields spot;
    spot.flags = 0x2;
    ByteWriter fields;
    fields.Zeros(24).F32(40).F32(30).F32(1);
    spot.fields = fields.Bytes();
    spot.matrix[14] = -2;
    AddLights(w, {spot}, {0, 20, 20, 20});
  }
  // An object record for the cube at `offset` of entry 2.
  static void AddCube(ByteWriter& w, std::int64_t offset, std::uint32_t infoFlags = 0x400000) {
    w.BE32(1).BE32(0).BE32(static_cast<std::uint32_t>(offset)).BE32(2).BE32(0);
    Matrix4Values place = kIdentityValues;
    for (int k = 0; k < 3; ++k) place[12 + k] = kPlace[k];
    AddObjectRecords(w, place, {-1, -1, -1, 1, 1, 1}, infoFlags);
  }
  // GI settings with the three map slots empty, as the hand-off writes them.
  // With GI on: 16 rays and reverse illumination.
  static void AddGISettings(ByteWriter& w, bool enabled) {
    w.Text("cgil").BE32(enabled).BE32(16).Zeros(19 * 4).BE32(1).Zeros(4 * 4).BE32(0).BE32(0).BE32(0);
  }

  // The cube under one spot light, without GI.
  ControlJobFile CubeJob(std::int64_t offset) {
    return Job({}, [&](ByteWriter& w) {
      AddCamera(w, CameraFields{});
      AddSpotLight(w);
      AddBackground(w, BackgroundFields{});
      AddGISettings(w, false);
      AddCube(w, offset);
    });
  }

  std::string job_;
};

TEST_F(FrameJobTest, ACubeReachesTheRenderLoop) {
  const std::int64_t offset = WriteCube();
  std::vector<std::array<double, 3>> positions;
  std::vector<std::vector<std::uint32_t>> triangles;
  int groups = 0, lights = 0;
  gFrameWritten = [&](UFFileRec* output) {
    EXPECT_NE(output, nullptr);
    const RenderScene& s = gRenderScene;
    for (LightRec* l = s.lights; l; l = l->next) ++lights;
    for (GroupRec* g = s.firstGroup; g; g = g->next) {
      ++groups;
      CoordWalk coords = WalkCoords(g);
      for (std::uint32_t i = 0; i < g->coordCount; ++i) {
        const Coord* c = coords.At(i);
        positions.push_back({c->position[0], c->position[1], c->position[2]});
      }
      FacetWalk facets = WalkFacets(g);
      for (std::uint32_t i = 0; i < g->facetCount; ++i) {
        const Facet* f = facets.At(i);
        std::vector<std::uint32_t> v;
        for (std::uint32_t k = 0; k < FacetVertexCount(f); ++k) v.push_back(GetIndexCoord(g, f->vertex[k]) + 1);
        triangles.push_back(v);
      }
    }
  };
  ControlJobFile file = CubeJob(offset);
  EXPECT_EQ(Run(file), 1);
  EXPECT_EQ(JobError(), "none");
  EXPECT_FALSE(ControlFileKept());
  EXPECT_EQ(groups, 1);
  EXPECT_EQ(lights, 1);
  ASSERT_EQ(positions.size(), 8u);
  // Focal 100 (scale 100 at distance 1, one sample per pixel): x 100 / z.
  for (std::size_t i = 0; i < 8; ++i) {
    const double x = kCorners[i][0] + kPlace[0], y = kCorners[i][1] + kPlace[1], z = kCorners[i][2] + kPlace[2];
    EXPECT_NEAR(positions[i][0], 100 * x / z, 1e-9) << i;
    EXPECT_NEAR(positions[i][1], 100 * y / z, 1e-9) << i;
    EXPECT_NEAR(positions[i][2], -1 / z, 1e-12) << i;
  }
  std::vector<std::vector<std::uint32_t>> want;
  for (const auto& f : kFaces) {
    want.push_back({f[2], f[3], f[0]});
    want.push_back({f[0], f[1], f[2]});
  }
  EXPECT_EQ(triangles, want);
}

// A job with no movie, no compression and no picture maps never opens the
// QuickTime session: the version is never asked.
TEST_F(FrameJobTest, AJobWithoutQuickTimeOpensNoSession) {
  static int queries;
  queries = 0;
  Atlas::Mov_SetVersionQuery([](std::uint32_t* answer) {
    ++queries;
    *answer = Atlas::kMov_LayerVersion;
    return true;
  });
  const std::int64_t offset = WriteCube();
  ControlJobFile file = CubeJob(offset);
  EXPECT_EQ(Run(file), 1);
  Atlas::Mov_SetVersionQuery(nullptr);
  EXPECT_EQ(JobError(), "none");
  EXPECT_EQ(queries, 0);
  EXPECT_EQ(QuickTimeVersion(), 0);
}

// The frame's fog (its background record) reaches every group that does not
// leave itself out (information flag 0x80000).
TEST_F(FrameJobTest, TheFrameFogReachesItsGroups) {
  const std::int64_t offset = WriteCube();
  struct Case {
    const char* name;
    std::int32_t fogKind;
    std::uint32_t infoFlags;
    bool fogged;
  } cases[] = {{"fog", 1, 0x400000, true},
               {"a group left out of the fog", 1, 0x400000 | 0x80000, false},
               {"no fog", 0, 0x400000, false}};
  for (const Case& c : cases) {
    int groups = 0;
    bool fogged = false;
    gFrameWritten = [&](UFFileRec*) {
      for (const GroupRec* g = gRenderScene.firstGroup; g; g = g->next) {
        ++groups;
        fogged = (g->attributeFlags & 0x100) != 0;
      }
    };
    ControlJobFile file = Job({}, [&](ByteWriter& w) {
      AddCamera(w, CameraFields{});
      AddSpotLight(w);
      BackgroundFields background;
      background.fogKind = c.fogKind;
      background.fogEnd = 20;
      background.amountEnd = 1;
      AddBackground(w, background);
      AddGISettings(w, false);
      AddCube(w, offset, c.infoFlags);
    });
    EXPECT_EQ(Run(file), 1) << c.name;
    EXPECT_EQ(JobError(), "none") << c.name;
    EXPECT_EQ(groups, 1) << c.name;
    EXPECT_EQ(fogged, c.fogged) << c.name;
  }
}

TEST_F(FrameJobTest, DamagedModelsEndTheJobAndKeepTheControlFile) {
  struct Case {
    const char* name;
    std::vector<FactChunk> extra;
    const char* error;
  };
  ByteWriter badFacet, longChunk;
  AddFacetElement(badFacet, 0, {}, {1, 2, 9, 0}, 1);
  const Case cases[] = {
      {"facet index above the vertex count", {{"ELEM", badFacet.Bytes()}}, "RFAC 7"},
      {"chunk past its FORM", {}, "RFAC 14"},
  };
  for (const Case& c : cases) {
    const std::int64_t offset = WriteCube(c.extra);
    if (c.extra.empty()) {
      // The group's FORM ends before its last chunk does.
      std::vector<std::uint8_t> bytes = ReadBytes(job_ + "cube.fact");
      bytes[static_cast<std::size_t>(offset) + 7] -= 20;
      WriteBytes(job_ + "cube.fact", bytes);
    }
    int rendered = 0;
    gFrameWritten = [&](UFFileRec*) { ++rendered; };
    ControlJobFile file = Job({}, [&](ByteWriter& w) {
      AddCamera(w, CameraFields{});
      AddLights(w, {});
      AddBackground(w, BackgroundFields{});
      AddCube(w, offset);
    });
    Atlas::StoreLE32(record_.data() + kHRErrorNumber, 0);
    EXPECT_EQ(Run(file), 1) << c.name;
    EXPECT_EQ(JobError(), c.error) << c.name;
    EXPECT_TRUE(ControlFileKept()) << c.name;
    EXPECT_EQ(rendered, 0) << c.name;
  }
}

TEST_F(FrameJobTest, FramesAskingForStagesNotBuiltYet) {
  struct Case {
    const char* name;
    std::uint32_t flags;
    std::function<void(ByteWriter&)> blocks;
    const char* error;
  } cases[] = {
      {"GI off", 1, [](ByteWriter& w) { AddGISettings(w, false); }, "none"},
      {"GI on at a level without rays", 1, [](ByteWriter& w) { AddGISettings(w, true); }, "none"},
      {"GI on", 3, [](ByteWriter& w) { AddGISettings(w, true); }, "none"},
      {"GI on with secondary rays", 3,
       [](ByteWriter& w) {
         w.Text("cgil").BE32(1).BE32(16).BE32(8).Zeros(18 * 4).BE32(1).Zeros(4 * 4).BE32(0).BE32(0).BE32(0);
       },
       "none"},
      {"GI on without rays or GI lights", 3,
       [](ByteWriter& w) { w.Text("cgil").BE32(1).Zeros(25 * 4).BE32(0).BE32(0).BE32(0); }, "none"},
      {"GI map slot with an unknown record", 1,
       [](ByteWriter& w) { w.Text("cgil").Zeros(26 * 4).BE32(1).Text("WHAT").BE32(0).BE32(0); }, "CTRL 53"},
      // Layers of an earlier record, which this job does not have: the frame renders without.
      {"layer output appended", 1, [](ByteWriter& w) { w.Text("layr").BE32(1).BE32(1); }, "none"},
      // No list makes a layer set: the frame renders without layers.
      {"layer output without shader lists", 1, [](ByteWriter& w) { w.Text("layr").BE32(3).BE32(1).BE32(0); },
       "none"},
      {"layer output without its file", 1, [](ByteWriter& w) { w.Text("layr").BE32(3).BE32(99).BE32(0); },
       "ANIO 26"},
      {"layer lists cut short", 1, [](ByteWriter& w) { w.Text("layr").BE32(3).BE32(1).BE32(1000); }, "LAYR 22"},
      {"sky without components", 1 | (1u << 6), [](ByteWriter& w) { w.BE32(1).BE32(0).BE32(0); }, "none"},
  };
  for (const Case& c : cases) {
    int rendered = 0;
    gFrameWritten = [&](UFFileRec*) { ++rendered; };
    RenderOptionsFields options;
    options.flags = c.flags;
    ControlJobFile file = Job(options, [&](ByteWriter& w) {
      AddCamera(w, CameraFields{});
      AddLights(w, {});
      AddBackground(w, BackgroundFields{});
      c.blocks(w);
      w.BE32(0);  // no objects
    });
    Atlas::StoreLE32(record_.data() + kHRErrorNumber, 0);
    EXPECT_EQ(Run(file), 1) << c.name;
    EXPECT_EQ(JobError(), c.error) << c.name;
    EXPECT_EQ(ControlFileKept(), std::string(c.error) != "none") << c.name;
    EXPECT_EQ(rendered, std::string(c.error) == "none" ? 1 : 0) << c.name;
  }
}

TEST_F(FrameJobTest, InFrameMotionBlurOfAStillSceneKeepsTheFrame) {
  const std::int64_t offset = WriteCube();
  auto render = [&](bool motionBlur) {
    RenderOptionsFields options;
    options.output = 3;  // antialiased, as the motion buffer needs
    options.flags = 1 | (motionBlur ? 1u << 20 : 0);
    bool buffered = false;
    gFrameWritten = [&](UFFileRec*) { buffered = gRenderScene.motionBuffer; };
    ControlJobFile file = Job(options, [&](ByteWriter& w) {
      AddCamera(w, CameraFields{});
      AddSpotLight(w);
      AddBackground(w, BackgroundFields{});
      AddGISettings(w, false);
      AddCube(w, offset);
    });
    std::filesystem::remove(job_ + "frame.img");
    EXPECT_EQ(Run(file), 1);
    EXPECT_EQ(JobError(), "none");
    EXPECT_EQ(buffered, motionBlur);
    const OwnImageFile image = ReadOwnImageFile(job_ + "frame.img");
    return image.frames.empty() ? std::vector<std::uint32_t>{} : image.frames[0].values;
  };
  const std::vector<std::uint32_t> plain = render(false);
  ASSERT_EQ(plain.size(), 64u * 48u);
  EXPECT_EQ(render(true), plain);
}

// A camera looking along the world's horizon, rolled by 10 degrees; eye y
// runs down the picture, world y up.
Matrix4Values HorizonCamera() {
  const double a = 10 * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
  return {c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

TEST_F(FrameJobTest, TheBackgroundGradients) {
  bool compared = false;
  gFrameWritten = [&](UFFileRec*) {
    const RenderScene& s = gRenderScene;
    const int w = s.options.width, h = s.options.height;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w * h * 4), 0);
    std::vector<unsigned char*> rows;
    for (int y = 0; y < h; ++y) rows.push_back(&pixels[static_cast<std::size_t>(y * w * 4)]);
    FrameBufferRec f{};
    f.endRow = h;
    f.endColumn = w;
    f.pixelRows = rows.data();
    ReadBackground(&f);
    EXPECT_EQ(f.backgroundDone, 1);
    EXPECT_TRUE(MatchesGoldenFrame("background_gradients", rows.data(), w, h));
    compared = true;
  };
  RenderOptionsFields options;
  options.output = 3;  // antialiasing with factor 4: the horizon is shared out within its pixels
  options.flags = 1 | (1u << 7) | (1u << 13);
  ControlJobFile file = Job(options, [](ByteWriter& w) {
    CameraFields camera;
    camera.scale = 40;
    const Matrix4Values roll = HorizonCamera();
    camera.view = camera.view2 = {roll[0], -roll[1], roll[2], 0, roll[4], -roll[5], roll[6], 0,
                                  0,       0,        1,       0, 0,       0,        0,       1};
    AddCamera(w, camera);
    AddLights(w, {});
    BackgroundFields b;
    b.top = b.bottom = true;
    b.topGradient = {1, {255, 200, 220, 255}, {255, 20, 60, 160}};
    b.bottomGradient = {2, {255, 120, 100, 60}, {255, 40, 90, 30}};
    AddBackground(w, b);
    w.BE32(0);
  });
  EXPECT_EQ(Run(file), 1);
  EXPECT_EQ(JobError(), "none");
  EXPECT_TRUE(compared);
}

}  // namespace

namespace {

// A frame far taller than its cube: the slabs below the cube hold no facet,
// and such a slab's shading bands, one per pixel row, need more contexts at
// once than the budget holds.  The frame renders whole all the same.
TEST_F(FrameJobTest, AFrameOfSlabsWithNoFacetRendersWithinItsBudget) {
  constexpr int kWidth = 64, kHeight = 32000;
  ASSERT_EQ(Run(::CubeJob(job_, kWidth, kHeight, 1)), 1);
  EXPECT_EQ(JobError(), "none");
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  ASSERT_TRUE(ReadPngRGBA(job_ + "cube.png", &rgba, &w, &h));
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  // The cube's rows differ from the top row, which is background.
  const std::vector<std::uint8_t> top(rgba.begin(), rgba.begin() + 4 * kWidth);
  const std::vector<std::uint8_t> middle(rgba.begin() + 4 * kWidth * (kHeight / 2),
                                         rgba.begin() + 4 * kWidth * (kHeight / 2 + 1));
  EXPECT_NE(middle, top);
}

}  // namespace
