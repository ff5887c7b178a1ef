// The frame's 'layr' record and the end of its layer output.
#include <algorithm>
#include <cstring>

#include "base/fourcc.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/GroupOverrides.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LaterStage.h"
#include "renderer/Source/Layers/LayerBands.h"
#include "renderer/Source/Layers/LayerOutput.h"
#include "renderer/Source/Layers/LayerPages.h"
#include "renderer/Source/Layers/LayerPixels.h"
#include "renderer/Source/Layers/LayerPostProcess.h"
#include "renderer/Source/Layers/LayerSampleAccess.h"
#include "renderer/Source/Layers/LayerShaderBlocks.h"
#include "renderer/Source/Layers/LayerShaderLists.h"
#include "renderer/Source/Layers/LayersTemp.h"
#include "renderer/Source/OutputStage.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShaderConnection.h"
#include "renderer/Source/ShaderLifecycle.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/files/BufferedFile.h"
#include "renderer/services/files/UFile.h"
#include "renderer/services/errors/UError.h"

namespace {

constexpr std::uint32_t kLayr = Atlas::MakeFourCC("LAYR");
constexpr std::uint32_t kLayrTag = Atlas::MakeFourCC("layr");
constexpr std::uint32_t kShad = Atlas::MakeFourCC("SHAD");
// Result flag bits of a shader that takes part in the layer output.
constexpr std::uint32_t kFillsLayers = 0x200000, kSlabLayers = 0x400000, kProcLayers = 0x800000;
// Bit 5 of the render flags: groups with a layer membership flag render as
// transparent.
constexpr std::uint32_t kPseudoTransparencyOption = 0x20;

std::int64_t Remaining(UFFileRec* in) { return GetInFileSize(in) - GetInFilePos(in); }

// Reports both damaged data, with size 0, and a shortage, with the size that was asked for.
void Malformed(std::int64_t size = 0) { UEMemoryError(kLayr, 22, size, gControlFile); }

// Moves the scratch group's shader instances to the end of the list's chain.
void TakeShaders(GroupRec* scratch, CLayerShaderList& list) {
  // The tail is the address of the last null link, so an empty chain needs no special case. The
  // casts rely on a shader instance starting with its attachment head, whose next link serves both
  // chains.
  ShaderInstance** tail = &list.shaders;
  while (*tail) tail = reinterpret_cast<ShaderInstance**>(&(*tail)->head.next);
  GroupAttachment** link = &scratch->attachments;
  while (GroupAttachment* a = *link) {
    if (a->kind == kAttachShader) {
      *link = a->next;
      // The moved instance ends the chain until another follows; its old link would lead back into
      // the scratch group's attachments.
      a->next = nullptr;
      *tail = reinterpret_cast<ShaderInstance*>(a);
      tail = reinterpret_cast<ShaderInstance**>(&a->next);
    } else {
      link = &a->next;
    }
  }
  // The last attachment may have been one of those moved, so it is found again by walking what is
  // left, and is null when nothing is.
  scratch->lastAttachment = nullptr;
  for (GroupAttachment* a = scratch->attachments; a; a = a->next) scratch->lastAttachment = a;
}

ShaderInstance* NextShader(ShaderInstance* s) { return reinterpret_cast<ShaderInstance*>(s->head.next); }

void ReleaseLists() {
  for (CLayerShaderList& list : gLayerOutput.lists) {
    for (ShaderInstance* s = list.shaders; s;) {
      // Read before the instance is released, because the link lies inside the released block.
      ShaderInstance* next = NextShader(s);
      ShaderClose(s);
      ReleaseMemoryBlock(s);
      s = next;
    }
    list.shaders = nullptr;
  }
  gLayerOutput.lists.SetCapacity(0);
  gLayerOutput.currentList = -1;
  gLayerOutput.currentShader = nullptr;
}

// A kind counts when a shader both sets the result flag and supplies the matching entry. The first
// thread's record speaks for the instance, and one without records or connection is passed over.
// The flags are only raised here, so ReadLayers clears them beforehand.
void NoteShaderKinds() {
  LayerOutputState& o = gLayerOutput;
  for (CLayerShaderList& list : o.lists)
    for (ShaderInstance* s = list.shaders; s; s = NextShader(s)) {
      if (!s->threadRecords || !s->connection) continue;
      const std::uint32_t flags = s->threadRecords[0].resultFlags;
      o.hasFillShaders = o.hasFillShaders || ((flags & kFillsLayers) && s->connection->fillLayers);
      o.hasSlabShaders = o.hasSlabShaders || ((flags & kSlabLayers) && s->connection->slabLayers);
      o.hasProcShaders = o.hasProcShaders || ((flags & kProcLayers) && s->connection->procLayers);
    }
}

bool ReadLists(UFFileRec* in) {
  const std::int32_t count = ReadLong(in);
  if (UEAborted()) return false;
  // Each list takes at least its name byte and its shader count.
  if (count < 0 || std::int64_t(count) * 5 > Remaining(in)) return Malformed(), false;
  auto* scratch = static_cast<GroupRec*>(AllocateMemoryBlock(sizeof(GroupRec)));
  if (!scratch) return Malformed(sizeof(GroupRec)), false;
  // The shader reader attaches to a group, so a zeroed record stands in for one. It serves all
  // lists in turn, as TakeShaders empties it of shaders after each.
  std::memset(static_cast<void*>(scratch), 0, sizeof(GroupRec));
  bool ok = true;
  for (std::int32_t i = 0; i < count && ok && !UEAborted(); ++i) {
    CLayerShaderList* list = gLayerOutput.lists.AppendNew();
    if (!list) {
      Malformed(768);
      ok = false;
      break;
    }
    unsigned char name[256];
    name[0] = ReadByte(in);
    ReadBlock(in, name + 1, name[0]);
    if (!list->name.SetCapacity(std::uint32_t(name[0]) + 1)) {
      Malformed();
      ok = false;
      break;
    }
    // The length byte is stored with the characters, so a name of 5 letters takes 6 entries, the
    // counted form OutputNameOfSet expects.
    for (std::uint32_t k = 0; k <= name[0]; ++k) list->name.Append(name[k]);
    const std::int32_t shaders = ReadLong(in);
    if (UEAborted()) break;
    // Four bytes is the least a shader takes, its tag.
    if (shaders < 0 || std::int64_t(shaders) * 4 > Remaining(in)) {
      Malformed();
      ok = false;
      break;
    }
    for (std::int32_t k = 0; k < shaders && !UEAborted(); ++k) {
      if (ReadUnsignedLong(in) != kShad) {
        if (!UEAborted()) Malformed();
        ok = false;
        break;
      }
      ReadOverrideTWShader(scratch);
    }
    // Also reached after a bad tag: the shaders read so far move to the list, where ReleaseLists
    // closes them. Left on the scratch record they would be released below without being closed.
    TakeShaders(scratch, *list);
  }
  // Anything else the shader reader attached goes with the scratch record.
  for (GroupAttachment* a = scratch->attachments; a;) {
    GroupAttachment* next = a->next;
    ReleaseMemoryBlock(a);
    a = next;
  }
  ReleaseMemoryBlock(scratch);
  return ok && !UEAborted();
}

}  // namespace

