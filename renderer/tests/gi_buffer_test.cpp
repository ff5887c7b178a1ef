// The GI buffer's frame set-up: the 'cgil' settings as read and checked, the
// grid and tables derived from them, the per-line storage, the slab sizing
// and the end of a frame's GI.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "control_file_builder.h"
#include "frame_builder.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/ControlHeader.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/FrameBuffers.h"
#include "renderer/Source/FrameSetup.h"
#include "renderer/Source/FrameUtilities.h"
#include "renderer/Source/GI/BufferGI_Alloc.h"
#include "renderer/Source/GI/FunctionsGI.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/files/BufferedFile.h"
#include "gi_cgil_builder.h"
#include "renderer_fixture.h"

namespace {

constexpr std::uint32_t kEnd = 0x51554954;  // 'QUIT' after the records

class GIBufferTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    GetCameraPreferences(64u << 20);
    ResetControlJob();
    FillByteToUnitTable();
  }
  void TearDown() override {
    Close();
    DoneBufferGI();
    gRenderScene.counters.secondFlagLights = 0;
    FinishCameraHost();
    RendererTest::TearDown();
  }

  // A control file whose commands are the records, then 'QUIT'; the frame
  // is set up at the ray-traced level.
  void Open(const std::vector<std::uint8_t>& records, bool quit = true) {
    Close();
    ControlJobFile file;
    file.table = {PathEntry(Scratch(), true)};
    file.frameData.assign(64, 0);
    file.commands.Append(records);
    if (quit) file.commands.BE32(kEnd);
    const std::string path = Scratch() + "gi.ccn";
    WriteBytes(path, file.Bytes());
    UEInitialize();
    ASSERT_TRUE(UFGetPathFile(path.c_str(), &gControlFile));
    ASSERT_TRUE(UFSetupControlFile(gControlFile));
    ASSERT_TRUE(OpenInFile(gControlFile));
    SetInFileShortError(gControlFile, Atlas::MakeFourCC("CTRL"), 55);
    ReadControlHeader();
    ASSERT_FALSE(UEAborted()) << ErrorId();
    InitFrame();
    const RenderOptionsFields o;
    SetupScreen(o.mode, o.output, o.flags, o.width, o.height, o.low, o.high, o.filter);
    gRenderScene.shadingLevel = 4;
  }
  void Close() {
    if (!gControlFile) return;
    CloseInFile(gControlFile);
    UFReleaseFile(gControlFile);
    gControlFile = nullptr;
  }
  // Reads a frame's 'cgil'; the error id ("none" without one).
  std::string Read(const std::function<void(ByteWriter&)>& records, std::uint32_t giLights = 0) {
    ByteWriter w;
    records(w);
    Open(w.Bytes());
    gRenderScene.counters.secondFlagLights = giLights;  // as the light reader counts them
    ReadBufferGI();
    return UEAborted() ? ErrorId() : "none";
  }
  static bool AtQuit() {
    UEInitialize();
    return ReadUnsignedLong(gControlFile) == kEnd;
  }
};

