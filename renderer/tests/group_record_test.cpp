// Group records: making groups fresh and as copies, deleting them, and the
// attribute block from the attribute record.
#include <cstring>
#include <string>

#include "override_fixture.h"
#include "renderer/Source/GroupOverrides.h"
#include "renderer/Source/JobDefaults.h"
#include "renderer/Source/TextureCache.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/files/UFile.h"

namespace {

// The allocator's count of blocks now in use. Taken before a copy is made and again after it is
// deleted, equal counts mean that the copy's blocks were all freed.
std::uint64_t LiveBlocks() {
  std::uint64_t count = 0;
  GetMemoryStats(nullptr, nullptr, nullptr, &count);
  return count;
}

// The offset goes in the fourth row, so points are row vectors and a product applies its left
// matrix first: model (1, 0, 0) followed by camera (0, 0, 10) puts 1 and 10 in row 3.
Matrix4 Translation(double x, double y, double z) {
  Matrix4 m = kIdentityMatrix4;
  m.m[3][0] = x;
  m.m[3][1] = y;
  m.m[3][2] = z;
  return m;
}

// Builds groups whose owned blocks and files are known, so that a test can tell a real copy from a
// shared pointer and see whether the source survives the copy's deletion.
class GroupRecordTest : public OverrideTest {
 protected:
  // Follows the next links from the head, so a comparison checks order as well as membership. The
  // tail pointer is not covered and needs its own check.
  static std::vector<GroupRec*> List() {
    std::vector<GroupRec*> out;
    for (GroupRec* g = gRenderScene.firstGroup; g; g = g->next) out.push_back(g);
    return out;
  }
  // A kind-2 attachment naming a file.
  static void AttachFile(GroupRec* g, const std::string& path) {
    WriteBytes(path, {1, 2, 3});
    auto* a = static_cast<FileAttachment*>(AllocateMemoryBlock(sizeof(FileAttachment)));
    a->head = GroupAttachment{kAttachFile2, sizeof(FileAttachment), nullptr};
    EXPECT_NE(UFGetPathFile(path.c_str(), &a->file), false);
    // The attachment list keeps both a head and a tail pointer. The old tail must be linked to the
    // new record before lastAttachment moves on; an empty list has no tail, so the record becomes
    // the head instead.
    if (g->lastAttachment) {
      g->lastAttachment->next = &a->head;
    } else {
      g->attachments = &a->head;
    }
    g->lastAttachment = &a->head;
  }
  // A texture map with its image and alpha files, per-thread states and effect data.
  TextureMapRec* AttachMap(GroupRec* g) {
    auto* m = static_cast<TextureMapRec*>(AllocateMemoryBlock(sizeof(TextureMapRec)));
    // Clearing the whole record leaves the pointers that are not set below null, including the
    // link to the next attachment.
    std::memset(m, 0, sizeof *m);
    m->kind = kAttachTextureMap;
    m->recordSize = sizeof(TextureMapRec);
    WriteBytes(Scratch() + "map.img", {1});
    WriteBytes(Scratch() + "map-alpha.img", {2});
    EXPECT_TRUE(UFGetPathFile((Scratch() + "map.img").c_str(), &m->buffer.file));
    EXPECT_TRUE(UFGetPathFile((Scratch() + "map-alpha.img").c_str(), &m->buffer.alphaFile));
    m->threadStates = static_cast<MapThreadState*>(AllocateMemoryBlock(2 * sizeof(MapThreadState)));
    std::memset(m->threadStates, 0, 2 * sizeof(MapThreadState));
    // The mark sits in the second state, so a copy that took only the first one would be noticed.
    m->threadStates[1].face = 5;
    m->buffer.effectData = AllocateMemoryBlock(24);
    std::memset(m->buffer.effectData, 0xEF, 24);
    // The map is linked through the plain attachment header, which works only while both types
    // begin with the same kind, size and next fields. MapOf casts back on the same footing.
    auto* head = reinterpret_cast<GroupAttachment*>(m);
    if (g->lastAttachment) {
      g->lastAttachment->next = head;
    } else {
      g->attachments = head;
    }
    g->lastAttachment = head;
    return m;
  }
  // Returns the first texture map in the list, or null when there is none, as may happen with a
  // copy that failed before it reached its map.
  static TextureMapRec* MapOf(GroupRec* g) {
    for (GroupAttachment* a = g->attachments; a; a = a->next)
      if (a->kind == kAttachTextureMap) return reinterpret_cast<TextureMapRec*>(a);
    return nullptr;
  }
  // The end of a frame, then the group's deletion.
  static void FinishAndDelete(GroupRec* g) {
    // The map is finished while the group still holds it; after DeleteGroup neither may be
    // touched.
    if (TextureMapRec* m = MapOf(g)) FinishMap(m);
    DeleteGroup(g);
  }
  // The cast holds only for a file attachment. Source puts files first and last with the map
  // between them, so callers pass just the head or the tail.
  static std::string FileOf(const GroupAttachment* a) {
    return UFGetFilePath(reinterpret_cast<const FileAttachment*>(a)->file);
  }
  // A group owning masks, two file attachments and its deformation blocks.
  GroupRec* Source(bool oneDeformationBlock) {
    gRenderScene.lightCount = 12;
    GroupRec* g = InitGroup(-1, nullptr, false);
    g->lightExclusion = static_cast<std::uint8_t*>(AllocateMemoryBlock(LightMaskSize()));
    std::memset(g->lightExclusion, 0x5A, LightMaskSize());
    g->lightPortals = static_cast<std::uint8_t*>(AllocateMemoryBlock(LightMaskSize()));
    std::memset(g->lightPortals, 0x3C, LightMaskSize());
    AttachFile(g, Scratch() + "first.dat");
    AttachMap(g);
    AttachFile(g, Scratch() + "second.dat");
    g->deformation = AllocateMemoryBlock(64);
    std::memset(g->deformation, 7, 64);
    // With one block both pointers name the same memory. A copy has to keep that sharing, and
    // deletion has to free the block once, not once for each pointer.
    if (oneDeformationBlock) {
      g->blurDeformation = g->deformation;
    } else {
      g->blurDeformation = AllocateMemoryBlock(40);
      std::memset(g->blurDeformation, 9, 40);
    }
    return g;
  }
};

TEST_F(GroupRecordTest, AFreshGroupOutsideTheControlStreamKeepsItsDefaults) {
  // A camera that is not the identity, so the identity matrices expected below show that file
  // index -1 leaves the camera out.
  gRenderScene.camera.viewMatrix = Translation(1, 2, 3);
  gRenderScene.SubsampleCount = 8;
  gRenderScene.shadingLevel = 3;
  GroupRec* g = InitGroup(-1, nullptr, false);
  ASSERT_NE(g, nullptr);
  for (const Matrix4* m : {&g->modelToCamera, &g->cameraToModel, &g->blurModelToCamera, &g->blurCameraToModel,
                           &g->blurStep})
    EXPECT_EQ(std::memcmp(m, &kIdentityMatrix4, sizeof *m), 0);
  EXPECT_EQ(g->fileIndex, -1);
  EXPECT_EQ(g->attributeTag, -1);
  EXPECT_EQ(g->groupIndex, -1);
  EXPECT_FLOAT_EQ(g->radiosityReflectance, 0.65f);
  // The grid follows the subsample count of 8, its inverse is 1/8 = 0.125, and the wire half width
  // is half the grid, 4.
  EXPECT_EQ(g->samplingGrid, 8);
  EXPECT_FLOAT_EQ(g->samplingGridInverse, 0.125f);
  EXPECT_FLOAT_EQ(g->wireHalfWidth, 4);
  EXPECT_EQ(g->shadingMode, 3);
  EXPECT_EQ(g->flags, 0u);
  EXPECT_EQ(g->outline.flags, 0u);
  EXPECT_FLOAT_EQ(g->outline.borderWidth, 1);
  ASSERT_NE(g->overrides, nullptr);
  EXPECT_EQ(g->overrides->presence, 0u);
  EXPECT_FLOAT_EQ(g->attributes.word[0], 1);  // the default attribute record's white
  EXPECT_EQ(List(), std::vector<GroupRec*>{g});
  EXPECT_EQ(gRenderScene.counters.groupsCreated, 1u);
  EXPECT_EQ(gRenderScene.counters.groupsLive, 1u);
  // After an abort InitGroup returns null and links nothing, so the list still holds one group.
  UESetAborted(true);
  EXPECT_EQ(InitGroup(-1, nullptr, false), nullptr);
  EXPECT_EQ(List().size(), 1u);
}

TEST_F(GroupRecordTest, AGroupFromTheControlStreamTakesTheCameraAndSwapsItsCullSideWhenNotMirrored) {
  struct Case {
    std::int32_t cullSide;
    bool mirrored;
    std::int32_t want;
  };
  // Sides 1 and 2 trade places for an unmirrored matrix and stay as they are for a mirrored one;
  // side 0 has nothing to swap.
  const Case cases[] = {{0, false, 0}, {1, false, 2}, {2, false, 1}, {1, true, 1}, {2, true, 2}};
  gRenderScene.camera.viewMatrix = Translation(0, 0, 10);
  ByteWriter records;
  for (const Case& c : cases) {
    Matrix4 m = Translation(1, 0, 0);
    // Negating one axis makes the determinant negative, which is what mirrors the group.
    if (c.mirrored) m.m[0][0] = -1;
    // Both culling values have bit 0x40000 set; bit 0x20000 on top of it tells side 1 from side 2.
    const std::uint32_t cull = c.cullSide == 0 ? 0 : c.cullSide == 1 ? 0x60000 : 0x40000;
    Inline(records, "GIMN", GIMNBody(m, cull));
    records.BE32(0);
  }
  Open(records, false);
  // The records are read in the order they were written, so this loop must go through the cases in
  // the same order as the one above.
  for (const Case& c : cases) {
    GroupRec* g = InitGroup(4, nullptr, false);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->cullSide, c.want) << c.cullSide << (c.mirrored ? " mirrored" : "");
    EXPECT_EQ(g->modelToCamera.m[3][0], 1);
    EXPECT_EQ(g->modelToCamera.m[3][2], 10);
    // Only z is compared, because the inverse's x offset depends on the case: -1 for a plain
    // matrix, 1 for a mirrored one.
    EXPECT_EQ(g->cameraToModel.m[3][2], -10);
    // When the blur matrices equal the plain ones, the step M x inverse(M) x M comes back to M
    // itself.
    EXPECT_EQ(std::memcmp(&g->blurStep, &g->modelToCamera, sizeof(Matrix4)), 0);
  }
  EXPECT_EQ(ErrorId(), "none");
}

