// The frame set-up once a frame's records and objects are read: the order of
// its groups, its shader lists and per-sample buffers, and its release.
#include <gtest/gtest.h>

#include <cstring>

#include "geometry_fixture.h"
#include "renderer/Source/BufferCache.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/FrameSetup.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RayTracer/RayTracer.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/TextureMap.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/errors/UError.h"

namespace {

class FrameSetupTest : public GeometryTest {
 protected:
  void SetUp() override {
    GeometryTest::SetUp();
    InitCachePages();
    RendererPreferences().threadCount = 2;
  }
  void TearDown() override {
    FinishCachePages();  // the pages the frame's maps could have taken
    GeometryTest::TearDown();
  }

  static std::vector<GroupRec*> Groups() {
    std::vector<GroupRec*> out;
    for (GroupRec* g = gRenderScene.firstGroup; g; g = g->next) out.push_back(g);
    return out;
  }
  // A map attachment of the kind, without an image file, appended to the group.
  static GroupAttachment* Attach(GroupRec* g, std::uint32_t kind, std::uint32_t flags = 0) {
    const std::uint32_t size = kind <= kAttachReflectionMap ? sizeof(TextureMapRec) : sizeof(FileAttachment);
    auto* a = static_cast<GroupAttachment*>(AllocateMemoryBlock(size));
    std::memset(a, 0, size);
    a->kind = kind;
    a->size = size;
    if (kind <= kAttachReflectionMap) reinterpret_cast<TextureMapRec*>(a)->flags = flags;
    (g->lastAttachment ? g->lastAttachment->next : g->attachments) = a;
    g->lastAttachment = a;
    return a;
  }
  static std::vector<GroupAttachment*> List(GroupRec* g) {
    std::vector<GroupAttachment*> out;
    for (GroupAttachment* a = g->attachments; a; a = a->next) out.push_back(a);
    return out;
  }
};

TEST_F(FrameSetupTest, GroupsRunOpaqueThenSecondRunThenTransparent) {
  GroupRec* a = MakeGroup();
  GroupRec* parent = MakeGroup();
  parent->flags |= kGroupTransparent;
  gRenderScene.parentGroup = parent;
  GroupRec* child = MakeGroup();
  gRenderScene.parentGroup = nullptr;
  GroupRec* c = MakeGroup();
  c->attributeFlags |= 0x4000000;
  GroupRec* d = MakeGroup();
  SetupFrame();
  EXPECT_EQ(ErrorId(), "none");
  EXPECT_EQ(Groups(), (std::vector<GroupRec*>{a, child, d, c, parent}));
  EXPECT_EQ(gRenderScene.firstGroup->previous, nullptr);
  EXPECT_EQ(gRenderScene.lastGroup, parent);
  EXPECT_EQ(parent->previous, c);
  EXPECT_TRUE(gRenderScene.extraBuffers);
  // The child now comes before its parent, and still loses it with it.
  DeleteGroup(parent);
  EXPECT_EQ(child->parent, nullptr);
}

TEST_F(FrameSetupTest, TheRenderLoopLayersTransparencyAndDrawsFlaresBehindTheScene) {
  MakeGroup();
  SetupFrame();
  EXPECT_FALSE(gRenderScene.LayeredTransparency);
  EXPECT_EQ(gRenderScene.BackgroundFlareCount, 0);
  // A transparent group, and two flares that need the frame's depth.
  MakeGroup()->flags |= kGroupTransparent;
  gRenderScene.counters.depthFlares = 2;
  SetupFrame();
  EXPECT_EQ(ErrorId(), "none");
  EXPECT_TRUE(gRenderScene.LayeredTransparency);
  EXPECT_EQ(gRenderScene.BackgroundFlareCount, 2);
}

// Every level of recursion is a level of the thread's stack: a limit from a
// control file past what the output settings hold (255) is cut there.
TEST_F(FrameSetupTest, TheRayRecursionLimitIsKeptToTheSettingsRange) {
  MakeGroup()->attributeFlags |= 0x2000000;  // a mirror
  const struct {
    std::int32_t given;
    std::uint32_t depth;
  } cases[] = {{12, 12}, {255, 255}, {256, 255}, {100000, 255}, {0x7FFFFFFF, 255}, {0, 1}, {-5, 1}};
  for (const auto& c : cases) {
    RendererPreferences().rtRecursion = c.given;
    gRenderScene.RayTracingActive = true;
    SetupFrame();
    EXPECT_EQ(ErrorId(), "none") << c.given;
    EXPECT_EQ(theRayFrame.recursionDepth, c.depth) << c.given;
    FinishRays();
    UEInitialize();
  }
}

TEST_F(FrameSetupTest, ShaderListsAreCountedAndOrdered) {
  GroupRec* g = MakeGroup();
  GroupAttachment* reflection = Attach(g, kAttachReflectionMap, 0x40000000);
  GroupAttachment* texture = Attach(g, kAttachTextureMap, 0x8000000);
  GroupAttachment* file = Attach(g, kAttachFile2);
  GroupAttachment* disabled = Attach(g, kAttachTextureMap, kMapDisabled);
  GroupRec* other = MakeGroup();
  Attach(other, kAttachTextureMap);
  std::int32_t layers = 0, slots = 0, steps = 0;
  CountShaders(&layers, &slots, &steps);
  EXPECT_EQ(ErrorId(), "none");
  EXPECT_EQ(List(g), (std::vector<GroupAttachment*>{texture, file, disabled, reflection}));
  EXPECT_EQ(g->lastAttachment, reflection);
  EXPECT_EQ(layers, 3);   // a texture and a reflection map, one extra layer
  EXPECT_EQ(slots, 22);   // 10, and 12 for the texture map's flag 0x8000000
  EXPECT_EQ(steps, 1);    // the file entry; maps without images load nothing
  EXPECT_EQ(gRenderScene.counters.textureMaps, 2u);
  EXPECT_EQ(gRenderScene.counters.reflectionMaps, 1u);
}

// A shader instance as its set-up leaves it: kind word and result flags.
GroupAttachment* AttachShader(GroupRec* g, std::uint32_t kindWord, std::uint32_t flags) {
  auto* s = static_cast<ShaderInstance*>(AllocateMemoryBlock(sizeof(ShaderInstance)));
  std::memset(s, 0, sizeof *s);
  s->head = GroupAttachment{kAttachShader, sizeof *s, nullptr};
  s->kindWord = kindWord;
  s->threadCount = 1;
  s->threadRecords = static_cast<ShaderCallRecord*>(AllocateMemoryBlock(sizeof(ShaderCallRecord)));
  std::memset(static_cast<void*>(s->threadRecords), 0, sizeof(ShaderCallRecord));
  s->threadRecords[0].resultFlags = flags;
  (g->lastAttachment ? g->lastAttachment->next : g->attachments) = &s->head;
  g->lastAttachment = &s->head;
  return &s->head;
}

// Lit shaders go last, reflection-map shaders with the reflection maps; each
// shader is a loading step, a layer and 3 or (with bump) 12 slots.
TEST_F(FrameSetupTest, PlugInShadersAreCountedAndOrderedByTheirFlags) {
  GroupRec* g = MakeGroup();
  GroupAttachment* texture = Attach(g, kAttachTextureMap);
  std::int32_t layers = 0, slots = 0, before = 0;
  CountShaders(&layers, &slots, &before);
  GroupAttachment* lit = AttachShader(g, 5, 0x1 | 0x10000 | 0x40000000);
  GroupAttachment* reflection = AttachShader(g, 28, 0x2000);
  GroupAttachment* plain = AttachShader(g, 5, 0x2000 | 0x20000000);
  std::int32_t steps = 0;
  CountShaders(&layers, &slots, &steps);
  EXPECT_EQ(ErrorId(), "none");
  EXPECT_EQ(List(g), (std::vector<GroupAttachment*>{texture, plain, reflection, lit}));
  EXPECT_EQ(g->lastAttachment, lit);
  EXPECT_EQ(steps, before + 3);
  EXPECT_EQ(layers, 4 + 2);
  EXPECT_EQ(slots, 10 + 3 + 12 + 3 + 3);
}

TEST_F(FrameSetupTest, PerSampleBuffers) {
  GroupRec* g = MakeGroup();
  Attach(g, kAttachTextureMap);
  gRenderScene.frameWindow = FrameWindow{-10, -20, 10, 20};
  gRenderScene.SubsampleCount = 2;
  SetupFrame();
  ASSERT_EQ(ErrorId(), "none");
  const FrameBuffers& b = gRenderScene.buffers;
  EXPECT_EQ(b.threadCount, 2);
  EXPECT_EQ(b.maxLayers, 1);
  EXPECT_EQ(b.maxSlots, 13);
  ASSERT_NE(b.sampleRows, nullptr);
  EXPECT_EQ(b.sampleRows[1] - b.sampleRows[0], (40 + 2) * (44 + 12));
  ASSERT_NE(b.slotRows, nullptr);
  EXPECT_EQ(b.slotRows[1] - b.slotRows[0], 20 * 13);
}

TEST_F(FrameSetupTest, AMotionBufferTooLargeIsReported) {
  gRenderScene.motionBuffer = true;
  gRenderScene.frameWindow = FrameWindow{-400000, -400000, 400000, 400000};
  gRenderScene.subsampleShift = 0;
  SetupFrame();
  EXPECT_EQ(ErrorId(), "RFRM 1");
  EXPECT_EQ(gRenderScene.buffers.motionRows, nullptr);
}

TEST_F(FrameSetupTest, MapProgressIsShownOnceAskedFor) {
  StatusEnable(1);
  MapProgressRecord p;
  p.count = 4;
  p.index = 2;
  EXPECT_FALSE(MapStatusProc(0.5, &p));
  EXPECT_FALSE(p.started);  // the host asked for nothing
  HostRecordSet32(kHRStatusTick, 1);
  MapStatusProc(0.5, &p);
  EXPECT_TRUE(p.started);
  EXPECT_EQ(HostRecordGet32(kHRStatusTick), 0);
  const unsigned char* title = HostRecordField(kSRTitle1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(title + 1), title[0]), "Reading Maps");
}

}  // namespace