TEST_F(GIBufferTest, SettingsAreClampedAndSwitchedAsTheFrameAllows) {
  struct Case {
    const char* name;
    std::function<void(CgilValues&)> change;
    std::function<bool(const GIBufferSettings&)> check;
    std::int32_t giLights = 0;
    const char* error = "none";
    bool armed = true;  // GI stays on for the frame
  } cases[] = {
      {"cone angle 0", [](CgilValues& v) { v.coneAngle = 0; }, [](auto& s) { return s.coneAngle == 1; }},
      {"cone angle 200", [](CgilValues& v) { v.coneAngle = 200; }, [](auto& s) { return s.coneAngle == 176; }},
      {"sample area 9", [](CgilValues& v) { v.sampleArea = 9; }, [](auto& s) { return s.sampleArea == 5; }},
      {"reverse accuracy 50", [](CgilValues& v) { v.reverseAccuracy = 50; },
       [](auto& s) { return s.reverseAccuracy == 7; }},
      {"reverse accuracy NaN", [](CgilValues& v) { v.reverseAccuracy = std::nanf(""); },
       [](auto& s) { return s.reverseAccuracy == 0.1f; }},
      {"distance amount without distance", [](CgilValues& v) { v.distanceAmount = 3; },
       [](auto& s) { return s.distanceAmount == 0; }},
      {"distance amount with distance", [](CgilValues& v) { v.distanceEnabled = 1, v.distanceAmount = 3; },
       [](auto& s) { return s.distanceAmount == 3; }},
      {"glossy rays -5", [](CgilValues& v) { v.glossyRays = -5; }, [](auto& s) { return s.glossyRays == 0; }},
      {"negative ray count", [](CgilValues& v) { v.rayCount = -4; }, [](auto& s) { return s.rayCount == 0; }},
      {"no rays and no GI light", [](CgilValues& v) { v.rayCount = v.secondaryRays = 0; },
       [](auto&) { return true; }, 0, "none", false},
      {"no rays with a GI light", [](CgilValues& v) { v.rayCount = v.secondaryRays = 0, v.sampleArea = 0; },
       [](auto& s) { return s.skyEnabled == 0 && s.reverseLevel == 0; }, 1, "none", true},
      {"rays without sky or reverse", [](CgilValues& v) { v.skyEnabled = 0, v.reverseLevel = 0; },
       [](auto&) { return true; }, 0, "none", false},
      {"sky from a map that is missing", [](CgilValues& v) { v.colorFrom = 0; },
       [](auto& s) { return s.skyEnabled == 0 && s.reverseLevel == 1; }},
      {"adaptive sky map missing", [](CgilValues& v) { v.colorFrom = 2, v.reverseLevel = 0; },
       [](auto& s) { return s.skyEnabled == 0; }, 0, "none", false},
      {"GI off", [](CgilValues& v) { v.enabled = 0; }, [](auto&) { return true; }, 0, "none", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CgilValues v;
    c.change(v);
    const std::string error = Read(
        [&](ByteWriter& w) {
          AddCgil(w, v);
          w.BE32(0).BE32(0).BE32(0);
        },
        std::uint32_t(c.giLights));
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(c.check(theBufferGI.settings));
    EXPECT_EQ(gRenderScene.gActiveGI, c.armed);
    EXPECT_EQ(gJoinTable != nullptr, c.armed);
    EXPECT_TRUE(AtQuit());
    Close();
    // Whether armed or not, the frame leaves nothing of the GI behind.
    DoneBufferGI();
    EXPECT_EQ(gJoinTable, nullptr);
  }
}

// A frame renders its GI unless it asks for a stage that does not exist yet:
// then it stops with the buffer armed and released.  (The quads of larger
// sample areas have doubles in this program.)
TEST_F(GIBufferTest, OnlyFramesWhoseStagesExistKeepTheirGI) {
  struct Case {
    std::int32_t sampleArea, secondaryRays;
    const char* error;
  } cases[] = {{0, 0, "none"}, {0, 128, "none"}, {0, 1, "none"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sampleArea << ", " << c.secondaryRays);
    CgilValues v;
    v.sampleArea = c.sampleArea;
    v.secondaryRays = c.secondaryRays;
    const std::string error = Read([&](ByteWriter& w) {
      AddCgil(w, v);
      w.BE32(0).BE32(0).BE32(0);
    });
    EXPECT_EQ(error, c.error);
    const bool renders = std::string(c.error) == "none";
    EXPECT_EQ(gRenderScene.gActiveGI, renders);
    EXPECT_EQ(gJoinTable != nullptr, renders);
    EXPECT_TRUE(AtQuit());
    Close();
    DoneBufferGI();
    EXPECT_EQ(gJoinTable, nullptr);
  }
}

TEST_F(GIBufferTest, TheRecordIsReadWholeOrNotAtAll) {
  // No 'cgil': nothing consumed.
  EXPECT_EQ(Read([](ByteWriter&) {}), "none");
  EXPECT_TRUE(AtQuit());
  // GI asked for at a level without rays: every value and slot read, GI off.
  ByteWriter w;
  AddCgil(w, CgilValues{});
  w.BE32(0).BE32(0).BE32(0);
  Open(w.Bytes());
  gRenderScene.shadingLevel = 2;
  ReadBufferGI();
  EXPECT_FALSE(UEAborted());
  EXPECT_FALSE(gRenderScene.gActiveGI);
  EXPECT_EQ(theBufferGI.settings.rayCount, 100);
  EXPECT_TRUE(AtQuit());
  // An unknown record in a map slot has no length to skip it by.
  EXPECT_EQ(Read([](ByteWriter& w) {
              AddCgil(w, CgilValues{});
              w.BE32(1).Text("WHAT").BE32(7).BE32(0).BE32(0).BE32(0);
            }),
            "CTRL 53");
  EXPECT_FALSE(gRenderScene.gActiveGI);
  // A file that ends inside the record, in the values or in a slot.
  for (std::size_t keep : {std::size_t(4 + 40), std::size_t(4 + 104 + 4 + 2)}) {
    SCOPED_TRACE(keep);
    ByteWriter cut;
    AddCgil(cut, CgilValues{});
    cut.BE32(1).Text("RMAP");
    std::vector<std::uint8_t> bytes = cut.Bytes();
    bytes.resize(keep);
    Open(bytes, false);
    ReadBufferGI();
    EXPECT_EQ(ErrorId(), "CTRL 55");
    EXPECT_FALSE(gRenderScene.gActiveGI);
    EXPECT_EQ(gJoinTable, nullptr);
  }
}

// A file cut anywhere in the record, its values or its slots stops the
// frame with the short-file report and arms nothing; a tag cut short is
// no record (the next read finds the file short).
TEST_F(GIBufferTest, ARecordCutAtAnyByteStopsTheFrame) {
  ByteWriter w;
  AddCgil(w, CgilValues{});
  w.BE32(1).Text("SHAD");
  const std::vector<std::uint8_t> whole = w.Bytes();
  for (std::size_t keep = 1; keep < whole.size(); ++keep) {
    SCOPED_TRACE(keep);
    Open(std::vector<std::uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(keep)), false);
    ReadBufferGI();
    EXPECT_EQ(ErrorId(), keep < 4 ? "none" : "CTRL 55");
    EXPECT_FALSE(gRenderScene.gActiveGI);
    EXPECT_EQ(gJoinTable, nullptr);
    Close();
    DoneBufferGI();
  }
}