TEST_F(GroupRecordTest, ABlurredGroupTakesTheBlurCamera) {
  gRenderScene.camera.viewMatrix = Translation(0, 0, 10);
  // Depth 12 against 10 for the plain camera, so taking the wrong one of the two changes the
  // results.
  gRenderScene.camera.blurViewMatrix = Translation(0, 0, 12);
  gRenderScene.objectBlur = true;
  ByteWriter records;
  Inline(records, "GBMN", GBMNBody(0x90000000u, 0.5f, Translation(1, 0, 0)));
  Open(records);
  GroupRec* g = InitGroup(2, nullptr, false);
  EXPECT_EQ(g->blurModelToCamera.m[3][0], 1);
  EXPECT_EQ(g->blurModelToCamera.m[3][2], 12);
  EXPECT_EQ(g->blurCameraToModel.m[3][2], -12);
  // modelToCamera x blurCameraToModel x modelToCamera
  EXPECT_EQ(g->blurStep.m[3][0], -1);
  EXPECT_EQ(g->blurStep.m[3][2], 10 - 12 + 10);
}

TEST_F(GroupRecordTest, DeletingAParentClearsItsChildrenAndLeavesThemInTheList) {
  GroupRec* before = InitGroup(-1, nullptr, false);
  GroupRec* parent = InitGroup(-1, nullptr, false);
  // While parentGroup is set, each new group becomes its child and raises its reference count,
  // hence the 2 expected below. It is reset before the next unrelated group is made.
  gRenderScene.parentGroup = parent;
  GroupRec* a = InitGroup(-1, nullptr, false);
  GroupRec* b = InitGroup(-1, nullptr, false);
  gRenderScene.parentGroup = nullptr;
  GroupRec* after = InitGroup(-1, nullptr, false);
  EXPECT_EQ(parent->referenceCount, 2);
  EXPECT_EQ(a->parent, parent);
  EXPECT_TRUE(a->flags & kGroupPluginChild);
  EXPECT_FALSE(after->flags & kGroupPluginChild);

  // The children outlive their parent, so their parent pointers must be cleared, or deleting them
  // later would reach into a freed record.
  DeleteGroup(parent);
  EXPECT_EQ(a->parent, nullptr);
  EXPECT_EQ(b->parent, nullptr);
  EXPECT_EQ(List(), (std::vector<GroupRec*>{before, a, b, after}));
  EXPECT_EQ(gRenderScene.counters.groupsLive, 4u);

  gRenderScene.parentGroup = a;
  GroupRec* child = InitGroup(-1, nullptr, false);
  gRenderScene.parentGroup = nullptr;
  // Deleting a child gives its reference back: the count of a goes from 1 to 0.
  DeleteGroup(child);
  EXPECT_EQ(a->referenceCount, 0);
  for (GroupRec* g : {before, a, b, after}) DeleteGroup(g);
  // Removing the last group must clear both ends of the list, since a stale tail would be used
  // when the next group is linked.
  EXPECT_EQ(gRenderScene.firstGroup, nullptr);
  EXPECT_EQ(gRenderScene.lastGroup, nullptr);
}

