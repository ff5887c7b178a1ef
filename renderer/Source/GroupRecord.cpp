// Group records: making a group fresh or as a copy, and deleting it.
#include "renderer/Source/GroupRecord.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "base/fourcc.h"
#include "renderer/Source/FacetParams.h"
#include "renderer/Source/GroupOverrides.h"
#include "renderer/Source/JobDefaults.h"
#include "renderer/Source/MapSetup.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/TextureCache.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"

namespace {

// Makes a group in one of two ways and takes it apart again. InitGroup allocates a zeroed record,
// links it into the scene's list and counts it, then either sets defaults and reads the override
// records, or duplicates a source group. The list, the counters and the current parent are shared
// through gRenderScene. A group is linked before it is filled, so DeleteGroup also has to cope
// with one that stopped part way; the zeroed fields make that possible. Failures show in the
// return value or the error module's abort state.
constexpr ModuleTag kTag = Atlas::MakeFourCC("GRPR");


// Sets only the previous link of the new group and relies on next being null already, which
// InitGroup's clearing of the record ensures.
void Append(GroupRec* g) {
  RenderScene& s = gRenderScene;
  g->previous = s.lastGroup;
  if (s.lastGroup) {
    s.lastGroup->next = g;
  } else {
    s.firstGroup = g;
  }
  s.lastGroup = g;
}

// Each end of the scene list moves only if it really points at this group. Both links are cleared
// afterwards, so unlinking the same group again changes nothing.
void Unlink(GroupRec* g) {
  RenderScene& s = gRenderScene;
  // A group kept out of the list (a sky) leaves the list's ends alone.
  if (g->previous) {
    g->previous->next = g->next;
  } else if (s.firstGroup == g) {
    s.firstGroup = g->next;
  }
  if (g->next) {
    g->next->previous = g->previous;
  } else if (s.lastGroup == g) {
    s.lastGroup = g->previous;
  }
  g->next = g->previous = nullptr;
}

// A light mask of the frame's size holding what the source mask holds; null
// when it cannot be had (not reported).
std::uint8_t* CopyMask(const std::uint8_t* source) {
  if (!source) return nullptr;
  const std::uint32_t size = LightMaskSize();
  auto* mask = static_cast<std::uint8_t*>(AllocateMemoryBlock(size));
  if (!mask) return nullptr;
  // The source mask may be of another size than the present light count needs. Only the common
  // part is copied and the rest is zeroed, so lights beyond the source's mask start with clear
  // bits.
  const std::uint64_t n = std::min<std::uint64_t>(size, GetBlockSize(source));
  std::memcpy(mask, source, n);
  std::memset(mask + n, 0, size - n);
  return mask;
}

// A new block holding the bytes of a memory-budget block; null after
// reporting a failure with the given code.
void* CopyBlock(const void* source, std::int32_t code) {
  // The length comes from the block itself, so source must be non-null and the start of a
  // memory-budget block. Callers test for null first.
  const std::uint64_t size = GetBlockSize(source);
  void* copy = AllocateMemoryBlock(size);
  if (!copy) {
    UEMemoryError(kTag, code, static_cast<std::int64_t>(size), nullptr);
    return nullptr;
  }
  std::memcpy(copy, source, size);
  return copy;
}

// Copies one attachment to the end of the group's list.  The byte copy
// still holds the source's pointers: they are cleared (or handed to the
// kind's owner, which clears them first) before anything can fail, so a
// copy that stops part way never owns what the source owns.
bool CopyAttachment(GroupRec* g, const GroupAttachment* source) {
  auto* copy = static_cast<GroupAttachment*>(AllocateMemoryBlock(source->size));
  if (!copy) {
    UEMemoryError(kTag, 19, source->size, nullptr);
    return false;
  }
  std::memcpy(copy, source, source->size);
  // The byte copy brought the source's next link along; left in place, it would chain this list
  // into the source group's attachments.
  copy->next = nullptr;
  const bool fileBacked = copy->kind == kAttachFile2 || copy->kind == kAttachFile3;
  if (fileBacked) reinterpret_cast<FileAttachment*>(copy)->file = nullptr;
  // Linked before its owned data is duplicated, so that if a later step fails DeleteGroup still
  // finds and releases the attachment.
  if (g->lastAttachment) {
    g->lastAttachment->next = copy;
  } else {
    g->attachments = copy;
  }
  g->lastAttachment = copy;
  switch (copy->kind) {
    case kAttachTextureMap:
    case kAttachReflectionMap:
      return CopyMapAttachment(reinterpret_cast<TextureMapRec*>(copy), reinterpret_cast<const TextureMapRec*>(source));
    case kAttachShader:
      return CopyShaderAttachment(reinterpret_cast<ShaderInstance*>(copy),
                                  reinterpret_cast<const ShaderInstance*>(source));
    default:
      break;
  }
  if (!fileBacked) return true;
  const UFFileRec* file = reinterpret_cast<const FileAttachment*>(source)->file;
  if (!file) return true;
  UFFileRec* duplicate = UFCopyFile(file);
  if (!duplicate) {
    UEMemoryError(kTag, 19, source->size, nullptr);
    return false;
  }
  reinterpret_cast<FileAttachment*>(copy)->file = duplicate;
  return true;
}

// What the attachment owns goes first, by kind, because the pointers to it lie inside the block
// released last. The caller must have read the next link already.
void ReleaseAttachment(GroupAttachment* a) {
  switch (a->kind) {
    case kAttachTextureMap:
    case kAttachReflectionMap:
      ReleaseMapBlocks(reinterpret_cast<TextureMapRec*>(a));
      break;
    case kAttachShader:
      ReleaseShaderFile(reinterpret_cast<ShaderInstance*>(a));
      break;
    default:
      ReleaseAttachmentFile(a);
      break;
  }
  ReleaseMemoryBlock(a);
}

// A fresh group: defaults, then its override records from the control stream.
void InitFresh(GroupRec* g, bool child) {
  // The matrices start as identity, since the view matrix is later appended to them rather than
  // assigned.
  const RenderScene& s = gRenderScene;
  for (Matrix4* m : {&g->modelToCamera, &g->cameraToModel, &g->blurModelToCamera, &g->blurCameraToModel, &g->blurStep})
    *m = kIdentityMatrix4;
  GATRToAttributes(&gJobDefaults.gatr, &g->attributes);
  GOUTRecord outline;
  InitGOUT(&outline);
  OutlineFromGOUT(&outline, &g->outline);
  g->attributeTag = -1;
  g->radiosityReflectance = 0.65f;
  g->uvScale[0] = g->uvScale[1] = 1;
  g->chainReflectionFactor = 1;
  const std::int32_t grid = s.SubsampleCount;
  g->samplingGrid = grid;
  g->samplingGridF = static_cast<float>(grid);
  // The grid is kept as an integer, a float and an inverse: a SubsampleCount of 4 gives 4, 4.0 and
  // 0.25.
  g->samplingGridInverse = 1.0f / static_cast<float>(grid);
  g->wireHalfWidth = static_cast<float>(grid) * s.filterHalfWidth;
  g->shadingMode = s.shadingLevel;
  g->flags = child ? kGroupPluginChild : 0;
  // A file index of -1 means no override records are read: the group keeps the defaults and
  // identity matrices, without the view transform.
  if (UEAborted() || g->fileIndex == -1) return;
  if (StageMissing(StageReady(ReadOverrideGroup))) return;
  ReadOverrideGroup(g);
  if (UEAborted()) return;

  AppendMatrix4(&g->modelToCamera, &s.camera.viewMatrix);
  InvertMatrix4(&g->cameraToModel, &g->modelToCamera);
  // The flags held at most the child bit before the records were read, so a blur bit found here
  // was set by the reader.
  if (g->flags & (kGroupVertexBlur | kGroupObjectBlur)) {
    AppendMatrix4(&g->blurModelToCamera, &s.camera.blurViewMatrix);
    InvertMatrix4(&g->blurCameraToModel, &g->blurModelToCamera);
    g->blurStep = g->modelToCamera;
    AppendMatrix4(&g->blurStep, &g->blurCameraToModel);
    AppendMatrix4(&g->blurStep, &g->modelToCamera);
  } else {
    // Without blur both ends of the motion are the same. The product in the other branch would
    // then reduce to modelToCamera too, because a matrix and its inverse cancel.
    g->blurStep = g->modelToCamera;
    g->blurModelToCamera = g->blurStep;
    g->blurCameraToModel = g->cameraToModel;
  }
  // The cull side was stated for a mirrored (camera) frame.
  if (g->cullSide != 0 && GetGroupWinding(g)) g->cullSide = g->cullSide == 1 ? 2 : 1;
}

// A copy of source; false when it stopped part way.
bool InitCopy(GroupRec* g, const GroupRec* source, bool child) {
  const RenderScene& s = gRenderScene;
  g->modelToCamera = source->modelToCamera;
  g->cameraToModel = source->cameraToModel;
  g->blurModelToCamera = source->blurModelToCamera;
  g->blurCameraToModel = source->blurCameraToModel;
  g->blurStep = source->blurStep;
  // Either block may be null, as InitGroup does not treat a failed allocation of it as an error;
  // the copy then goes on without the overrides.
  if (g->overrides && source->overrides) *g->overrides = *source->overrides;
  g->lightExclusion = CopyMask(source->lightExclusion);
  g->lightPortals = CopyMask(source->lightPortals);

  g->attributes = source->attributes;
  g->outline = source->outline;
  g->flags = source->flags;
  g->attributeFlags = source->attributeFlags;
  g->mapFlags = source->mapFlags;
  g->modifyFlags = source->modifyFlags;
  g->childGroupsFollow = source->childGroupsFollow;
  g->childCount = source->childCount;
  g->samplingGrid = source->samplingGrid;
  g->samplingGridF = source->samplingGridF;
  g->samplingGridInverse = source->samplingGridInverse;
  g->wireHalfWidth = source->wireHalfWidth;
  g->blurParameter = source->blurParameter;
  g->shadingMode = source->shadingMode;
  g->highlightCutoff = source->highlightCutoff;
  g->attributeTag = source->attributeTag;
  g->cullSide = source->cullSide;
  g->layer = source->layer;
  g->radiosityReflectance = source->radiosityReflectance;
  g->uvScale[0] = source->uvScale[0], g->uvScale[1] = source->uvScale[1];
  for (int k = 0; k < 2; ++k) {
    g->reflectionBlur[k] = source->reflectionBlur[k];
    g->refractionBlur[k] = source->refractionBlur[k];
  }
  g->reflectionBlurSamples = source->reflectionBlurSamples;
  g->refractionBlurSamples = source->refractionBlurSamples;
  g->reflectionBlurFlags = source->reflectionBlurFlags;
  g->chainWord = source->chainWord;
  g->chainReflectionFactor = source->chainReflectionFactor;

  // The child bit follows the new group's role, not the source's. The copy is marked for
  // preparation and its extents as not valid, whatever the source had.
  g->flags = (child ? g->flags | kGroupPluginChild : g->flags & ~kGroupPluginChild) | kGroupPrepare;
  g->flags &= ~kGroupExtentsValid;
  const float grid = static_cast<float>(s.SubsampleCount);
  // Applies when a wireframe child is copied to a group that is not a child and its line is next
  // to nothing. With a SubsampleCount of 4, a half width of 0.04 or less becomes 2.
  if ((g->flags & kGroupWireframe) && !child && (source->flags & kGroupPluginChild) &&
      source->wireHalfWidth <= 0.01f * grid)
    g->wireHalfWidth = grid * 0.5f;

  for (const GroupAttachment* a = source->attachments; a && !UEAborted(); a = a->next)
    if (!CopyAttachment(g, a)) return false;

  if (source->layerData) CopyGroupLayers(g, source->layerData);

  if (!UEAborted()) {
    // Assigned as it stands, unlike the deformation, which gets a block of its own.
    g->pluginData = source->pluginData;
    g->pluginDataWord = source->pluginDataWord;
    if (source->deformation && !(g->deformation = CopyBlock(source->deformation, 20))) return false;
  }
  // Both fields may name one block. The copy keeps that sharing, which DeleteGroup tests for,
  // instead of making a second block.
  if (source->blurDeformation == source->deformation) {
    g->blurDeformation = g->deformation;
  } else if (!UEAborted() && source->blurDeformation) {
    if (!(g->blurDeformation = CopyBlock(source->blurDeformation, 21))) return false;
  }
  // The attachment loop also ends quietly on an abort, so the state is tested once more before the
  // copy counts as complete.
  return !UEAborted();
}

}  // namespace