// The buffer armed for a frame of the given sample window.
class GIGridTest : public RendererTest {
 protected:
  void TearDown() override {
    DoneBufferGI();
    gRenderScene = RenderScene{};
    RendererTest::TearDown();
  }
  static bool Arm(std::int32_t width, std::int32_t height, std::int32_t oversampling, std::int32_t sampleArea,
                  float cone = 170) {
    RenderScene& s = gRenderScene;
    s.SubsampleCount = oversampling;
    s.frameWindow = FrameWindow{0, 0, height * oversampling, width * oversampling};
    theBufferGI.settings = GIBufferSettings{};
    GIBufferSettings& g = theBufferGI.settings;
    g.enabled = 1;
    g.rayCount = 100;
    g.coneAngle = cone;
    g.sampleArea = sampleArea;
    g.reverseLevel = 1;
    g.reverseAccuracy = 1;
    g.colorTolerance = 0.05f;
    g.angleTolerance = 30;
    if (!theBufferGI.CheckSettingsGI()) return false;
    s.gActiveGI = true;
    return theBufferGI.InitTbl();
  }
};

TEST_F(GIGridTest, TheGridReachesOneQuadBeyondTheImage) {
  struct Case {
    std::int32_t width, height, oversampling, sampleArea;
    std::int32_t quad, columns, columnOffset, lines;
    GIWindow window;
    bool oneByOne;
  } cases[] = {
      {640, 480, 1, 3, 8, 665, 8, 505, {-8, -8, 497, 657, 665, 505}, false},
      {640, 480, 4, 3, 8, 665, 8, 505, {-32, -32, -32 + 2020, -32 + 2660, 2660, 2020}, false},
      {640, 480, 1, 0, 2, 647, 2, 487, {-2, -2, 485, 645, 647, 487}, true},
      // Narrower than three quads: still 3q + 1 each way.
      {5, 3, 1, 3, 8, 25, 8, 25, {-8, -8, 17, 17, 25, 25}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " o" + std::to_string(c.oversampling));
    ASSERT_TRUE(Arm(c.width, c.height, c.oversampling, c.sampleArea));
    const CBufferGI& b = theBufferGI;
    EXPECT_EQ(b.mQuadSize, c.quad);
    EXPECT_EQ(b.m1x1, c.oneByOne);
    EXPECT_EQ(b.mNumCols, c.columns);
    EXPECT_EQ(b.mColOffset, c.columnOffset);
    EXPECT_EQ(b.mNumLines, c.lines);
    EXPECT_EQ(b.GetMinLines(), 3 * c.quad + 1);
    const GIWindow& w = b.mWindow;
    EXPECT_EQ(std::vector<int>({w.top, w.left, w.bottom, w.right, w.width, w.height}),
              std::vector<int>({c.window.top, c.window.left, c.window.bottom, c.window.right, c.window.width,
                                c.window.height}));
    EXPECT_EQ(std::memcmp(&gGIWindow, &w, sizeof w), 0);
    DoneBufferGI();
  }
}

