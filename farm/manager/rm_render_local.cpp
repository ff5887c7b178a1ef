/*
 * Renders one frame on this machine by driving the renderer, a separate program, through a camera
 * block. Each render event copies the job's control file into the renderer's folder, points its
 * outputs at local places, raises the request in the block and polls until the frame is done or
 * has failed. Only then does the output go to the job's target and progress 1000 to the main
 * queue. Failures are posted there too.
 */
#include "farm/manager/rm_render_local.h"

#include <cerrno>
#include <cstdio>

#include "base/files/fs_actions.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_folders.h"
#include "base/files/process_info.h"
#include "base/files/program_launching.h"
#include "base/files/strm_file_stream.h"
#include "base/fourcc.h"
#include "farm/manager/control_file_table.h"
#include "farm/manager/folder_utils.h"
#include "farm/manager/job_folders.h"
#include "farm/manager/strip_names.h"
#include "farm/slave_block/radeda_names.h"

namespace {

constexpr const char* kLocalOutputName = "Kestrova_Output.img";

// Copies under a hidden name in the target's folder and renames it over
// the target when whole: a frame scan never counts a partial frame, and a
// failed copy leaves the earlier frame as it was.
void CopyWhole(const Atlas::FS_Locator& source, const Atlas::FS_Locator& target) {
  Atlas::FS_Locator temp = target;
  temp.RemoveLeaf();
  // A target "a.img" is copied as ".a.img.part"; being in the same folder, it can be renamed
  // without crossing volumes.
  temp.Append(("." + std::string(target.Leaf().Data(), target.Leaf().Length()) + ".part").c_str());
  if (const int error = Atlas::FS_CopyFilePAC(source, temp)) {
    Atlas::FS_DeleteFilePAC(temp);
    Atlas::FS_ThrowError(error);
  }
  if (std::rename(temp.PathString().c_str(), target.PathString().c_str()) != 0) {
    // errno is read first, since the delete may overwrite it.
    const int error = Atlas::FS_MapErrno(errno);
    Atlas::FS_DeleteFilePAC(temp);
    Atlas::FS_ThrowError(error);
  }
}

}  // namespace

Rm_RenderLocal::Rm_RenderLocal(Comm_EventQueue& mainQueue, Rs_CameraBlock& block,
                               const Atlas::FS_Locator& programFolder)
    : mainQueue_(mainQueue), block_(block), programFolder_(programFolder), isSubFrame_(JobIsSubFrame) {}

Rm_RenderLocal::~Rm_RenderLocal() {
  // The thread uses this object's members, so it has to end before they are destroyed.
  RequestStop();
  Join();
}

void Rm_RenderLocal::RequestStop() {
  Comm_QueueThread::RequestStop();
  PostEvent(std::make_unique<Rm_RenderEventAbort>());
}

void Rm_RenderLocal::HandleAbort(Rm_RenderEventAbort&) { Comm_QueueThread::RequestStop(); }

int Rm_RenderLocal::Run() {
  mainQueue_.Post(std::make_unique<Rm_MainEventIdle>(this));
  ServeEvents();
  return 14;
}

// Rm_FrameFilesX is posted with the frameFiles flag set, which puts the failure on the job; the
// other failures go through Report. A stop also sets the abort flag in the block, because the
// renderer is a program of its own and has to be told. An unknown exception is reported and then
// passed on.
void Rm_RenderLocal::HandleRender(Rm_RenderEventRender& event) {
  try {
    Render(event);
  } catch (const Atlas::Thds_TerminateThreadX&) {
    Rs_CameraBlock_SetAbort(block_, true);
    throw;
  } catch (const Rm_FrameFilesX& e) {
    mainQueue_.Post(std::make_unique<Rm_MainEventError>(this, e.Text(), true));
  } catch (const RCP_CameraNotFoundX&) {
    Report("The Radeda application couldn't be found on the local machine");
  } catch (const RCP_CantLaunchCameraX&) {
    Report("The Radeda application couldn't be launched on the local machine");
  } catch (const Atlas::FS_Exception&) {
    Report("File system error");
  } catch (...) {
    Report("Unspecified error");
    throw;
  }
}

