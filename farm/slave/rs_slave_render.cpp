/*
 * Serves the Render and Status requests of a slave and hands each frame to a separate front-end
 * program through the camera block. Render rewrites the control file for this machine, posts the
 * request and launches the front end if it isn't running; Status reads the block's result back. A
 * handler first moves the job state to ready as a claim on the frame, and RenderGoesOn restores
 * the rendering state while the render lasts. FrameMemory, shared by all connections, carries the
 * final answer and the mark of a closed frame from one request to the next.
 */
#include "farm/slave/rs_slave_render.h"

#include <memory>
#include <mutex>

#include "base/files/fs_actions.h"
#include "base/files/fs_exceptions.h"
#include "base/files/process_info.h"
#include "base/files/program_launching.h"
#include "base/files/strm_file_stream.h"
#include "farm/manager/net_exceptions.h"
#include "farm/manager/rtp_framing.h"
#include "farm/slave_block/radeda_names.h"

namespace {

std::string Text(const FWDynamicString& s) { return std::string(s.Data(), s.Length()); }

// What the serving program remembers across requests of one frame.
struct FrameMemory {
  // Guards both fields below, since requests are served on one thread per connection.
  std::mutex lock;
  RCP_Bytes finalAnswer;       // the answer of the Status that ended the render
  bool closedByMaster = false; // the last render was aborted by Release or a new Acquire
};

FrameMemory& Memory() {
  static FrameMemory memory;
  return memory;
}

void Post(const Rs_SlaveSetup& setup, const std::string& text) {
  // The callback is optional; without one the text is dropped.
  if (setup.status) setup.status(text);
}

// The slave's folder of plug-ins or shaders: the renderer folder's when it
// exists, else the one beside the programs.
Atlas::FS_Locator SlaveFolder(const Rs_SlaveSetup& setup, const char* name) {
  Atlas::FS_Locator f = setup.rendererFolder;
  f.Append(name);
  if (Atlas::FS_DirectoryExists(f)) return f;
  f = setup.programFolder;
  f.Append(name);
  return f;
}

// Turns a name that fails the check into a bad-request exception, which refuses the whole control
// file.
void CheckName(const std::string& name) {
  if (!RCP_IsValidName(name)) throw RCP_BadRequestX();
}

void EmptyFolder(const Atlas::FS_Locator& folder) {
  if (!Atlas::FS_DirectoryExists(folder)) {
    Atlas::FS_MakeDirectories(folder);
    return;
  }
  // The files are listed first and deleted afterwards, so the walk never runs over a folder that
  // is changing.
  std::vector<Atlas::FS_Locator> files;
  Atlas::ListFilesAction list(files);
  Atlas::FS_ForEachFile(folder, list);
  for (const Atlas::FS_Locator& f : files) Atlas::FS_DeleteFile(f);
}

bool FrontEndRunning(const Rs_SlaveSetup& setup) {
  return FindRunningAppByName(Rs_FrontEndProgram(setup).PathString().c_str()) != 0;
}

// What Release or a granted Acquire does to the frame they close.
void CloseFrame(const Rs_SlaveSetup& setup) {
  {
    // Clearing the answer keeps a later Status from receiving the result of a frame that was
    // closed. The lock is released before the camera block is touched.
    std::lock_guard<std::mutex> guard(Memory().lock);
    Memory().finalAnswer.clear();
    Memory().closedByMaster = true;
  }
  // The next render request clears the mark, so setting it with no render running is harmless.
  Rs_CameraBlock_SetAbort(*setup.block, true);
}

// Puts the rendering state back for the handler's frame; a frame closed
// while the handler worked found nothing to abort, so its render is
// aborted here.
void RenderGoesOn(const Rs_SlaveSetup& setup, std::uint64_t frame) {
  if (!RCP_SetJobStateOf(frame, kRcpJobRendering)) CloseFrame(setup);
}

void Answer(RTP_Server& server, const RTP_IncomingRequest& request, const RCP_Bytes& payload) {
  RCP_SendPayload(server, request, payload);
}

// Steps 5 to 7 of a render: the control file in place, then the request.
void StartRender(const Rs_SlaveSetup& setup) {
  // The order matters: names are relocated and checked first, then old output is removed, and the
  // control file is replaced last. A bad name therefore leaves the renderer folder as it was.
  const Atlas::FS_Locator work = RCP_WorkFolder();
  Atlas::FS_Locator control = work;
  control.Append("Camera_temp");
  std::vector<ControlFileEntry> entries;
  {
    Atlas::Strm_FileStream in(control, Atlas::kStrmRead);
    ReadControlFileTable(in, entries);
  }
  Rs_RelocateEntries(entries, work, setup);  // checks every name before anything is written

  Atlas::FS_Locator extra = work;
  extra.Append("ExtraOut");
  EmptyFolder(extra);
  // A render reported done without output must not hand back the last frame.
  for (const ControlFileEntry& e : entries)
    if ((e.Flags() & kRoleMainOutput) && Atlas::FS_FileExists(e.Transfer())) Atlas::FS_DeleteFile(e.Transfer());

  if (!Atlas::FS_DirectoryExists(setup.rendererFolder)) Atlas::FS_MakeDirectories(setup.rendererFolder);
  Atlas::FS_Locator ccn = setup.rendererFolder;
  ccn.Append(Radeda::kControlFileName);
  if (Atlas::FS_FileExists(ccn)) Atlas::FS_DeleteFile(ccn);
  // Only the copy gets the relocated table; the file in the work folder keeps the table it was
  // received with.
  Atlas::FS_CopyFile(control, ccn);
  {
    Atlas::Strm_FileStream out(ccn, Atlas::kStrmReadWrite);
    WriteControlFileTable(out, entries);
    // The table must be written out before HandleRender posts the request, because another process
    // reads this file.
    out.Sync();
  }
}

void HandleRender(const Rs_SlaveSetup& setup, RTP_Server& server, const RTP_IncomingRequest& request,
                  const RCP_ParsedCommand& command, std::uint32_t peer) {
  try {
    RCP_CheckOwner(command.master, peer);
  } catch (const RCP_SlaveIsBusyX& busy) {
    Answer(server, request, RCP_EncodeBusy(busy.OwnerId(), busy.OwnerText()));
    return;
  }
  const RCP_JobTurn turn = RCP_GetJobTurn();
  if (turn.state == kRcpJobRendering) {
    // The owner did not hear the answer to its Render: the render runs.
    RCP_SendResult(server, request, kRcpSuccess);
    return;
  }
  // Setting the state for turn.frame fails when the frame was closed since the turn was read.
  // Success claims the frame: a second Render arriving now finds the ready state, not the
  // control-file state, and is refused.
  if (turn.state != kRcpJobControlFile || !RCP_SetJobStateOf(turn.frame, kRcpJobReady)) {
    Post(setup, "Wrong command sequence (Render)");
    RCP_SendResult(server, request, kRcpGeneralError);
    return;
  }
  try {
    const Atlas::FS_Locator program = Rs_FrontEndProgram(setup);
    const bool running = FrontEndRunning(setup);
    bool ignoreOutcome;
    {
      std::lock_guard<std::mutex> guard(Memory().lock);
      // After a Release or a new Acquire, an error or abort left in the block belongs to the
      // closed frame, so it must not fail this one. The mark is copied here because it is cleared
      // only once StartRender has succeeded.
      ignoreOutcome = Memory().closedByMaster;
    }
    if (running) {
      Rs_CameraBlockResult result;
      const Rs_RenderState outcome = Rs_CameraBlock_ReadResult(*setup.block, result);
      // Checked even for a closed frame: while the front end still works on the last render, its
      // control file must not be replaced.
      if (outcome == kRenderRunning) {
        Post(setup, "Error while commencing/continuing rendering");
        RCP_SendResult(server, request, kRcpGeneralError);
        return;
      }
      if (!ignoreOutcome && outcome == kRenderError) {
        Post(setup, "Error from previous rendering");
        RCP_SendResult(server, request, kRcpCameraError);
        return;
      }
      if (!ignoreOutcome && outcome == kRenderAborted) {
        Post(setup, "Abort from previous rendering");
        RCP_SendResult(server, request, kRcpCameraAborted);
        return;
      }
    }
    StartRender(setup);
    {
      std::lock_guard<std::mutex> guard(Memory().lock);
      Memory().finalAnswer.clear();
      Memory().closedByMaster = false;
    }
    // Posted before the launch, so a front end that is just starting already finds the request in
    // the block.
    Rs_CameraBlock_RequestRender(*setup.block, true);
    if (!running) {
      if (!Atlas::FS_FileExists(program)) throw RCP_CameraNotFoundX();
      if (Atlas::LaunchApplicationPAC(program) != 0) throw RCP_CantLaunchCameraX();
    }
    RenderGoesOn(setup, turn.frame);
    Post(setup, "Rendering");
    RCP_SendResult(server, request, kRcpSuccess);
  } catch (const RTP_ExceptionX&) {
    throw;
  } catch (const Net_ExceptionX&) {
    throw;
  } catch (...) {
    Post(setup, "Error while commencing/continuing rendering");
    RCP_SendForException(server, request, std::current_exception());
  }
}

void HandleStatus(const Rs_SlaveSetup& setup, RTP_Server& server, const RTP_IncomingRequest& request,
                  const RCP_ParsedCommand& command, std::uint32_t peer) {
  try {
    RCP_CheckOwner(command.master, peer);
  } catch (const RCP_SlaveIsBusyX& busy) {
    Answer(server, request, RCP_EncodeBusy(busy.OwnerId(), busy.OwnerText()));
    return;
  }
  const RCP_JobTurn turn = RCP_GetJobTurn();
  // The claim works as in HandleRender: of two Status requests for one frame, one takes the
  // rendering state and the other comes in here.
  if (turn.state != kRcpJobRendering || !RCP_SetJobStateOf(turn.frame, kRcpJobReady)) {
    RCP_Bytes repeat;
    if (RCP_GetJobState() == kRcpJobReady) {
      std::lock_guard<std::mutex> guard(Memory().lock);
      repeat = Memory().finalAnswer;
    }
    // Empty means no render has ended since the last one began or was closed, so there is nothing
    // to repeat and the request is answered as an error.
    if (!repeat.empty()) {
      // The answer that ended the render was lost: the same answer again.
      Answer(server, request, repeat);
      return;
    }
    Post(setup, "Wrong command sequence (Status)");
    Answer(server, request, RCP_EncodeRenderState(false, false, true, false));
    return;
  }
  const bool running = FrontEndRunning(setup);
  Rs_CameraBlockResult result;
  const Rs_RenderState outcome = Rs_CameraBlock_ReadResult(*setup.block, result);
  // Until the renderer attaches to a requested render, the block's progress text isn't used.
  const std::string text =
      !result.rendererAttached && result.renderRequested ? std::string("Starting..") : result.progressText;
  bool still = false, done = false, error = false, aborted = false;
  switch (outcome) {
    case kRenderError: error = true; break;
    case kRenderAborted: aborted = true; break;
    case kRenderDone: done = true; break;
    case kRenderRunning:
      if (running) {
        still = true;
      } else {
        error = true;  // the front end has gone
      }
      break;
  }
  const RCP_Bytes answer = RCP_EncodeRenderState(still, done, error, aborted);
  if (still) {
    RenderGoesOn(setup, turn.frame);
  } else {
    // Stored before it is sent, so the answer survives a connection that fails during the send.
    // The job stays ready, which is the state in which a repeated Status looks for it.
    std::lock_guard<std::mutex> guard(Memory().lock);
    Memory().finalAnswer = answer;
  }
  if (still) Post(setup, text);
  Answer(server, request, answer);
}

}  // namespace