TEST_F(GIGridTest, TheJoinAndConeTables) {
  ASSERT_TRUE(Arm(64, 48, 1, 2, 170));
  EXPECT_DOUBLE_EQ(gJoinTable[0], 1);
  EXPECT_NEAR(gJoinTable[2500], 0.69798, 1e-5);
  EXPECT_NEAR(gJoinTable[5000], 0.38088, 1e-5);
  for (int i = 10000; i < kJoinTableSize; ++i) EXPECT_NEAR(gJoinTable[i], 0, 1e-12) << i;
  EXPECT_DOUBLE_EQ(gConeTable[0], 1);
  EXPECT_NEAR(gConeTable[5000], 0.5, 1e-4);
  EXPECT_DOUBLE_EQ(gConeTable[10000], 0);
  for (int i = 1; i < kJoinTableSize; ++i) ASSERT_LE(gConeTable[i], gConeTable[i - 1]) << i;
  EXPECT_NEAR(gSinHalfCone, std::sin(170 * M_PI / 360), 1e-12);
  EXPECT_NEAR(gCosTolerance, std::cos(30 * M_PI / 180) + 1, 1e-12);
  // The ray step: 1.53 / sqrt(rays) per unit of colour tolerance.
  EXPECT_NEAR(theBufferGI.mRayStep, 1.53 / 10 / 0.05, 1e-5);
  EXPECT_NEAR(theBufferGI.mRayStep2, 0.1 / 0.05, 1e-5);
}

TEST_F(GIGridTest, ATableThatCannotBeHadStopsTheFrame) {
  for (std::int64_t successes : {0, 1}) {
    FailAllocationAfter(successes);
    EXPECT_FALSE(Arm(64, 48, 1, 2));
    EXPECT_EQ(ErrorId(), "GILL -4");
    EXPECT_NE(ErrorText().find("80080"), std::string::npos);
    FailAllocationAfter(-1);
    DoneBufferGI();
    EXPECT_EQ(gJoinTable, nullptr);
    EXPECT_EQ(gConeTable, nullptr);
    UEInitialize();
  }
}

TEST_F(GIGridTest, SlabSizingFitsWholeQuadsInTheMemoryLeft) {
  ASSERT_TRUE(Arm(64, 48, 1, 2));  // q 4: 61 lines, at least 13
  CBufferGI& b = theBufferGI;
  const std::int64_t perLine = b.GetLineSize() + SlabLineSize();
  std::vector<unsigned char*> lines(64, nullptr);
  GILineBuffers buffers{64, 256, 256, {lines.data(), nullptr, nullptr, nullptr}, false};
  ASSERT_TRUE(b.AllocateSlab(&buffers));
  EXPECT_EQ(b.mNumLines, 61);  // 5 + 14 x 4: every line fits
  EXPECT_EQ(buffers.lineCount, 61);
  EXPECT_EQ(b.mLines.Count(), 61u);
  EXPECT_EQ(b.mLineStore.mLines.Count(), 61u);
  for (int i = 0; i < 61; ++i) ASSERT_NE(lines[i], nullptr);
  for (unsigned char*& l : lines) ReleaseMemoryBlock(l), l = nullptr;

  // Memory for fewer lines: whole quads plus one line.  The budget is what
  // is free now less the reserve, which keeps the shading pass's band
  // contexts; a block takes the rest down to 20 lines.
  struct Case {
    std::int64_t freeLines;  // lines the memory left holds
    bool fits;
    std::int32_t lines;
  } cases[] = {{20, true, 17}, {13, true, 13}, {12, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.freeLines);
    ASSERT_TRUE(Arm(64, 48, 1, 2));
    const std::uint64_t want = kSlabReserve + ShadingPassReserve() + std::uint64_t(c.freeLines * perLine);
    const std::uint64_t hold = MaxFreeSize() - want - 4096;
    void* ballast = AllocateMemoryBlock(hold);
    ASSERT_NE(ballast, nullptr);
    buffers = GILineBuffers{64, 16, 16, {lines.data(), nullptr, nullptr, nullptr}, false};
    const bool fitted = theBufferGI.AllocateSlab(&buffers);
    ReleaseMemoryBlock(ballast);
    EXPECT_EQ(fitted, c.fits);
    if (fitted) EXPECT_EQ(theBufferGI.mNumLines, c.lines);
    for (unsigned char*& l : lines) ReleaseMemoryBlock(l), l = nullptr;
    DoneBufferGI();
  }
}