TEST_F(GroupRecordTest, ACopyOwnsItsOwnBlocksAndDeletingItLeavesTheSourceWhole) {
  for (bool oneBlock : {true, false}) {
    SCOPED_TRACE(oneBlock ? "one deformation block" : "two deformation blocks");
    GroupRec* source = Source(oneBlock);
    source->flags = kGroupExtentsValid | kGroupPluginChild | kGroupWireframe;
    // An unlikely width that the copy must not take over, because InitGroup works the width out
    // anew.
    source->wireHalfWidth = 0.01f;
    source->overrides->presence = 0x5;
    // Counted once the source is complete, so its blocks are in the baseline and only the copy's
    // can make a difference.
    const std::uint64_t blocks = LiveBlocks();
    GroupRec* copy = InitGroup(-1, source, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Error().kind, 0);
    EXPECT_EQ(copy->flags, kGroupWireframe | kGroupPrepare);  // not a child, to be prepared, extents stale
    EXPECT_FLOAT_EQ(copy->wireHalfWidth, 2);                  // half the sub-pixel grid of 4
    EXPECT_EQ(copy->overrides->presence, 0x5u);
    ASSERT_NE(copy->lightExclusion, nullptr);
    EXPECT_NE(copy->lightExclusion, source->lightExclusion);
    EXPECT_EQ(std::memcmp(copy->lightExclusion, source->lightExclusion, LightMaskSize()), 0);
    EXPECT_NE(copy->deformation, source->deformation);
    EXPECT_EQ(std::memcmp(copy->deformation, source->deformation, 64), 0);
    EXPECT_EQ(copy->blurDeformation == copy->deformation, oneBlock);
    ASSERT_NE(copy->attachments, nullptr);
    EXPECT_NE(copy->attachments, source->attachments);
    // The source has three attachments, so the copy's tail must be the third record of its own
    // list, not a pointer carried over from the source.
    EXPECT_EQ(copy->lastAttachment, copy->attachments->next->next);
    EXPECT_EQ(copy->lastAttachment->next, nullptr);
    const TextureMapRec* map = MapOf(copy);
    ASSERT_NE(map, nullptr);
    EXPECT_NE(map->buffer.effectData, MapOf(source)->buffer.effectData);
    EXPECT_EQ(std::memcmp(map->buffer.effectData, MapOf(source)->buffer.effectData, 24), 0);
    EXPECT_NE(map->threadStates, MapOf(source)->threadStates);
    EXPECT_EQ(map->threadStates[1].face, 5);
    EXPECT_EQ(std::string(UFGetFilePath(map->buffer.alphaFile)), Scratch() + "map-alpha.img");
    // The file handles differ while the paths agree: each group holds a handle of its own, and
    // releasing one leaves the other usable.
    EXPECT_NE(map->buffer.file, MapOf(source)->buffer.file);
    EXPECT_EQ(FileOf(copy->attachments), FileOf(source->attachments));
    EXPECT_NE(reinterpret_cast<FileAttachment*>(copy->attachments)->file,
              reinterpret_cast<FileAttachment*>(source->attachments)->file);

    FinishAndDelete(copy);
    EXPECT_EQ(LiveBlocks(), blocks);  // every block of the copy, once
    EXPECT_EQ(FileOf(source->lastAttachment), Scratch() + "second.dat");
    EXPECT_EQ(static_cast<unsigned char*>(MapOf(source)->buffer.effectData)[23], 0xEF);
    FinishAndDelete(source);
  }
}