void ReadLayers() {
  UFFileRec* in = gControlFile;
  // The tag is looked at without being consumed, so a stream that holds another record here is
  // left untouched, and so are the present lists and manager.
  if (UEAborted() || NextLong(in) != kLayrTag) return;
  ReleaseLists();
  const std::int32_t threads = std::max(1, RendererPreferences().threadCount);
  if (!InitLayersManager(theLM, threads)) return;
  const FrameOptions& frame = gRenderScene.options;
  // Top, left, bottom, right, width and height: a frame 640 wide and 480 high gives 0, 0, 480,
  // 640, 640, 480.
  const std::int32_t bounds[6] = {0, 0, frame.height, frame.width, frame.width, frame.height};
  std::memcpy(theLM.frame, bounds, sizeof bounds);
  ReadLong(in);
  LayerOutputState& o = gLayerOutput;
  gRenderScene.LayersOutput = false;
  o.hasFillShaders = o.hasSlabShaders = o.hasProcShaders = false;
  const std::int32_t flags = ReadLong(in);
  const std::int32_t index = ReadLong(in);
  if (UEAborted()) return;
  UFFileRec* psd = nullptr;
  if (!UFGetReference(in, index, &psd) || !psd) {
    UFReleaseFile(psd);
    if (!UEAborted()) UEInternalError(kLayr, 23, index, in);
    return;
  }
  theLM.psdFile = psd;
  const char* path = UFGetFilePath(psd);
  o.psdPath = path ? path : "";
  if (!(flags & 1)) {
    // No PSD at the end of this record.
    UFReleaseFile(psd);
    // Besides suppressing the PSD, the null makes DestroyLayersManager close the temp file instead
    // of deleting it, which keeps the layers for a later record. The path in psdPath is kept in
    // both cases.
    theLM.psdFile = nullptr;
  }
  if (!(flags & 2)) {
    // Layers of an earlier record of this job, reopened to take more.
    gRenderScene.LayersOutput = OpenTempFile(theLM);
    return;
  }
  if (!ReadLists(in)) return;
  NoteShaderKinds();
}