// A grid line also takes a pixel row of the frame's layers: the slab
// takes no more lines than the memory holds with their rows.
TEST_F(GIGridTest, TheFramesLayerRowsCountInTheSlabsLines) {
  ASSERT_TRUE(Arm(64, 48, 1, 2));  // q 4: 61 lines, at least 13
  const std::int64_t perLine = theBufferGI.GetLineSize() + SlabLineSize();
  std::vector<unsigned char*> lines(64, nullptr);
  std::vector<void*> layerRows;
  const std::uint64_t want = kSlabReserve + ShadingPassReserve() + std::uint64_t(40 * perLine);
  void* ballast = AllocateMemoryBlock(MaxFreeSize() - want - 4096);
  ASSERT_NE(ballast, nullptr);
  GILineBuffers buffers{64, 16, 16, {lines.data(), nullptr, nullptr, nullptr}, false};
  buffers.layerBytes = perLine;  // as much again a line
  buffers.layerLines = [&](std::int32_t row) {
    EXPECT_EQ(row, std::int32_t(layerRows.size()));
    layerRows.push_back(AllocateMemoryBlock(std::uint64_t(perLine) - kMemoryBlockHeaderSize));
    return layerRows.back() != nullptr;
  };
  const bool fitted = theBufferGI.AllocateSlab(&buffers);
  ReleaseMemoryBlock(ballast);
  EXPECT_TRUE(fitted);
  EXPECT_EQ(theBufferGI.mNumLines, 17);  // 20 lines with their rows, in whole quads
  EXPECT_EQ(layerRows.size(), 17u);
  for (void* r : layerRows) ReleaseMemoryBlock(r);
  for (unsigned char*& l : lines) ReleaseMemoryBlock(l), l = nullptr;
}

TEST_F(GIGridTest, OctagonsOfKeptLinesComeFromTheSharedStore) {
  ASSERT_TRUE(Arm(64, 48, 1, 2));  // 61 lines, q 4
  CBufferGI& b = theBufferGI;
  CChunkArray<COctagon> thread;
  CRPoint p{};
  // A slab that is not the frame's last: lines 56 and on are kept.
  b.mWindow.bottom = gGIWindow.bottom - 10;
  for (auto [line, shared] : {std::pair{55, false}, std::pair{56, true}, std::pair{60, true}}) {
    SCOPED_TRACE(line);
    const std::uint32_t before = b.mStore[1]->Count();
    ASSERT_TRUE(b.AllocOctagon(line, &p, &thread));
    EXPECT_EQ(b.mStore[1]->Count(), before + (shared ? 1 : 0));
    EXPECT_EQ(p.octagon, shared ? &b.mStore[1]->At(before) : &thread.At(0));
  }
  // The last slab keeps nothing.
  b.mWindow.bottom = gGIWindow.bottom;
  ASSERT_TRUE(b.AllocOctagon(60, &p, &thread));
  EXPECT_EQ(p.octagon, &thread.At(1));
  thread.FreeAll();
  // A store that cannot grow: reported, and the point has no octagon.
  FailAllocationAfter(0);
  EXPECT_FALSE(b.AllocOctagon(10, &p, &thread));
  FailAllocationAfter(-1);
  EXPECT_EQ(p.octagon, nullptr);
  EXPECT_EQ(ErrorId(), "GILL -2");
}

