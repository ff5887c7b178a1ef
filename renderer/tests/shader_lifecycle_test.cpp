// Shader instances over a frame: connections shared by file, the library
// name of this build, the frame switches and job masks applied to a
// shader's answers, and the errors of set-up and opening.
#include <gtest/gtest.h>

#include <algorithm>
#include <omp.h>

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/ShaderConnection.h"
#include "renderer/Source/UMemory.h"
#include "shader_fixture.h"

namespace {

// Only the fourth statistic is wanted; null is passed for the others. Comparing two readings shows
// whether a call left blocks behind.
std::uint64_t LiveBlocks() {
  std::uint64_t count = 0;
  GetMemoryStats(nullptr, nullptr, nullptr, &count);
  return count;
}

std::int64_t Count(const std::vector<std::string>& lines, const std::string& line) {
  return std::count(lines.begin(), lines.end(), line);
}

// Closes the instances before TearDown does, so that a test can still check the finish calls and
// the unload.
void CloseGroupShaders() {
  for (GroupRec* g = gRenderScene.firstGroup; g; g = g->next)
    for (GroupAttachment* a = g->attachments; a; a = a->next)
      if (a->kind == kAttachShader) ShaderClose(reinterpret_cast<ShaderInstance*>(a));
}

using ShaderLifecycleTest = ShaderTest;

// Loading is per library, starting is per instance: two groups give one load and one connection,
// but two host-info and two initialize calls. The same holds at the end, with two finish calls and
// a single unload.
TEST_F(ShaderLifecycleTest, GroupsNamingOneLibraryShareItsConnectionForTheFrame) {
  const std::int32_t file = ShaderFile("probe");
  GroupRec* a = Group();
  GroupRec* b = Group();
  ShaderInstance* first = Open(a, file, Probed(kShaderColourResult));
  ShaderInstance* second = Open(b, file, Probed(kShaderColourResult));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(ErrorId(), "none");
  EXPECT_EQ(first->connection, second->connection);
  EXPECT_EQ(ConnectionCount(), 1);
  EXPECT_EQ(probe_.initializeCalls, 2);
  EXPECT_EQ(probe_.hostVersion, 3);
  EXPECT_EQ(first->interfaceVersion, 3);
  CloseGroupShaders();
  // The connection outlives its instances and goes only here, so the log must be read after this
  // call to contain the unload.
  ShaderFinish();
  EXPECT_EQ(probe_.finishCalls, 2);
  const std::vector<std::string> lines = LogLines();
  EXPECT_EQ(Count(lines, "load"), 1);
  EXPECT_EQ(Count(lines, "TWShaderHostInfo"), 2);
  EXPECT_EQ(Count(lines, "TWShaderInitialize"), 2);
  EXPECT_EQ(Count(lines, "unload"), 1);
  EXPECT_EQ(lines.back(), "unload");
  EXPECT_EQ(ConnectionCount(), 0);
}

// A table entry ending in probe.so is opened as probe_64.so, and one that already carries the
// suffix is left alone. Both entries thus reach the same path and share a connection, although
// their table indices differ.
TEST_F(ShaderLifecycleTest, TheLibraryOfThisBuildCarries64BeforeItsExtension) {
  GroupRec* g = Group();
  const std::int32_t plain = ShaderFile("probe"), with64 = ShaderFile("probe_64");
  ShaderInstance* inserted = Setup(g, plain, Probed(0));
  ShaderInstance* kept = Setup(g, with64, Probed(0));
  ASSERT_NE(inserted, nullptr);
  ASSERT_NE(kept, nullptr);
  const std::string expected = std::string(TEST_SHADER_DIR) + "/probe_64.so";
  EXPECT_EQ(UFGetFilePath(inserted->file), expected);
  EXPECT_EQ(UFGetFilePath(kept->file), expected);
  // Set-up alone already makes the connection; neither shader has been opened.
  EXPECT_EQ(ConnectionCount(), 1);
}

TEST_F(ShaderLifecycleTest, SetUpErrorsEndTheJobAndLeaveTheGroupWithoutTheShader) {
  struct Case {
    std::int32_t file;
    const char* error;
  } const cases[] = {
      {ShaderFile("absent"), "SCAL 4"},     // no such library
      {ShaderFile("no_finish"), "SCAL 2"},  // lacks a required entry
      {99, "ANIO 26"},                      // no file-table entry: the table's own report
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // The error state is started afresh, so that each case reports its own error and not that of
    // the case before.
    UEInitialize();
    GroupRec* g = Group();
    EXPECT_EQ(Setup(g, c.file, Probed(0)), nullptr);
    EXPECT_EQ(ErrorId(), c.error);
    EXPECT_EQ(g->attachments, nullptr);
  }
  // A library that loads but lacks a required entry must not stay on the connection list either.
  EXPECT_EQ(ConnectionCount(), 0);
}

TEST_F(ShaderLifecycleTest, WithShadersOffNothingLoadsAndTheDataIsStillFreed) {
  const std::int32_t file = ShaderFile("probe");
  GroupRec* g = Group();
  // Opened ahead of the count, since Setup would otherwise open the control file itself and its
  // blocks would show up as a difference.
  Open(ByteWriter{});
  const std::uint64_t before = LiveBlocks();
  // The top bit of modeEnables is the switch for shaders as a whole; the bits below it, 30 to 25,
  // turn off single map kinds.
  gRenderScene.modeEnables &= ~0x80000000u;
  EXPECT_EQ(Setup(g, file, Probed(kShaderColourResult)), nullptr);
  EXPECT_EQ(LiveBlocks(), before);
  EXPECT_EQ(ConnectionCount(), 0);
  EXPECT_TRUE(LogLines().empty());
}

// The kind lies in the low bits of the word and is 0 here. The higher bits 0x80 and 0x2000 are
// then cleared too, but the instance is kept with its result flags untouched.
TEST_F(ShaderLifecycleTest, MapKindZeroEmptiesTheKindWordAndStaysOnTheList) {
  Override o;
  o.kindWord = 0x80 | 0x2000;
  ShaderInstance* s = Setup(Group(), ShaderFile("probe"), Probed(kShaderColourResult), o);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->kindWord, 0u);
  EXPECT_EQ(s->threadRecords[0].resultFlags, std::uint32_t(kShaderColourResult));
}