// A copy that fails at its k-th allocation, for every k: the partial copy
// stays in the list owning only what it got, and deleting both groups frees
// nothing twice.
TEST_F(GroupRecordTest, ACopyFailingAtAnyAllocationFreesNothingTwice) {
  for (bool oneBlock : {true, false}) {
    bool failed = true;
    int k = 0;
    for (; failed; ++k) {
      SCOPED_TRACE(k);
      // Clears the error left by the round before, which would otherwise still stand when the
      // round without a failure expects kind 0.
      UEInitialize();
      // Built before the failure is armed, so that k counts only the copy's allocations.
      GroupRec* source = Source(oneBlock);
      FailAllocationAfter(k);
      GroupRec* copy = InitGroup(-1, source, false);
      // Disarms the failure and reads what was left of the countdown. A negative value means it
      // ran out during the copy; otherwise k was past the last allocation and the loop ends.
      failed = FailAllocationAfter(-1) < 0;
      // InitGroup returns null on failure even when the new record is already linked. The source
      // was the tail before the call, so another tail is the partial copy; if the source is still
      // the tail, there is nothing to delete.
      if (!copy && gRenderScene.lastGroup != source) copy = gRenderScene.lastGroup;  // the partial copy
      if (!failed) {
        EXPECT_EQ(Error().kind, 0);
      }
      EXPECT_EQ(FileOf(source->attachments), Scratch() + "first.dat");
      // The copy goes first and the source is read afterwards, so a block or file the copy wrongly
      // shared would show up as damage to the source.
      if (copy) FinishAndDelete(copy);
      EXPECT_EQ(FileOf(source->lastAttachment), Scratch() + "second.dat");
      EXPECT_EQ(reinterpret_cast<unsigned char*>(source->deformation)[63], 7);
      EXPECT_EQ(static_cast<unsigned char*>(MapOf(source)->buffer.effectData)[0], 0xEF);
      FinishAndDelete(source);
      EXPECT_EQ(gRenderScene.firstGroup, nullptr);
    }
    // If rounds 0 to N-1 fail and round N succeeds, k ends at N + 1, so a value above 10 means at
    // least ten failing rounds.
    EXPECT_GT(k, 10);  // every allocation of the copy was made to fail once
  }
}