void Rm_RenderLocal::Render(Rm_RenderEventRender& event) {
  // The renderer reads the job's inputs in place: a missing one is the job's fault.
  CheckFrameInputs(ReadFrameTable(event.controlFile));
  Atlas::FS_Locator program = programFolder_;
  program.Append(Radeda::kProgramName);
  program.SetKind(Atlas::MakeFourCC("APPL"));
  if (!Atlas::FS_FileExists(program)) throw RCP_CameraNotFoundX();
  const std::string path = program.PathString();
  auto running = [&] { return FindRunningAppByName(path.c_str()) != 0; };
  // An error or abort left in the block ends the frame only while the renderer is running;
  // otherwise the old result is not read and the program is launched further down.
  if (running()) {
    Rs_CameraBlockResult result;
    const Rs_RenderState state = Rs_CameraBlock_ReadResult(block_, result);
    if (state == kRenderError) return Report("Error from previous render");
    if (state == kRenderAborted) return Report("Abort from previous render");
  }
  Atlas::FS_Locator folder;
  Atlas::FS_RendererFolder(folder);
  if (!Atlas::FS_DirectoryExists(folder)) Atlas::FS_MakeDirectories(folder);
  Atlas::FS_Locator ccn = folder;
  ccn.Append(Radeda::kControlFileName);
  ccn.SetKind(Atlas::MakeFourCC("TWDC"));
  if (Atlas::FS_FileExists(ccn)) Atlas::FS_DeleteFile(ccn);
  Atlas::FS_CopyFile(event.controlFile, ccn);
  // Set before PrepareControlFileForLocal, which writes this path into the main output's entry.
  localOutput_ = folder;
  localOutput_.Append(kLocalOutputName);
  PrepareControlFileForLocal(ccn, event);
  // A render done without output must not deliver the previous frame.
  if (Atlas::FS_FileExists(localOutput_)) Atlas::FS_DeleteFile(localOutput_);

  // The request is raised before the launch, so a renderer just started finds it waiting.
  Rs_CameraBlock_RequestRender(block_, true);
  if (!running() && Atlas::LaunchApplicationPAC(program) != 0) throw RCP_CantLaunchCameraX();
  mainQueue_.Post(std::make_unique<Rm_MainEventRendering>(this, 0));
  for (;;) {
    CheckStop();
    Atlas::Thds_Sleep(pollMs_);
    Rs_CameraBlockResult result;
    // The block is read before the process is looked at: a renderer that reported done and quit
    // since the last poll counts as finished, not as crashed.
    const Rs_RenderState state = Rs_CameraBlock_ReadResult(block_, result);
    if (state == kRenderError) return Report(result.errorText);
    if (state == kRenderAborted) return Report("The camera application was terminated");
    if (state == kRenderDone) break;
    if (!running()) return Report("The local Radeda application crashed.");
    mainQueue_.Post(std::make_unique<Rm_MainEventRendering>(this, 0));
  }
  // Progress 1000 tells the listener that the frame is finished, so the outputs are delivered
  // before it is posted.
  CopyWhole(localOutput_, event.output);
  MoveLocalExtraOutputs(event.output);
  mainQueue_.Post(std::make_unique<Rm_MainEventRendering>(this, 1000));
}

void Rm_RenderLocal::PrepareControlFileForLocal(const Atlas::FS_Locator& copy, Rm_RenderEventRender& event) {
  std::vector<ControlFileEntry> entries;
  {
    // The scope closes the reading stream before the same file is opened for writing below.
    Atlas::Strm_FileStream in(copy, Atlas::kStrmRead);
    ReadControlFileTable(in, entries);
  }
  bool asked = false, subFrame = false;
  for (ControlFileEntry& e : entries) {
    CheckStop();
    if (e.Flags() == kRoleMainOutput) {
      e.SetTransfer(localOutput_);
    } else if (e.Flags() == kRoleExtraOutput) {
      Atlas::FS_Locator extraLoc = event.output;
      extraLoc.RemoveLeaf();
      extraLoc.Append("ExtraLoc");
      // Asked and cleared at the first extra output only: three such entries cost one question and
      // at most one clearing.
      if (!asked) {
        asked = true;
        subFrame = isSubFrame_(event.jobFolder);
        if (subFrame) ClearFolder(extraLoc);
      }
      if (subFrame) {
        extraLoc.Append(e.Source().Leaf());
        e.SetTransfer(extraLoc);
      } else {
        e.SetTransfer(Atlas::FS_Locator());
      }
    } else {
      // Entries that are not outputs get an empty transfer, since the renderer reads the inputs in
      // place.
      e.SetTransfer(Atlas::FS_Locator());
    }
  }
  Atlas::Strm_FileStream out(copy, Atlas::kStrmReadWrite);
  WriteControlFileTable(out, entries);
  out.Sync();
}