// Releases whatever the frame got as far as making: the manager is skipped if it was not
// initialised, and empty lists are harmless.
void FinishLayers() {
  if (theLM.initialised) DestroyLayersManager(theLM);
  ReleaseLists();
  LayerOutputState& o = gLayerOutput;
  gRenderScene.LayersOutput = false;
  o.layerCacheNeed = 0;
  o.pixelContext.SetCapacity(0);
  o.band = nullptr;
}

void LayersWritePSD() {
  if (UEAborted() || !gRenderScene.LayersOutput || !theLM.initialised) return;
  // Pages and band rows serve the bands, which are finished by now, so their memory is given back
  // before the post-processing and the PSD.
  FreeLayerPages(theLM);
  ReleaseLayerBandRows(theLM);
  // Has to come before the PSD is written, because WriteLayersPSD deletes the temp file. It runs
  // even when this record has no PSD.
  if (gLayerOutput.hasProcShaders && NumPostProc(theLM) > 0) ExecPostProcess();
  if (UEAborted() || !theLM.psdFile) return;
  if (!WriteLayersPSD(theLM) && !UEAborted()) UEInternalError(kLayr, 24, 0, theLM.psdFile);
}

namespace {

// Opens every list's shaders for a group of their own: a plain group at the
// camera, outside the frame's group list.
bool OpenListShaders() {
  auto* scratch = static_cast<GroupRec*>(AllocateMemoryBlock(sizeof(GroupRec)));
  if (!scratch) return Malformed(sizeof(GroupRec)), false;
  std::memset(static_cast<void*>(scratch), 0, sizeof(GroupRec));
  // With both matrices the identity, model space and camera space are the same for these shaders.
  scratch->modelToCamera = scratch->cameraToModel = kIdentityMatrix4;
  for (CLayerShaderList& list : gLayerOutput.lists)
    for (ShaderInstance* s = list.shaders; s && !UEAborted(); s = NextShader(s)) ShaderOpen(scratch, s);
  // The group exists just for the opening calls, so a pointer to it is not valid in anything a
  // shader does later.
  ReleaseMemoryBlock(scratch);
  return !UEAborted();
}

// The set-up entries of the lists' shaders make the layer sets; each
// shader's records are then the same on every thread.
bool InitListLayers() {
  LayerOutputState& o = gLayerOutput;
  for (std::uint32_t i = 0; i < o.lists.Count(); ++i) {
    // The block passed to a shader does not say which list or instance it belongs to. That is held
    // in gLayerOutput, which has to be set before the entry is called and reset after it.
    o.currentList = std::int32_t(i);
    for (ShaderInstance* s = o.lists[i].shaders; s && !UEAborted(); s = NextShader(s)) {
      if (!s->connection || !s->connection->initLayers || !s->threadRecords) continue;
      o.currentShader = s;
      LayerShaderBlock block{s->threadRecords[0].instanceData, 0, 0, TWLayerCreate, TWLayerEnum};
      const auto entry = reinterpret_cast<TWShaderInitLayersProc>(reinterpret_cast<void*>(s->connection->initLayers));
      o.inLayerSetup = true;
      const std::int32_t result = entry(&block, s->connection);
      o.inLayerSetup = false;
      o.currentShader = nullptr;
      // A nonzero result from one shader ends the set-up, and SetupLayers then leaves layer output
      // off for the frame.
      if (result != 0) {
        o.currentList = -1;
        return Malformed(), false;
      }
      // The entry saw the first thread's instance data alone, so the copying has to wait until it
      // has returned.
      CopyShaderThreads(s);
    }
  }
  o.currentList = -1;
  return !UEAborted();
}

// Pseudo-transparent groups take the transparency path; their layers get
// transparency layers.
bool MarkPseudoTransparency() {
  std::int32_t count = 0;
  for (GroupRec* g = gRenderScene.firstGroup; g; g = g->next) {
    const auto* m = static_cast<const GroupLayerMembership*>(g->layerData);
    // Groups already marked transparent are not counted, so a frame with no other flagged groups
    // gets no added transparency layers from here.
    if (!m || m->flags == 0 || (g->flags & kGroupTransparent)) continue;
    g->flags |= 0xC000;
    ++count;
  }
  // Changes the master state alone, which is why SetupLayers calls this before it sets up the
  // pixel record and copies the master to the other threads.
  if (count > 0 && !AddTrans2Sets(theLM.states[0])) return UEMemoryError(kLayr, 111, 0, nullptr), false;
  return true;
}

}  // namespace