// A grid line holds a cell head and a point per column, twice; a frame
// that keeps extra sample lines (antialiased) counts more points a cell from
// an oversampling of 8 on.
TEST_F(GIGridTest, GridLinesOfAntialiasedFramesCountMorePointsACell) {
  struct Case {
    std::int32_t oversampling;
    bool antialiased;
    std::int64_t points;  // a cell
  } cases[] = {{1, false, 1}, {4, false, 1}, {2, true, 1}, {4, true, 2}, {8, true, 4}, {16, true, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.oversampling << (c.antialiased ? " antialiased" : ""));
    ASSERT_TRUE(Arm(64, 48, c.oversampling, 2));
    gRenderScene.antialiasing = c.antialiased;
    const CBufferGI& b = theBufferGI;
    EXPECT_EQ(b.GetLineSize(), (std::int64_t(b.mNumCols) * (c.points * gPointSizes.point + 8) + 16) * 2);
    DoneBufferGI();
  }
}

// An effect frame keeps per-pixel scan lists; with GI each grid line of the
// slab gets its pixel row in every list, the grid reaching beyond the image,
// and a row that cannot be had stops the frame.
TEST_F(GIGridTest, EffectFramesGetAPixelRowOfEveryScanListForEachGridLine) {
  RenderScene& s = gRenderScene;
  struct Case {
    std::int32_t oversampling;
    bool antialiased, layered;
  } cases[] = {{2, false, false}, {4, true, true}, {1, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.oversampling << (c.antialiased ? " antialiased" : "")
                                    << (c.layered ? " layered" : ""));
    // Every allocation in turn fails, until none does (the first case).
    bool built = false;
    std::int32_t failures = 0;
    for (std::int64_t successes = &c == cases ? 0 : -1; successes < 5000 && !built; ++successes) {
      ASSERT_TRUE(Arm(64, 48, c.oversampling, 2));
      s.options.width = 64;
      s.options.height = 48;
      s.antialiasing = c.antialiased;
      s.LayeredTransparency = c.layered;
      s.EfxOutput = true;
      s.EfxKind = 5;  // three channel slots: nine lists
      for (int k = 0; k < 3; ++k) gEfxBuffers.slot[k].index = k;  // as the effect settings give them
      void* marker = AllocateMemoryBlock(1);
      ShadeContext ctx{};
      FailAllocationAfter(successes);
      AllocateBuffers(ctx);
      FailAllocationAfter(-1);
      built = !UEAborted();
      if (built) {
        EXPECT_EQ(ctx.DeepScanCount, 9u);
        const std::uint32_t pixelRows = ctx.SlabRowCount / std::uint32_t(c.oversampling);
        EXPECT_EQ(pixelRows, std::uint32_t(theBufferGI.mNumLines));
        EXPECT_GT(pixelRows, 48u);  // more rows than the image has
        for (std::uint32_t k = 0; k < ctx.DeepScanCount; ++k)
          for (std::uint32_t r = 0; r < pixelRows; ++r) {
            ASSERT_NE(ctx.DeepScanLists[k].rows[r], nullptr) << k << " " << r;
            std::memset(ctx.DeepScanLists[k].rows[r], 0xFF, 64 * ctx.DeepScanLists[k].bytesPerPixel);
          }
      } else {
        ++failures;
        UEInitialize();
      }
      DoneBufferGI();
      PurgeMemoryBlocks(marker);
      s = RenderScene{};
    }
    EXPECT_TRUE(built);
    // In the sweep a layer row of every list on every line failed once.
    if (&c == cases) EXPECT_GT(failures, 9 * 49);
  }
}

// A layered frame gives its row lists back at its end whether or not it
// rendered: when its buffers failed (or were never made) the GI has not
// moved them, and the lists released are those allocated.
TEST_F(GIGridTest, AFrameWhoseBuffersFailedReleasesTheListsItWasGiven) {
  RenderScene& s = gRenderScene;
  std::int32_t failures = 0;
  bool built = false;
  for (std::int64_t successes = -1; successes < 5000 && !built; ++successes) {
    ASSERT_TRUE(Arm(64, 48, 2, 2));
    s.options.width = 64;
    s.options.height = 48;
    s.LayeredTransparency = true;
    void* marker = AllocateMemoryBlock(1);
    ShadeContext ctx{};
    // The first round: the frame stopped before its buffers.
    if (successes >= 0) {
      FailAllocationAfter(successes);
      AllocateBuffers(ctx);
      FailAllocationAfter(-1);
    }
    built = !UEAborted() && successes >= 0;
    if (!built) {
      ++failures;
      unsigned char** const lists[4] = {ctx.FacetRows, ctx.FrontFacetRows, ctx.ColorRows, ctx.TransmissionRows};
      RestoreSlabGI(&ctx);
      EXPECT_EQ(std::vector(lists, lists + 4),
                std::vector({ctx.FacetRows, ctx.FrontFacetRows, ctx.ColorRows, ctx.TransmissionRows}))
          << successes;
      UEInitialize();
    } else {
      RestoreSlabGI(&ctx);
    }
    ReleaseFrameRows(ctx);
    DoneBufferGI();
    PurgeMemoryBlocks(marker);
    s = RenderScene{};
  }
  EXPECT_TRUE(built);
  EXPECT_GT(failures, 10);
}