Atlas::FS_Locator Rs_FrontEndProgram(const Rs_SlaveSetup& setup) {
  Atlas::FS_Locator program = setup.programFolder;
  program.Append(Radeda::kProgramName);
  return program;
}

// Maps a path from another machine into a folder of this one by finding the folder's own name in
// it, searching from the leaf upwards. With folder R/Fx and location D/Fx/Blur/Fast/a.x, the loop
// skips a.x, collects Fast and Blur, meets Fx and appends them in reverse: R/Fx/Blur/Fast. If that
// doesn't exist, or no part matches, the result is the folder itself. The leaf is left for the
// caller to append.
Atlas::FS_Locator Rs_Relocate(const Atlas::FS_Locator& location, const Atlas::FS_Locator& folder) {
  const std::string target = Text(folder.Leaf());
  std::vector<std::string> collected;
  for (std::uint32_t i = location.Count() - 1; i-- > 0;) {
    const std::string name = Text(location.At(i));
    if (name == target) {
      Atlas::FS_Locator extended = folder;
      for (auto it = collected.rbegin(); it != collected.rend(); ++it) {
        CheckName(*it);
        extended.Append(it->c_str());
      }
      return Atlas::FS_DirectoryExists(extended) ? extended : folder;
    }
    collected.push_back(name);
  }
  return folder;
}