void SetupLayers() {
  RenderScene& s = gRenderScene;
  LayerOutputState& o = gLayerOutput;
  // Stays false until the last line, so any early return leaves a frame that renders without layer
  // output.
  s.LayersOutput = false;
  o.layerCacheNeed = 0;
  if (UEAborted() || s.DepthOutput || s.templateLayer != 0 || s.gGatherGI || s.GIFillIrradCache ||
      !theLM.initialised || !theLM.states.Count())
    return;
  if (!OpenListShaders() || !InitListLayers()) return;
  LayerPixelState& master = theLM.states[0];
  if (!master.sets.Count()) return;
  if ((s.options.renderFlags & kPseudoTransparencyOption) && !MarkPseudoTransparency()) return;
  // The sets must be complete by now, since the pixel record and the temp file are set up from the
  // manager as it stands.
  if (!InitPixDef(master) || !InitTempFile(theLM)) return;
  NumberLayerGroups(s.firstGroup);
  // State 0 is the master, and the others become deep copies of it: with 4 states, 1 to 3 are
  // filled here. Changes made to the master later would not reach them.
  for (std::uint32_t t = 1; t < theLM.states.Count(); ++t)
    if (!CopyPixelState(theLM.states[t], master)) return void(SetMemError(master.recordSize));
  if (!o.pixelContext.SetCapacity(theLM.states.Count())) return void(SetMemError(8 * theLM.states.Count()));
  o.pixelContext.Clear();
  // One empty place per thread state, so that the list can be indexed by thread number from the
  // start.
  for (std::uint32_t t = 0; t < theLM.states.Count(); ++t) o.pixelContext.Append(nullptr);
  const FrameWindow& w = s.frameWindow;
  // Sized by the rendered window rather than the whole frame: columns 100 to 740 and rows 50 to
  // 530 ask for 640 by 480. LayerCacheNeed reports the value once output is on.
  o.layerCacheNeed = GetCacheSize(theLM, w.endColumn - w.firstColumn, w.endRow - w.firstRow);
  s.LayersOutput = true;
}
