// Model plug-in objects: each runs its plug-in once its descendants are
// read, so that the plug-in sees them.
#include "renderer/Source/ModelPlugins.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "base/files/shared_library.h"
#include "renderer/Source/ControlJob.h"
#include "renderer/Source/GroupFinish.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/ModelHost.h"
#include "renderer/Source/PluginCallbacks.h"
#include "renderer/Source/PluginConnection.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/files/UFile.h"

namespace {

constexpr ModuleTag kPluginTag = Atlas::MakeFourCC("RPLG");

bool HeldBack(const GroupRec* g) { return g->childGroupsFollow != 0 && g->childCount > 0; }

struct ModelRun {
  ModelPluginContext context;
  PlugInEntryProc entry = nullptr;
  Atlas::SharedLibrary* library = nullptr;

  // Every record carries the header as the callbacks left it.
  template <class R>
  std::int32_t Send(std::uint32_t selector, R& record) {
    record.header = context.header;
    return static_cast<std::int16_t>(entry(selector, sizeof record, &record));
  }
  // A failing answer of a call; 0, 2 and (where allowed) 8 are none.
  void Check(std::int32_t code, std::int32_t answer, bool eightFails) {
    if (answer == 0 || answer == 2 || (answer == 8 && !eightFails) || UEAborted()) return;
    unsigned char text[256];
    DescribePluginResult(answer, context.header, entry, text);
    UEPluginError(kPluginTag, code, answer, text, context.file);
  }
};

void FillSetModel(const GroupRec* g, PlugInSetModelRecord* r) {
  const CameraRec& c = gRenderScene.camera;
  r->frame = c.frameNumber;
  r->time = c.time;
  r->frameDuration = c.duration;
  CopyRecordMatrix(c.viewMatrix, r->matrix[0]);
  CopyRecordMatrix(c.viewMatrix, r->matrix[1], true);
  CopyRecordMatrix(c.blurViewMatrix, r->matrix[2]);
  CopyRecordMatrix(g->modelToCamera, r->matrix[3]);
  CopyNormalRotation(g, r->matrix[4]);
  CopyRecordMatrix(g->blurModelToCamera, r->matrix[5]);
}

std::uint32_t GenerateFlags(const GroupRec* g) {
  std::uint32_t f = 0;
  if (g->flags & kGroupWantsColours) f |= kGenerateColours;
  if (g->flags & kGroupWantsNormals) f |= kGenerateNormals;
  if (g->flags & kGroupWantsTexture) f |= kGenerateTexture;
  if (g->flags & kGroupObjectBlur) f |= kGenerateBlur;
  return f;
}

void RunPlugin(ModelRun& run, GroupRec* g) {
  const UFFileRec* file = run.context.file;
  std::int32_t opened = 0;
  const std::string path = UFResolvedPath(file);
  OpenPluginFileConnection(path.c_str(), &run.entry, &run.library, &opened);
  if (opened != 0) {
    UESystemError(kPluginTag, 1, opened, file);
  } else {
    PlugInPlainRecord plain{};
    SetPluginHomePath(path.c_str());
    run.Check(3, run.Send(kPlugIn_INIT, plain), false);
    if (!UEAborted()) {
      SetPluginHomePath(path.c_str());
      PlugInSetModelRecord setup{};
      FillSetModel(g, &setup);
      run.Check(4, run.Send(kPlugIn_SETM, setup), false);
      if (!UEAborted()) {
        PlugInGenerateModelRecord generate{};
        generate.groupCount = g->childrenRead;
        generate.flags = GenerateFlags(g);
        run.Check(5, run.Send(kPlugIn_GENM, generate), true);
      }
    }
    // Also after a failure or an abort: the plug-in releases what 'INIT' took.
    run.Check(6, run.Send(kPlugIn_FINI, plain), false);
  }
  std::int32_t closed = 0;
  if (run.library && !ClosePluginLibrary(&run.library, &closed) && !UEAborted())
    UESystemError(kPluginTag, 2, closed, file);
  delete run.library;
  run.library = nullptr;
  ReleasePluginTempBlocks();
  PluginCompleteGroup(&run.context);
}

// The plug-in group and its held-back descendants, from g to last in list
// order, rebuilt for rendering.
void PrepareRunGroups(GroupRec* g, GroupRec* last) {
  std::vector<GroupRec*> groups;
  for (GroupRec* k = g; k; k = k->next) {
    groups.push_back(k);
    if (k == last) break;
  }
  for (GroupRec* k : groups) {
    if (UEAborted()) return;
    CopyGroup(k);
  }
}

// The table names the plug-in; a system may hold only its 64-bit build,
// which is the one loaded.
bool PluginFileExists(UFFileRec* file) {
  if (UFCheck(file, Atlas::MakeFourCC("????"), Atlas::MakeFourCC("????"))) return true;
  std::error_code error;
  return std::filesystem::is_regular_file(Plugin64Path(UFResolvedPath(file)), error);
}

void CallPluginModel(GroupRec* g) {
  GroupRec* last = gRenderScene.lastGroup;
  void* data = g->pluginControl;
  g->pluginControl = nullptr;
  UFFileRec* file = nullptr;
  if (!UFGetReference(gControlFile, g->fileIndex, &file) || !file) {
    if (!UEAborted()) UEInternalError(kPluginTag, 7, g->fileIndex, gControlFile);
  } else if (!PluginFileExists(file)) {
    UEInternalError(kPluginTag, 8, g->fileIndex, file);
  } else {
    ModelRun run;
    ModelPluginContext& c = run.context;
    c.source = c.output = g;
    c.file = file;
    c.header.data = data;
    c.header.dataSize = data ? static_cast<std::int32_t>((GetBlockSize(data) + 7) & ~std::uint64_t(7)) : 0;
    c.header.callback = ModelHost;
    c.header.refcon = &c;
    if ((g->flags & kGroupPrepare) && !UEAborted()) RunPlugin(run, g);
    if (!UEAborted()) PrepareRunGroups(g, last);
    // 'ALOC' may have replaced both blocks: the run frees what it last knew.
    data = c.header.data;
    ReleaseMemoryBlock(c.header.secondData);
  }
  ReleaseMemoryBlock(data);
  UFReleaseFile(file);
}

// Counts one completed descendant for the pending plug-in group and runs
// every plug-in whose descendants are all read.
void CountCompleted() {
  RenderScene& s = gRenderScene;
  while (GroupRec* p = s.parentGroup) {
    if (UEAborted()) return;
    if (++p->childrenRead != p->childCount) return;
    GroupRec* enclosing = p->parent;
    s.parentGroup = enclosing;
    if (enclosing) enclosing->childrenRead += p->childCount;
    CallPluginModel(p);
  }
}

}  // namespace

void ReadPluginModel(std::int32_t fileIndex, void* control) {
  GroupRec* g = InitGroup(fileIndex, nullptr, true);
  if (!g) {
    ReleaseMemoryBlock(control);
    return;
  }
  g->pluginControl = control;
  if (UEAborted()) {
    ReleaseMemoryBlock(control);
    g->pluginControl = nullptr;
    return;
  }
  if (HeldBack(g)) {
    gRenderScene.parentGroup = g;
    return;
  }
  CallPluginModel(g);
  CountCompleted();
}

void UpdatePluginHierarchy() { CountCompleted(); }
