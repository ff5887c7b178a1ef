#include "plugins/cloth/simulation_hook.h"

#include "plugins/cloth/baked_frames.h"
#include "plugins/cloth/data_folder.h"
#include "plugins/cloth/model_transform_state.h"
#include "plugins/cloth/progress_window.h"
#include "plugins/cloth/run_errors.h"
#include "plugins/cloth/run_messages.h"
#include "plugins/cloth/veltrix_tag.h"

namespace {

// The mode of the host's notice when it evaluates the scene at a new time,
// as it does frame after frame while it plays.
constexpr std::int32_t kTimeChangeNotice = 2;

std::int32_t LastHostError() {
  const PlugInCallContext* call = PlugInShell_Current();
  return call ? call->lastError : 0;
}

void ShowError(CVeltrixTag& tag, std::int32_t code) {
  if (tag.Find(kErrorWindowId, true)) return;
  auto* window = new CTWU_ModelessWin(kErrorWindowId, "Veltrix Error", &tag);
  PStr255 text;
  ErrorText(text, code);
  window->SetMarkedText("^0", text);
  tag.Add(window);
}

// The first frame of the range: a new run over the tag's children.
std::int32_t StartRun(CVeltrixTag& tag) {
  RefreshObjectSettings(tag);
  if (!LoadObjectMeshes(tag)) return LastHostError();
  if (!AnyObjectTakesPart(tag)) return EndRun(tag, kRunNothingToDo);
  const TW_DirectoryRef folder = GetDataFolder(tag);
  const bool ready = EnsureFolder(folder);
  if (folder) TW_DestroyDirectoryRef(folder);
  if (!ready) return EndRun(tag, kRunFolderNotMade);
  SimSetUpObjects(tag.Bridge);
  if (tag.Bridge.runState != 1) {
    FinishRun(tag);
    return 0;
  }
  auto* window = new CProgressWindow(&tag);
  tag.Add(window);
  window->SetTotalRange(tag.Bridge.timeInfo.renderFirst, tag.Bridge.timeInfo.renderLast);
  return 0;
}

}  // namespace

std::int32_t EvaluateRun(CVeltrixTag& tag) {
  if (GetHostKind() == kHostKindRenderer) return LoadBakedFrames(tag);
  tag.GroupsRebuilt = 0;
  tag.DeleteHidden();
  VeltrixToTW& run = tag.Bridge;
  if (run.runState < 0) return 0;
  if (tag.DataMode == 2) return LoadBakedFrames(tag);
  if (SharedProjectTable().lastNoticeKind != kTimeChangeNotice) {
    InterruptRun(tag);
    return LoadBakedFrames(tag);
  }
  const std::int32_t frame = ModelTransformState::Get().frame, previous = tag.LastFrame;
  tag.LastFrame = frame;
  if (run.runState == 1) {
    if (std::int64_t(frame) - previous == 1)
      SimStepFrame(run, frame);
    else
      run.runState = kRunFrameSkipped;
    if (run.runState < 0 || frame == run.timeInfo.renderLast) FinishRun(tag);
    return 0;
  }
  tag.StopRequested = 0;
  run.timeInfo = HostTimeInfoBlock{};
  if (!CallHost(kHost_TINF, sizeof run.timeInfo, &run.timeInfo))
    return EndRun(tag, HostErrorToRunState(LastHostError()));
  // A last frame before the first would give a run that never reaches it.
  if (frame == run.timeInfo.renderLast || (frame == run.timeInfo.renderFirst && run.timeInfo.renderLast < frame))
    return EndRun(tag, kRunRangeTooSmall);
  if (frame != run.timeInfo.renderFirst) return 0;
  return StartRun(tag);
}

void InterruptRun(CVeltrixTag& tag) {
  if (tag.Bridge.runState != 1) return;
  tag.Bridge.runState = -2;
  FinishRun(tag);
}

void FinishRun(CVeltrixTag& tag) {
  SimReleaseObjects(tag.Bridge);
  tag.Meshes.Free();
  EndRun(tag, tag.Bridge.runState == 1 ? 0 : tag.Bridge.runState);
}

std::int32_t EndRun(CVeltrixTag& tag, std::int32_t code) {
  const bool shown = code != 0 && code != -2;
  if (CModelessWindowBase* progress = tag.Find(kProgressWindowId, true)) progress->Hide();
  tag.Bridge.runState = shown ? code : 0;
  if (code == 0 || (code == -2 && tag.StopRequested)) tag.DataMode = 2;
  // The data mode and the children's file numbers are what the renderer and
  // a reopened project find the stored frames by: a project saved after the
  // run keeps them.
  tag.Store();
  if (shown) ShowError(tag, code);
  return code;
}