// In a map job the group on the template layer keeps 0x580000 of its needs, and any other group
// only 0x400000. Depth output also keeps only 0x400000. For example, 0x580003 becomes 0x580000 or
// 0x400000, and 0x3 becomes 0. A shader left without needs is dropped unless its flags give it a
// reason to stay: 0x4000 in a map job, or 0x1000 in depth output, which also adds 0x400000.
TEST_F(ShaderLifecycleTest, MapGenerationAndDepthOutputMaskTheNeeds) {
  struct Case {
    const char* name;
    bool mapJob, ownLayer, depth;
    std::uint32_t needs, flags;
    bool survives;
    std::uint32_t needsAfter;
  } const cases[] = {
      {"the generated group", true, true, false, 0x580000 | 0x3, 0, true, 0x580000},
      {"another group", true, false, false, 0x580000 | 0x3, 0, true, 0x400000},
      {"nothing left", true, false, false, 0x3, 0, false, 0},
      {"nothing left but it displaces", true, false, false, 0x3, 0x4000, true, 0},
      {"depth output", false, false, true, 0x400000 | 0x3, 0, true, 0x400000},
      {"depth output without depth", false, false, true, 0x3, 0, false, 0},
      {"depth output, a scalar", false, false, true, 0x3, 0x1000, true, 0x400000},
  };
  const std::int32_t file = ShaderFile("probe");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gJob.glowSourceFrame = c.mapJob;
    gRenderScene.DepthOutput = c.depth;
    gRenderScene.templateLayer = 5;
    GroupRec* g = Group();
    // Layer 5 equals templateLayer and so marks the group the map is generated for.
    g->layer = c.ownLayer ? 5 : 4;
    ShaderInstance* s = Setup(g, file, Probed(c.flags, c.needs));
    EXPECT_EQ(s != nullptr, c.survives);
    if (s) EXPECT_EQ(s->threadRecords[0].needs, c.needsAfter);
  }
  // gJob is global, so a map job left on would mask the needs of later tests.
  gJob.glowSourceFrame = false;
}