TEST_F(GIGridTest, TheTreeReserveFollowsTheGI) {
  gRenderScene.frameWindow = FrameWindow{0, 0, 48, 64};
  gRenderScene.SubsampleCount = 1;
  const std::uint64_t plain = GetMinFreeSizeBeforeRT();
  EXPECT_EQ(plain, std::uint64_t(48) * SlabLineSize() + kSlabReserve);
  ASSERT_TRUE(Arm(64, 48, 1, 2));
  const CBufferGI& b = theBufferGI;
  EXPECT_EQ(GetMinFreeSizeBeforeRT(), std::uint64_t(13 * (b.GetLineSize() + SlabLineSize())) + kSlabReserve);
}

TEST_F(GIGridTest, TheEndOfAFrameReleasesTheSkyGroupsWhetherOrNotItsGIRan) {
  for (bool ran : {false, true}) {
    SCOPED_TRACE(ran);
    std::uint64_t before = 0, after = 0;
    GetMemoryStats(nullptr, &before, nullptr, nullptr);
    GroupRec* sky = InitGroup(-1, nullptr, false);
    ASSERT_NE(sky, nullptr);
    // Kept off the frame's list, as a sky group is.
    gRenderScene.firstGroup = gRenderScene.lastGroup = nullptr;
    theBufferGI.mSkyGroup[kGISkyReflection] = sky;
    if (ran) ASSERT_TRUE(Arm(64, 48, 1, 2));
    DoneBufferGI();
    EXPECT_EQ(theBufferGI.mSkyGroup[kGISkyReflection], nullptr);
    GetMemoryStats(nullptr, &after, nullptr, nullptr);
    EXPECT_EQ(after, before);
  }
}