void OutlineFromGOUT(const GOUTRecord* r, GroupOutline* o) {
  o->flags = static_cast<std::uint32_t>(r->value0);
  o->edgeColour = r->colour4;
  o->edgeWidth = r->real8;
  o->borderColour = r->colour12;
  o->borderWidth = r->real16;
  o->silhouetteColour = r->colour20;
  o->silhouetteWidth = r->real24;
}

// One bit per light, rounded up to whole bytes and then to a multiple of four: 32 lights need 4
// bytes, 33 need 8, and none or a negative count gives 0.
std::uint32_t LightMaskSize() {
  const std::uint32_t lights = static_cast<std::uint32_t>(std::max(gRenderScene.lightCount, 0));
  return ((lights + 7) / 8 + 3) & ~3u;
}

// Returns null when aborted, when the record cannot be had, or when a copy stops part way. In the
// last case the group stays in the scene list and in the counters. A fresh group is returned even
// if reading its records aborted.
GroupRec* InitGroup(std::int32_t fileIndex, GroupRec* source, bool child) {
  if (UEAborted()) return nullptr;
  auto* g = static_cast<GroupRec*>(AllocateMemoryBlock(sizeof(GroupRec)));
  if (!g) {
    UEMemoryError(kTag, 22, sizeof(GroupRec), nullptr);
    return nullptr;
  }
  std::memset(g, 0, sizeof *g);
  RenderScene& s = gRenderScene;
  g->parent = s.parentGroup;
  // Any group made while the scene has a current parent is a child, whatever the caller passed.
  child = child || g->parent;
  ++s.counters.groupsCreated;
  ++s.counters.groupsLive;
  Append(g);
  g->fileIndex = fileIndex;
  // Counts the parent's children. DeleteGroup lowers it again and uses it to know how many
  // children still point at a parent.
  if (g->parent) ++g->parent->referenceCount;
  g->groupIndex = -1;
  g->overrides = static_cast<GroupOverrideBlock*>(AllocateMemoryBlock(sizeof(GroupOverrideBlock)));
  if (g->overrides) std::memset(g->overrides, 0, sizeof *g->overrides);

  if (!source) {
    InitFresh(g, child);
    return g;
  }
  return InitCopy(g, source, child) ? g : nullptr;
}

