/*
 * Renders frames on a remote slave, one event at a time, on the driver's own thread. For each
 * render event a new Rm_RCP acquires the slave, PrepareJobFilesForSlave sends the inputs and a
 * rewritten control file, and the driver polls until the frame is done, fetches the output and
 * releases the slave. Progress and failures go to the main queue as events. The pointer render_ is
 * shared with the thread that calls RequestStop, and renderLock_ guards it so that a stop can
 * abort the connection in use.
 */
#include "farm/manager/rm_render_master.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "base/files/fs_actions.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_temp_names.h"
#include "base/files/strm_file_stream.h"
#include "farm/manager/control_file_table.h"
#include "farm/manager/net_exceptions.h"
#include "farm/manager/rtp_framing.h"

namespace {

std::string Text(const FWString& s) { return std::string(s.Data(), s.Length()); }

// The render control of one frame: transfers become File events.
class Rm_RCP : public RCP_RenderControl {
 public:
  Rm_RCP(const Net_Address& slave, Comm_EventQueue& queue, const void* driver)
      : RCP_RenderControl(slave), queue_(queue), driver_(driver) {}
  void TransferProgress(const std::string& name, bool sending, std::uint32_t done, std::uint32_t total) override {
    // The product is formed in 64 bits because 5,000,000 bytes times 1000 no longer fits in 32.
    // With 5,000,000 of 20,000,000 bytes done the result is 250. A total of zero gives 0 instead
    // of a division by zero.
    const std::uint16_t perMille = total ? std::uint16_t(std::uint64_t(done) * 1000 / total) : 0;
    queue_.Post(std::make_unique<Rm_MainEventFile>(driver_, perMille, name, sending ? 1 : 0));
  }

 private:
  Comm_EventQueue& queue_;
  const void* driver_;
};

// The slave-side name of an input: "mat_" and the Adler-32 of its path,
// made unique within the control file.
std::string SlaveName(const Atlas::FS_Locator& source, std::set<std::uint32_t>& used) {
  FWDynamicString path;
  source.GetPath(path, false);
  // The checksum makes the name depend on the path alone until two inputs collide. If 1A2B3C4D is
  // already in the set, the second input becomes mat_1A2B3C4E, so the caller must pass the same
  // set for every entry of one control file.
  std::uint32_t n = RTP_Checksum(path.Data(), path.Length());
  while (used.count(n)) ++n;
  used.insert(n);
  FWDynamicString ext;
  source.GetExtension(ext);
  std::string extension = Text(ext);
  // An extension that is missing or maps to no known type is replaced by the one registered for
  // the file's kind.
  if (extension.empty() || Atlas::FS_TypeForExtension(extension.c_str()) == 0) {
    FWDynamicString registered;
    Atlas::FS_ExtensionForType(source.Kind(), registered);
    extension = Text(registered);
  }
  char name[32];
  std::snprintf(name, sizeof name, "mat_%08X.", n);
  return name + extension;
}

}  // namespace

std::string Rm_RcpErrorText(const std::string& className) {
  static const std::map<std::string, std::string> texts = {
      {"RCP_ExceptionX", "Master/slave communication error"},
      {"RCP_BadRequestX", "The slave received a bad request"},
      {"RCP_BadResponseX", "The slave sent a bad response"},
      {"RCP_SlaveIsBusyX", "The slave was busy with another job"},
      {"RCP_BadFileNameX", "An illegal filename was encountered"},
      {"RCP_CameraNotFoundX", "The camera application couldn't be found"},
      {"RCP_CantLaunchCameraX", "The camera application couldn't be launched"},
      {"RCP_CameraErrorX", "An error occurred while rendering"},
      {"RCP_CameraWasAbortedX", "The camera application was terminated before finishing"},
      {"RCP_ChallengeX", "The slave asks for the farm key, and this manager has none"},
      {"RCP_FarmKeyRefusedX", "The slave refused this manager's farm key"},
  };
  // A class name without an entry gets the general text, so a new exception class is still
  // reported, only without wording of its own.
  const auto it = texts.find(className);
  return it == texts.end() ? "Master/slave communication error" : it->second;
}

std::vector<ControlFileEntry> ReadFrameTable(const Atlas::FS_Locator& controlFile) {
  std::vector<ControlFileEntry> entries;
  try {
    Atlas::Strm_FileStream in(controlFile, Atlas::kStrmRead);
    ReadControlFileTable(in, entries);
  } catch (const Atlas::Thds_TerminateThreadX&) {
    // A stop has to pass unchanged. The handler below would turn it into Rm_FrameFilesX, which
    // HandleRender treats as a failure of the frame's files.
    throw;
  } catch (...) {
    throw Rm_FrameFilesX("The frame's control file " + Text(controlFile.Leaf()) + " couldn't be read");
  }
  return entries;
}