// The shader asks for every need and nearly every flag, so whatever is gone afterwards was taken
// by the one switch turned off. Map switch 30, for instance, takes flags 0x14000 and turns kind 1
// into 0 but leaves the needs whole. Ray switch C takes a flag and leaves kind 2 as it is.
TEST_F(ShaderLifecycleTest, EachFrameSwitchThatIsOffTakesItsFlagsNeedsAndKinds) {
  struct Case {
    const char* name;
    void (*off)();
    std::uint32_t kind;
    std::uint32_t flagsAfter, needsAfter, kindAfter;
  } const cases[] = {
      {"map switch 30", [] { gRenderScene.modeEnables &= ~(1u << 30); }, 1, 0xFFFFFFFF & ~0x14000u, 0xFFFFFFFF, 0},
      {"map switch 29", [] { gRenderScene.modeEnables &= ~(1u << 29); }, 3, 0xFFFFFFFF, 0xFFFFFFFF, 0},
      {"map switch 28", [] { gRenderScene.modeEnables &= ~(1u << 28); }, 11, 0xFFFFFFFF, ~0x04000440u, 0},
      {"ray switch A", [] { gRenderScene.shadingSwitchD = false; }, 5 | 0x80, 0xFFFFFFFF, ~0x02400308u, 5},
      {"ray switch A, kind 22", [] { gRenderScene.shadingSwitchD = false; }, 22, 0xFFFFFFFF, ~0x02400308u, 0},
      {"map switch 27", [] { gRenderScene.modeEnables &= ~(1u << 27); }, 13, ~0x80000u, ~0x08000804u, 0},
      {"map switch 26", [] { gRenderScene.modeEnables &= ~(1u << 26); }, 16, 0xFFFFFFFF, ~0x41004020u, 0},
      {"map switch 25", [] { gRenderScene.modeEnables &= ~(1u << 25); }, 17, 0xFFFFFFFF, ~0x80008080u, 0},
      {"ray switch B", [] { gRenderScene.shadingSwitchB = false; }, 14, ~0x8000u, ~0x10001010u, 0},
      {"ray switch C", [] { gRenderScene.rtShaders = false; }, 2, ~0x40000u, 0xFFFFFFFF, 2},
  };
  const std::int32_t file = ShaderFile("probe");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All switches go back on before each case, as the previous case turned one off.
    gRenderScene.modeEnables = 0xFE000000u;
    gRenderScene.shadingSwitchB = gRenderScene.shadingSwitchD = gRenderScene.rtShaders = true;
    c.off();
    Override o;
    o.kindWord = c.kind;
    // Every flag but the map result (whose rules are of their own), every need.
    ShaderInstance* s = Setup(Group(), file, Probed(0xFFFFFFFF & ~kShaderMapResult, 0xFFFFFFFF), o);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->threadRecords[0].resultFlags, c.flagsAfter & ~kShaderMapResult);
    EXPECT_EQ(s->threadRecords[0].needs, c.needsAfter);
    // A switch can take part of the kind word: without ray switch A, 5 with 0x80 becomes plain 5,
    // while kind 22 becomes 0.
    EXPECT_EQ(s->kindWord, c.kindAfter);
  }
}

// The table starts at kind 3, so kind 5 is expected[2], 0x800000. Kinds 0 to 2 and 25 to 31 add no
// need.
TEST_F(ShaderLifecycleTest, TheNeedsOfEachMapKind) {
  const std::uint32_t expected[] = {0x400000, 0x400000, 0x800000, 0x1000000, 0x200000, 0x100000, 0x80000, 0x1,
                                    0x40,     0x2,      0x4,      0x10,      0x8,      0x20,     0x80,    0x400,
                                    0x2000,   0x800,    0x1000,   0x200,     0x4000,   0x8000};
  for (std::uint32_t kind = 0; kind < 32; ++kind) {
    std::uint32_t needs = 0;
    SetShaderModeFlags(kind, &needs);
    EXPECT_EQ(needs, kind >= 3 && kind <= 24 ? expected[kind - 3] : 0u) << kind;
    needs = 0;
    // Bit 0x80 beside the kind asks for 0x400000 whatever the kind is, even for those that need
    // nothing themselves.
    SetShaderModeFlags(kind | 0x80, &needs);
    EXPECT_TRUE(needs & 0x400000) << kind;
  }
}