TEST_F(GIGridTest, JoinWeightsOfTwoPoints) {
  ASSERT_TRUE(Arm(64, 48, 1, 2));  // angle tolerance 30 degrees
  GroupRec a{}, b{};
  Facet f1{}, f2{}, other{};
  f1.group = f2.group = &a;
  other.group = &b;
  f1.plane[2] = f2.plane[2] = other.plane[2] = 1;
  auto point = [](Facet* f, double x, float nx, float radius) {
    CRPoint p{};
    p.facet = f;
    p.position[0] = x;
    const float l = std::sqrt(nx * nx + 1);
    p.normal[0] = nx / l;
    p.normal[2] = 1 / l;
    p.radius = radius;
    return p;
  };
  struct Case {
    const char* name;
    CRPoint p, q;
    double weight;  // -1: strictly between 0 and 1
  } cases[] = {
      {"one facet, one normal", point(&f1, 0, 0, 1), point(&f1, 0.5, 0, 1), 1},
      {"coincident, other groups", point(&f1, 0, 0, 1), point(&other, 0, 0, 1), 0},
      {"normals 45 degrees apart", point(&f1, 0, 0, 1), point(&f1, 0, 1, 1), 0},
      {"normals 10 degrees apart", point(&f1, 0, 0, 1), point(&f1, 0, 0.17633f, 1), -1},
      {"two facets in one plane", point(&f1, 0, 0, 1), point(&f2, 1, 0, 1), 1},
      {"beyond twice the radius", point(&f1, 0, 0, 1), point(&f2, 2.5, 0, 1), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double w = JoinWeight(&c.p, &c.q);
    if (c.weight < 0) {
      EXPECT_GT(w, 0);
      EXPECT_LT(w, 1);
    } else {
      EXPECT_NEAR(w, c.weight, 1e-9);
    }
  }
}

TEST_F(GIGridTest, NeighboursNarrowAPointWhateverTheOrderOfThePoints) {
  ASSERT_TRUE(Arm(64, 48, 1, 2));
  CBufferGI& b = theBufferGI;
  std::vector<unsigned char*> lines(64, nullptr);
  GILineBuffers buffers{64, 16, 16, {lines.data(), nullptr, nullptr, nullptr}, false};
  ASSERT_TRUE(b.AllocateSlab(&buffers));
  GroupRec g{};
  Facet f[3]{};
  for (Facet& x : f) x.group = &g, x.plane[2] = 1;
  // Three points in a row of cells on three facets with tilted normals,
  // each higher than the last (a neighbour in a point's facet plane says
  // nothing about the light changing).
  CRPoint p[3]{};
  COctagon o[3]{};
  const float tilt[3] = {0, 0.25f, -0.25f};
  for (int i = 0; i < 3; ++i) {
    p[i].facet = &f[i];
    p[i].position[0] = 0.4 * i;
    p[i].position[2] = 0.3 * i;
    const float l = std::sqrt(tilt[i] * tilt[i] + 1);
    p[i].normal[0] = tilt[i] / l;
    p[i].normal[2] = 1 / l;
    o[i] = COctagon{{1, 0, 0}, {0, 1, 0}, {}, 0};
    o[i].SetFromFootprint(p[i].normal, &p[i].radius);
    p[i].octagon = &o[i];
    b.mLines[10][10 + i] = &p[i];
  }
  const COctagon start[3] = {o[0], o[1], o[2]};
  const float radius[3] = {p[0].radius, p[1].radius, p[2].radius};
  auto initial = [&](const CRPoint* q) { return radius[q - p]; };
  auto run = [&](std::vector<int> order, bool fixed) {
    for (int i = 0; i < 3; ++i) o[i] = start[i], p[i].radius = radius[i];
    for (int i : order) b.LinkNeighbours(&p[i], 10 + i, 10, fixed ? std::function<float(const CRPoint*)>(initial)
                                                                    : std::function<float(const CRPoint*)>());
    std::vector<float> out;
    for (int i = 0; i < 3; ++i) {
      out.insert(out.end(), o[i].radii, o[i].radii + 8);
      out.push_back(p[i].radius);
    }
    return out;
  };
  const std::vector<float> forward = run({0, 1, 2}, true), backward = run({2, 1, 0}, true);
  EXPECT_EQ(forward, backward);
  EXPECT_LT(forward[8], radius[0]);  // point 0 was narrowed by its neighbours
  EXPECT_LT(forward[17], radius[1]);
  // Without the initial radii the same order gives the same result.
  EXPECT_EQ(run({0, 1, 2}, false), forward);
  for (unsigned char*& l : lines) ReleaseMemoryBlock(l), l = nullptr;
  for (CRPoint** cells : b.mLines) std::fill(cells, cells + b.mNumCols, nullptr);
}

TEST_F(GIGridTest, GILightsJoinTheirListsInOrder) {
  ASSERT_TRUE(Arm(64, 48, 1, 2));
  theBufferGI.settings.rayCount = theBufferGI.settings.secondaryRays = 0;
  EXPECT_FALSE(theBufferGI.RaysActive(false));
  LightRec a, b, c;
  a.secondFlags = 1;
  b.secondFlags = 1 | 8;  // an area light of the GI
  c.secondFlags = 1 | 0x40000000u;  // gives no glossy light
  c.next = &a;  // off the frame's list already: its old link goes
  gGlossyGI = false;
  for (LightRec* l : {&c, &a, &b}) AddLight2GI(l);
  EXPECT_EQ(gGILights, &c);
  EXPECT_EQ(c.next, &a);
  EXPECT_EQ(a.next, nullptr);
  EXPECT_EQ(gGIAreaLights, &b);
  EXPECT_TRUE(gGILightsGlossy[0] && gGILightsGlossy[1] && gGlossyGI && theBufferGI.mGlossyLights);
  // Glossy light makes room for the glossy colour in every point.
  EXPECT_EQ(gPointSizes.maskOffset, sizeof(CRPoint) + 12);
  EXPECT_TRUE(theBufferGI.RaysActive(false));
  gGILights = gGIAreaLights = nullptr;
  gGlossyGI = false;
}

}  // namespace