void CheckFrameInputs(const std::vector<ControlFileEntry>& entries) {
  for (const ControlFileEntry& e : entries) {
    // Other entries are skipped because they are not inputs; the output, for one, need not exist
    // before the frame is rendered.
    if (e.Flags() != 0) continue;
    const Atlas::FS_Locator source = e.Source();
    if (!Atlas::FS_FileExists(source)) throw Rm_FrameFilesX("The input file " + source.PathString() + " is missing");
  }
}

bool HasTildeOrDollar(const Atlas::FS_Locator& file) {
  const std::string leaf = Text(file.Leaf());
  return leaf.find_first_of("~$") != std::string::npos;
}

void PrepareJobFilesForSlave(RCP_RenderControl& control, const Atlas::FS_Locator& controlFile,
                             const Atlas::FS_Locator& tempFolder, const Atlas::Thds_Thread* stopper) {
  // A copy keeps its leaf (the frame number travels in it) in a folder of its own.
  if (!Atlas::FS_DirectoryExists(tempFolder)) Atlas::FS_MakeDirectories(tempFolder);
  Atlas::FS_Locator folder;
  Atlas::FS_UniqueTempLocator(tempFolder, folder);
  Atlas::FS_MakeDirectories(folder);
  Atlas::FS_Locator copy = folder;
  copy.Append(controlFile.Leaf());
  copy.SetKind(controlFile.Kind());
  // Removes the private folder on every way out, exceptions included, which is why it is set up
  // before the table is read. The error code overload is used because an exception leaving a
  // destructor would end the program.
  struct Cleanup {
    std::string path;
    ~Cleanup() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } cleanup{folder.PathString()};
  // The original is read and checked in full before anything is sent, so a missing input fails the
  // frame without a partial transfer. The entries changed below are then read from the copy, the
  // file they are written back to.
  std::vector<ControlFileEntry> entries = ReadFrameTable(controlFile);
  CheckFrameInputs(entries);
  Atlas::FS_CopyFile(controlFile, copy);
  entries = ReadFrameTable(copy);
  std::set<std::uint32_t> used;
  for (ControlFileEntry& e : entries) {
    // Looked at before each entry, so a stop takes effect between two files. A null stopper means
    // the work cannot be stopped here.
    if (stopper) stopper->CheckStop();
    if (e.Flags() == 0) {
      const Atlas::FS_Locator source = e.Source();
      // A leaf such as shot$01.tif keeps its own name; other inputs get the checksum name. Either
      // way the control file and the transfer must use the same string, so it is computed once for
      // both.
      const std::string name = HasTildeOrDollar(source) ? Text(source.Leaf()) : SlaveName(source, used);
      Atlas::FS_Locator transfer;
      transfer.Append(name.c_str());
      e.SetTransfer(transfer);
      control.SendFile(source, name);
    } else if (e.Flags() == 1) {
      Atlas::FS_Locator transfer;
      // HandleRender fetches the result under this same name, so the two literals must change
      // together.
      transfer.Append("Kestrova_Output.img");
      e.SetTransfer(transfer);
    }
  }
  {
    // The inner block destroys the stream before SendFile opens the copy, so the rewritten table
    // is complete on disk when it is sent.
    Atlas::Strm_FileStream out(copy, Atlas::kStrmReadWrite);
    WriteControlFileTable(out, entries);
    out.Sync();
  }
  // Sent last, after the inputs its table names.
  control.SendFile(copy, "Camera_temp");
}

Rm_RenderMaster::Rm_RenderMaster(Comm_EventQueue& mainQueue, std::string host, std::uint16_t port)
    : mainQueue_(mainQueue), host_(std::move(host)), port_(port) {
  // A folder of this user's own: under a shared /tmp name another user
  // could read the job's control file or change the copy before it is sent.
  Atlas::FS_ResolveFolder(Atlas::kFolderTemp, tempFolder_);
  // An empty locator means the temporary folder could not be resolved. The folder itself is
  // created by PrepareJobFilesForSlave when it is first needed.
  if (tempFolder_.IsEmpty()) Atlas::FS_UserDataFolder("Kestrova Temp", tempFolder_);
}

// The thread uses this object's members, so it must have ended before they are destroyed; joining
// in a base destructor would be too late.
Rm_RenderMaster::~Rm_RenderMaster() {
  RequestStop();
  Join();
}

// Sets the stop flag first, then reaches the thread in both places where it may be waiting: the
// event queue and the slave's connection. The order matters, because HandleRender reads the flag
// to tell an aborted connection from a network failure. The lock is held during Abort so that the
// render control cannot be destroyed meanwhile.
void Rm_RenderMaster::RequestStop() {
  Comm_QueueThread::RequestStop();
  PostEvent(std::make_unique<Rm_RenderEventAbort>());
  std::lock_guard<std::mutex> guard(renderLock_);
  if (render_) render_->Abort();
}

// Calls the base version on purpose: this class's own RequestStop would post another abort event.
void Rm_RenderMaster::HandleAbort(Rm_RenderEventAbort&) { Comm_QueueThread::RequestStop(); }

int Rm_RenderMaster::Run() {
  Post(std::make_unique<Rm_MainEventIdle>(this));
  ServeEvents();
  return 13;
}