// A blend of 0x4 strips every result but the map result, a map result excludes the added colour,
// and kind 1 cannot keep a map result.
TEST_F(ShaderLifecycleTest, TheInformationRulesOfBlendAndMapResults) {
  struct Case {
    const char* name;
    std::uint32_t kind, blend, flags;
    std::uint32_t flagsAfter, needsAdded;
  } const cases[] = {
      {"blend use 1 keeps only the map bit", 5, 0x4, kShaderMapResult | 0x10000, kShaderMapResult, 0},
      {"blend use 1 without it", 5, 0x4, 0x10000, 0, 0},
      {"a colour adds needs", 5, 0, kShaderColourResult, kShaderColourResult, 0x400008},
      {"a map result loses the added colour", 5, 0, kShaderMapResult | kShaderAddedColour, kShaderMapResult, 0},
      {"kind 1 loses the map result", 1, 0, kShaderMapResult, 0, 0},
  };
  const std::int32_t file = ShaderFile("probe");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Override o;
    o.kindWord = c.kind;
    o.blend = c.blend;
    ShaderInstance* s = Setup(Group(), file, Probed(c.flags), o);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->threadRecords[0].resultFlags, c.flagsAfter);
    // The needs of the kind are worked out apart, so the table lists only what the rules add. A
    // colour with kind 5 ends at 0x400008 | 0x800000 = 0xC00008.
    std::uint32_t kindNeeds = 0;
    SetShaderModeFlags(c.kind, &kindNeeds);
    EXPECT_EQ(s->threadRecords[0].needs, c.needsAdded | kindNeeds);
  }
}

// A shader that failed to start is reported as the plug-in's error, with its
// result as the code and the library named, and is never finished.
TEST_F(ShaderLifecycleTest, AnInitialisationFailureIsThePluginsError) {
  ProbeParameters p = Probed(kShaderColourResult);
  p.initializeResult = 77;
  ShaderInstance* s = Open(Group(), ShaderFile("probe"), p);
  // Set-up succeeded, so the instance exists and stays in its group; only its start failed.
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(ErrorId(), "SCAL 6");
  EXPECT_EQ(Error().kind, kUEPlugin);
  EXPECT_NE(ErrorText().find("77"), std::string::npos);
  EXPECT_NE(ErrorText().find("probe_64"), std::string::npos);
  EXPECT_EQ(s->opened, 0);
  // Closing looks at whether the shader was opened, so an instance that never started gets no
  // finish call.
  ShaderClose(s);
  EXPECT_EQ(probe_.finishCalls, 0);
}

// The per-thread records and slots follow the job's thread count, which may
// pass 256.
TEST_F(ShaderLifecycleTest, RecordsAndSlotsFollowTheJobsThreadCount) {
  RendererPreferences().threadCount = 300;
  // SetUp has already initialised for two threads; the slots must be made again for the new count
  // before an instance uses them.
  ShaderInitialize();
  ShaderInstance* s = Open(Group(), ShaderFile("probe"), Probed(kShaderColourResult));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->threadCount, 300);
  ShaderVarsRec v{};
  {
    // Index 299 is the last of the 300 slots. The inner block ends the scope before the checks
    // below, which expect both the sample and the thread record to be gone.
    ShaderCallScope scope(s, &v, 299);
    EXPECT_EQ(CurrentShadingContext(299), &v);
    EXPECT_EQ(ShaderGetGlobalShaderThread(), &s->threadRecords[299]);
    // Each record's matrix leads to the placement in that same record, so threads do not share
    // one.
    EXPECT_EQ(s->threadRecords[299].matrix, s->threadRecords[299].placement);
  }
  EXPECT_EQ(CurrentShadingContext(299), nullptr);
  EXPECT_EQ(ShaderGetGlobalShaderThread(), nullptr);
}

}  // namespace