TEST_F(GroupRecordTest, AttachmentFilesAreReleasedOncePerFrame) {
  GroupRec* g = InitGroup(-1, nullptr, false);
  AttachFile(g, Scratch() + "texture.dat");
  ReleaseAttachmentFile(g->attachments);
  EXPECT_EQ(reinterpret_cast<FileAttachment*>(g->attachments)->file, nullptr);
  // The first release set the file to null, and both this second call and DeleteGroup have to
  // accept that.
  ReleaseAttachmentFile(g->attachments);
  DeleteGroup(g);
}

TEST_F(GroupRecordTest, AttributesComeFromTheDecodedRecordsOffsets) {
  GATRRecord r;
  InitGATR(&r);
  // Channels become fractions of 255: red 255 gives 1 in word 0, blue 102 gives 0.4 in word 2 and
  // alpha 51 gives 0.2 in word 30.
  r.colour2 = ARGB{51, 255, 0, 102};
  r.colour26 = ARGB{0, 255, 255, 0};
  r.real244 = 0.5f;
  r.real22 = 0.5f;
  r.real50 = -2;
  r.value38 = 0x12345678;
  r.flags0 = static_cast<std::int16_t>(0xFFFE);
  r.value212 = 7;
  r.colour196 = ARGB{0, 255, 0, 0};
  r.value248 = 0x4000;
  r.real252 = 3;
  r.real256 = 0.75f;
  r.colour6 = ARGB{255, 0, 0, 0};
  r.colour80 = ARGB{0, 255, 0, 0};
  gRenderScene.shadingSwitchD = true;
  GroupAttributes a;
  GATRToAttributes(&r, &a);
  EXPECT_FLOAT_EQ(a.word[0], 1);
  EXPECT_FLOAT_EQ(a.word[2], 0.4f);
  EXPECT_FLOAT_EQ(a.word[30], 0.2f);
  EXPECT_FLOAT_EQ(a.word[12], 0.5f);  // reflectivity times the float at 248
  EXPECT_FLOAT_EQ(a.word[14], 0);
  EXPECT_FLOAT_EQ(a.word[37], 1);     // the refraction index is at least 1
  EXPECT_FLOAT_EQ(a.word[38], 2);
  EXPECT_EQ(a.Bits(47), 0x12345678u);
  // The 16-bit flags are widened without their sign; with sign extension the result would be
  // 0xFFFFFFFE.
  EXPECT_EQ(a.Bits(54), 0xFFFEu);
  EXPECT_EQ(a.Bits(87), 1u);
  EXPECT_FLOAT_EQ(a.word[78], 3);     // times the float at 256 with flag 0x4000
  EXPECT_FLOAT_EQ(a.word[56], 1);
  EXPECT_EQ(a.Bits(95), 0x4000u);
  EXPECT_FLOAT_EQ(a.word[97], 0.75f);

  // Features the frame switches off.
  gRenderScene.shadingSwitchD = false;
  gRenderScene.shadingSwitchB = false;
  gRenderScene.modeEnables &= ~(1u << 28);
  // The same record goes into the block already filled above, so a switched-off feature must be
  // written as such and not just skipped: word 47 still holds 0x12345678 and has to become 0.
  GATRToAttributes(&r, &a);
  EXPECT_FLOAT_EQ(a.word[31], 1);
  EXPECT_FLOAT_EQ(a.word[9], 0);
  EXPECT_EQ(a.Bits(47), 0u);
  EXPECT_FLOAT_EQ(a.word[12], 0);
  EXPECT_FLOAT_EQ(a.word[21], 0);
  EXPECT_FLOAT_EQ(a.word[24], 1);  // translucency stays on
}

}  // namespace