void DeleteGroup(GroupRec* g) {
  if (g->parent) --g->parent->referenceCount;
  // Children follow their parent until the frame set-up orders the groups by
  // transparency; then a child may come first.
  for (GroupRec* c = gRenderScene.firstGroup; c && g->referenceCount > 0; c = c->next) {
    if (c->parent != g) continue;
    // Clearing the pointer keeps the child's own deletion from lowering a count in a record that
    // is gone. The search starts at the list's head and stops once the count reaches zero.
    c->parent = nullptr;
    --g->referenceCount;
  }
  Unlink(g);
  --gRenderScene.counters.groupsLive;
  if (gRenderScene.lastAddModel == g) gRenderScene.lastAddModel = nullptr;

  ReleaseMemoryBlock(g->overrides);
  ReleaseMemoryBlock(g->lightExclusion);
  ReleaseMemoryBlock(g->lightPortals);
  // Released separately only when it is a block of its own; a shared one would otherwise be
  // released twice.
  if (g->blurDeformation != g->deformation) ReleaseMemoryBlock(g->blurDeformation);
  ReleaseMemoryBlock(g->deformation);
  ReleaseMemoryBlock(g->morphData);
  for (GroupAttachment* a = g->attachments; a;) {
    GroupAttachment* next = a->next;
    ReleaseAttachment(a);
    a = next;
  }
  if (g->layerData) DoneGroupLayers(g);
  ReleaseGroupRecords(g);
  ReleaseMemoryBlock(g);
}

void ReleaseAttachmentFile(GroupAttachment* attachment) {
  // Other kinds are left alone, because only these two have the FileAttachment layout that the
  // cast below needs.
  if (attachment->kind != kAttachFile2 && attachment->kind != kAttachFile3) return;
  auto* a = reinterpret_cast<FileAttachment*>(attachment);
  UFReleaseFile(a->file);
  a->file = nullptr;
}