void Rs_RelocateEntries(std::vector<ControlFileEntry>& entries, const Atlas::FS_Locator& work,
                        const Rs_SlaveSetup& setup) {
  Atlas::FS_Locator temp = work, extra = work;
  temp.Append("Temp");
  extra.Append("ExtraOut");
  for (ControlFileEntry& e : entries) {
    // A transfer path, when present, takes precedence over the source path.
    const Atlas::FS_Locator from = e.HasTransfer() ? e.Transfer() : e.Source();
    // A project rendered before it was first saved has no file: its entry
    // names none on the slave either.
    if (from.IsEmpty() && (e.Flags() & kRoleProject)) continue;
    if (from.IsEmpty()) throw RCP_BadRequestX();
    const std::string leaf = Text(from.Leaf());
    std::uint32_t flags = e.Flags();
    Atlas::FS_Locator to;
    if (flags & kRoleFolder) {
      // Every folder entry is the work folder's "Temp" itself.
      to = temp;
    } else {
      CheckName(leaf);
      // The first matching role decides: an entry marked both plug-in and temporary goes to the
      // plug-in folder and keeps its temporary bit.
      if (flags & kRolePlugIn) {
        to = Rs_Relocate(from, SlaveFolder(setup, Radeda::kPluginFolderName));
      } else if (flags & kRoleShaderData) {
        to = Rs_Relocate(from, SlaveFolder(setup, "TW Shaders"));
      } else if (flags & kRoleTemporary) {
        to = temp;
        // The bit is cleared once the transfer path itself names the folder, so the written table
        // no longer carries the role.
        flags &= ~std::uint32_t(kRoleTemporary);
      } else if (flags & kRoleExtraOutput) {
        to = extra;
        flags &= ~std::uint32_t(kRoleExtraOutput);
      } else {
        to = work;
      }
      to.Append(leaf.c_str());
    }
    e.SetFlags(flags);
    e.SetTransfer(to);
  }
}

void Rs_InstallRenderHandlers(const Rs_SlaveSetup& setup) {
  {
    // A new installation starts with no answer or mark left from an earlier one.
    std::lock_guard<std::mutex> guard(Memory().lock);
    Memory().finalAnswer.clear();
    Memory().closedByMaster = false;
  }
  // The handlers hold their own copies of setup, since the caller's may be a local that ends after
  // this call. The camera block is still shared through the pointer and must outlive them.
  RCP_SetRenderHandler([setup](RTP_Server& server, const RTP_IncomingRequest& request,
                               const RCP_ParsedCommand& command, std::uint32_t peer) {
    if (command.code == kRcpRender) {
      HandleRender(setup, server, request, command, peer);
    } else {
      HandleStatus(setup, server, request, command, peer);
    }
  });
  RCP_SetFrameCloser([setup] { CloseFrame(setup); });
}