// Runs one frame from acquisition to release. A failure up to Acquire ends without a release,
// since no slave is held; after it, each path attempts one. A stop leaves as
// Thds_TerminateThreadX, while a failed frame is posted as an error.
void Rm_RenderMaster::HandleRender(Rm_RenderEventRender& event) {
  std::unique_ptr<Rm_RCP> rcp;
  try {
    rcp = std::make_unique<Rm_RCP>(Net_Address(host_, port_), mainQueue_, this);
  } catch (...) {
    Post(std::make_unique<Rm_MainEventError>(this, "Network error"));
    throw;
  }
  // Zero means not set, here and for the response wait, and leaves the render control's own value
  // in place.
  if (masterId_) rcp->SetMasterId(masterId_);
  if (responseWaitMs_) rcp->Framing().SetResponseWait(responseWaitMs_);
  {
    std::lock_guard<std::mutex> guard(renderLock_);
    render_ = rcp.get();
  }
  // Declared after rcp and so destroyed before it: render_ is cleared under the lock while the
  // object still exists, and RequestStop never sees a dangling pointer.
  struct Forget {
    Rm_RenderMaster* driver;
    ~Forget() {
      std::lock_guard<std::mutex> guard(driver->renderLock_);
      driver->render_ = nullptr;
    }
  } forget{this};

  // The wait comes before Acquire, so a delayed frame does not occupy the slave.
  if (event.delayMs > 0) Atlas::Thds_Sleep(std::uint32_t(event.delayMs));
  try {
    rcp->Acquire(event.jobFolder, event.jobName);
  } catch (const RCP_SlaveIsBusyX& busy) {
    // Busy has its own event, carrying the present owner, so the receiver can tell it from an
    // error.
    Post(std::make_unique<Rm_MainEventSlaveBusy>(this, std::int32_t(busy.OwnerId()), busy.OwnerText()));
    return;
  } catch (const RCP_ChallengeX& e) {
    Post(std::make_unique<Rm_MainEventError>(this, Rm_RcpErrorText(e.what())));
    return;
  } catch (const RCP_FarmKeyRefusedX& e) {
    Post(std::make_unique<Rm_MainEventError>(this, Rm_RcpErrorText(e.what())));
    return;
  } catch (...) {
    Post(std::make_unique<Rm_MainEventError>(this, "Couldn't access slave machine"));
    return;
  }

  std::string failure;
  bool frameFiles = false;
  try {
    PrepareJobFilesForSlave(*rcp, event.controlFile, tempFolder_, this);
    Post(std::make_unique<Rm_MainEventRendering>(this, 0));
    rcp->Render();
    for (;;) {
      CheckStop();
      Atlas::Thds_Sleep(pollMs_);
      bool rendering = false;
      std::uint16_t progress = 0;
      rcp->GetStatus(rendering, progress);
      // Progress is in thousandths. Reaching 1000 only ends the polling; the event with 1000 is
      // posted after the output has been fetched and the slave released, so its receiver can count
      // on the file being here.
      if (progress >= 1000) break;
      Post(std::make_unique<Rm_MainEventRendering>(this, progress));
    }
    rcp->FetchFile(event.output, "Kestrova_Output.img");
    rcp->Release();
    Post(std::make_unique<Rm_MainEventRendering>(this, 1000));
    return;
  } catch (const Atlas::Thds_TerminateThreadX&) {
  } catch (const Rm_FrameFilesX& e) {
    failure = e.Text();
    frameFiles = true;
  } catch (const RCP_ExceptionX& e) {
    failure = Rm_RcpErrorText(e.what());
  } catch (const Atlas::FS_FileNotFoundX&) {
    failure = "File not found";
  } catch (const RTP_ExceptionX&) {
    failure = "Network error";  // the slave stopped answering, or its answers were damaged
  } catch (const Net_ExceptionX&) {
    failure = "Network error";
  } catch (...) {
    failure = "Unknown error";
  }
  // Read once, so that the report, the release and the final throw agree even if a stop arrives in
  // between.
  const bool stopping = StopRequested();
  if (!stopping) Post(std::make_unique<Rm_MainEventError>(this, failure, frameFiles));
  // A stop aborted the connection: the release goes on a fresh one, and
  // ends the slave's render.
  try {
    if (stopping) {
      Rm_RCP release(Net_Address(host_, port_), mainQueue_, this);
      // The new connection has to release under the id that acquired the slave. It is not entered
      // in render_, so RequestStop cannot cut it short; the five-second wait keeps a silent slave
      // from holding up the destructor's Join for long.
      release.SetMasterId(rcp->Master().id);
      release.Framing().SetResponseWait(5000);
      release.Release();
    } else {
      rcp->Release();
    }
  } catch (...) {
    // The frame's failure was reported once; a release that fails after it
    // (a slave that is gone) says nothing new.
    if (!stopping) throw;
  }
  // The stop was held back above to let the release run, and now continues to the caller.
  if (stopping) throw Atlas::Thds_TerminateThreadX();
}
