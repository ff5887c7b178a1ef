#include "front_end/camera64_link.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "base/byte_order.h"
#include "base/files/fs_folders.h"
#include "base/files/fs_locator.h"
#include "base/files/process_info.h"
#include "framework/draw/image_buffer.h"
#include "framework/event_dispatcher.h"
#include "framework/event_manager.h"
#include "front_end/camera64_process.h"
#include "front_end/host_record_state.h"
#include "front_end/render_run.h"
#include "front_end/statistics_view.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/host_api/CommandCameraHost.h"
#include "renderer/Source/host_api/HostServices.h"
#include "renderer/bridge/BridgeBlock.h"
#include "renderer/bridge/BridgeHost.h"
#include "renderer/bridge/BridgeSemaphore.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/bridge/SharedMemory.h"

namespace Radeda {

namespace {

using Clock = std::chrono::steady_clock;
// A renderer that was asked to abort and has sent nothing for this long is ended.
constexpr auto kAbortGrace = std::chrono::seconds(10);
constexpr auto kLookPause = std::chrono::milliseconds(100);
// After 'ENDR' the process only lets go of the link; one that takes longer is ended.
constexpr auto kExitGrace = std::chrono::seconds(5);

enum LinkState { kIdle = 0, kRunning = 1, kCrashed = 2 };

struct Link {
  // Guards state, watched and childEnded: the ticker's watchdog reads them too.
  std::mutex lock;
  int state = kIdle;
  std::int32_t watched = 0;
  bool child = false;
  bool childEnded = false;

  unsigned char* block = nullptr;
  BridgeSemaphore host, client;
  std::string hostName, clientName;
  Clock::time_point lastRequest;
  bool endedOnAbort = false;
  bool commandRaised = false;
  // The process went before it attached.
  bool crashedEarly = false;
};

Link& TheLink() {
  static Link link;
  return link;
}

bool gWaitForClient = false;

std::int32_t Word(std::uint32_t offset) {
  return static_cast<std::int32_t>(BridgeWord(TheLink().block, offset));
}
void SetWord(std::uint32_t offset, std::int32_t value) {
  SetBridgeWord(TheLink().block, offset, static_cast<std::uint32_t>(value));
}
unsigned char* Payload() { return TheLink().block + kBBCommandRecord; }

void SetDiagText(std::uint32_t offset, std::uint32_t size, const char* format, int value) {
  std::snprintf(reinterpret_cast<char*>(TheLink().block + offset), size, format, value);
}

void SetState(int state) {
  std::lock_guard<std::mutex> guard(TheLink().lock);
  TheLink().state = state;
}

int State() {
  std::lock_guard<std::mutex> guard(TheLink().lock);
  return TheLink().state;
}

void Watch(std::int32_t pid, bool child) {
  std::lock_guard<std::mutex> guard(TheLink().lock);
  TheLink().watched = pid;
  TheLink().child = child;
  TheLink().childEnded = false;
}

// Under the lock: whether the watched process is gone.  A child is reaped
// here, or it would stay a zombie, which counts as gone only to /proc.
bool WatchedGoneLocked(Link& link) {
  if (link.watched == 0) return false;
  if (link.child) {
    if (!link.childEnded) link.childEnded = ChildEnded(link.watched);
    return link.childEnded;
  }
  return !CheckProcessRunning(link.watched, nullptr);
}

void EndWatchedProcess() {
  Link& link = TheLink();
  std::lock_guard<std::mutex> guard(link.lock);
  if (link.watched == 0 || (link.child && link.childEnded)) return;
  EndCamera64Process(link.watched, link.child);
  if (link.child) link.childEnded = true;
}

// What the host does between two slices of a wait for the renderer.
bool BetweenSlices() {
  TakeWindowEvent();
  TakeAbortRequests();
  if (!CheckClient64Alive()) return false;
  Link& link = TheLink();
  if (RecordGet32(kHRAbortRequest) != 0 && Clock::now() - link.lastRequest > kAbortGrace) {
    // It was asked to stop and does not answer: the render ends as aborted.
    link.endedOnAbort = true;
    EndWatchedProcess();
    return false;
  }
  return true;
}

BridgeHostSide Side() { return {TheLink().block, &TheLink().host, &TheLink().client}; }

// 'MOVE': bytes into the preview image, only inside it.
void MoveIntoPreview() {
  const unsigned char* payload = Payload();
  const std::uint64_t destination = Atlas::LoadLE32(payload + kMoveDestination);
  const std::uint64_t count = Atlas::LoadLE32(payload + kMoveCount);
  Cam_InterfaceRecView* view = StatisticsView();
  ImageBuffer* image = view ? view->Preview() : nullptr;
  if (!image || !image->HasPixels() || RecordGet32(kHRPreviewBase) == 0) return;
  const std::uint64_t size = static_cast<std::uint64_t>(image->GetRowBytes()) * kPreviewHeight;
  if (!MoveFitsPreview(CurrentHostRecord(), destination, count) || destination + count > size) return;
  std::memcpy(static_cast<unsigned char*>(image->GetPixels()) + destination, payload + kMoveBytes, count);
}

std::int32_t HostCommand(std::uint32_t command) {
  try {
    return CommandCameraHost(command, Payload());
  } catch (...) {
    // The renderer still waits for its answer: it is told to stop, served
    // to its end, and the render fails afterwards.
    TheLink().commandRaised = true;
    RecordSet32(kHRAbortRequest, 1);
    return 0;
  }
}

// The link is running and the client released: from here the block's
// header is the client's until it hands the turn over.
std::int32_t ServeClient64() {
  Link& link = TheLink();
  int pings = 0, received = 0;
  std::int32_t result = 0;
  while (result == 0 && State() == kRunning) {
    if (!HostAwaitRequest(Side(), BetweenSlices)) return link.endedOnAbort ? 0 : kLinkCrashed;
    link.lastRequest = Clock::now();
    SetDiagText(kBBDiagText1, kBBDiagText1Size, "  received = %d  ", ++received);
    SetWord(kBBArgument, 0);
    std::int32_t answer = 0;
    const std::uint32_t command = static_cast<std::uint32_t>(Word(kBBCommand));
    if (command == kCmdHostApi || command == kCmdPlugin || command == kCmdQuickTime || command == kCmdPath) {
      answer = HostCommand(command);
    } else if (command == kCmdEnd) {
      SetState(kIdle);
      if (Atlas::LoadLE32(Payload()) == 0) result = kLinkNoControlFile;
    } else if (command == kCmdError) {
      SetState(kIdle);
      result = -1;
    } else if (command == kCmdMove) {
      MoveIntoPreview();
    } else if (command == kCmdPing) {
      SetDiagText(kBBDiagText2, kBBDiagText2Size, "  pings = %d  ", ++pings);
    } else if (command == kCmdText) {
      // The text may lack its zero: it ends with the payload at the latest.
      const char* text = reinterpret_cast<const char*>(Payload());
      answer = RenderTextCallback(std::string(text, strnlen(text, kBridgeCommandRecordSize)).c_str());
    } else if (command == kCmdTask) {
      RenderProgressCallback();
    }
    HostAnswer(Side(), answer);
  }
  // The watchdog, or a call back, found the process gone while a request was
  // served: that ends the loop too, and is no finished job.
  if (State() == kCrashed) return link.endedOnAbort ? 0 : kLinkCrashed;
  return result;
}

std::int32_t HostCallClient64(std::uint32_t, unsigned char*) {
  return HostCallClient(Side(), RenderProgressCallback, BetweenSlices);
}

// Every name of the job's objects, whatever became of the job.
void RemoveLinkNames(const std::string& folder) {
  Link& link = TheLink();
  UnlinkSharedMem((folder + "Mem64").c_str());
  UnlinkSharedMem((folder + "Temp64").c_str());
  if (!link.hostName.empty()) BridgeSemaphore::Unlink(link.hostName.c_str());
  if (!link.clientName.empty()) BridgeSemaphore::Unlink(link.clientName.c_str());
}

// A child ends by itself once the job is over; it is always reaped.
void ReapClient() {
  Link& link = TheLink();
  bool child = false;
  {
    std::lock_guard<std::mutex> guard(link.lock);
    child = link.child && !link.childEnded;
  }
  if (!child) return;
  const auto end = Clock::now() + kExitGrace;
  while (Clock::now() < end) {
    {
      std::lock_guard<std::mutex> guard(link.lock);
      if (WatchedGoneLocked(link)) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EndWatchedProcess();
}

// Finds the renderer process started by hand; -103 when the user quits first.
std::int32_t LookForClient(const std::string& executable, const std::string& folder) {
  std::snprintf(reinterpret_cast<char*>(TheLink().block + kBBDiagText1), kBBDiagText1Size, " Looking for client..  ");
  for (;;) {
    TakeWindowEvent();
    if (QuitSignalled() && !FWGetEventManager()->IsQuit()) FWGetEventDispatcher()->Quit();
    if (FWGetEventManager()->IsQuit()) {
      RecordSet32(kHRAbortRequest, 1);
      return kLinkCannotRun;
    }
    if (const std::int32_t pid = FindCamera64Process(executable, folder); pid != 0) {
      SetWord(kBBClientId, pid);
      Watch(pid, false);
      return 0;
    }
    std::this_thread::sleep_for(kLookPause);
  }
}

std::int32_t HostSession64(unsigned char* record, const std::string& executable, const std::string& folder) {
  Link& link = TheLink();
  SetState(kIdle);
  Watch(0, false);
  link.endedOnAbort = link.commandRaised = link.crashedEarly = false;
  const std::int32_t hostPid = GetCurrentProcessID();
  SetWord(kBBHostId, hostPid);
  SetWord(kBBClientId, 0);
  std::memcpy(link.block + kBBHostRecord, record, kHostRecordSize);
  SetWord(kBBCommand, static_cast<std::int32_t>(kCmdBegin));
  SetWord(kBBTurn, hostPid);
  SetWord(kBBArgument, 0);
  std::memset(link.block + kBBReserved, 0, kBBHostRecord - kBBReserved);

  char name[64];
  std::snprintf(name, sizeof name, "Host%d", hostPid);
  link.hostName = name;
  link.clientName.clear();
  if (!link.host.Create(name)) return SetBridgeError(record, kLinkSemaphoreCreate, link.host.LastError(), name);
  InitCameraHost(link.block + kBBHostRecord, HostCallClient64);

  std::int32_t result = 0;
  if (gWaitForClient) {
    result = LookForClient(executable, folder);
  } else {
    std::int32_t pid = 0;
    if (StartCamera64Process(executable, folder, &pid) != 0) {
      result = SetBridgeError(record, kLinkCannotRun);
    } else {
      SetWord(kBBClientId, pid);
      Watch(pid, true);
    }
  }
  if (result == 0) {
    // Known before the process attaches: one that dies on the way leaves no name.
    std::snprintf(name, sizeof name, "Client%d (%d)", Word(kBBClientId), hostPid);
    link.clientName = name;
    SetState(kRunning);
    link.lastRequest = Clock::now();
    if (!HostAwaitSignal(Side(), BetweenSlices) || State() != kRunning) {
      result = link.endedOnAbort ? 0 : kLinkCrashed;
    } else {
      std::snprintf(name, sizeof name, "Client%d (%d)", Word(kBBClientId), hostPid);
      link.clientName = name;
      if (!link.client.Open(name)) {
        result = SetBridgeError(record, kLinkSemaphoreOpen, link.client.LastError(), name);
      } else {
        // Both sides hold the block and the semaphores: their names can go.
        UnlinkSharedMem((folder + "Mem64").c_str());
        BridgeSemaphore::Unlink(link.hostName.c_str());
        std::memset(link.block + kBBDiagText1, 0, 256);
        // An abort asked while the process started up holds for the job.
        if (RecordGet32(kHRAbortRequest) != 0) Atlas::StoreLE32(link.block + kBBHostRecord + kHRAbortRequest, 1);
        UseHostRecord(link.block + kBBHostRecord);
        // Released last: the client may write its first request at once,
        // and nothing of the host's may land on it.
        link.client.Signal();
        result = ServeClient64();
        SetState(kIdle);
        RestoreHostRecord();
      }
    }
  }
  EndPluginRuns();
  FinishCameraHost();
  ReapClient();
  // The watchdog may have seen a process ended on an abort as gone: that is
  // no crash.  From here the link is idle, so the watchdog signals no
  // semaphore being destroyed.
  link.crashedEarly = State() == kCrashed && !link.endedOnAbort;
  SetState(kIdle);
  Watch(0, false);
  link.host.Destroy();
  link.client.Destroy();
  RemoveLinkNames(folder);
  return result;
}

const char* LinkErrorText(std::int32_t code) {
  switch (code) {
    case kLinkCannotRun: return "Cannot run Rezaro_64";
    case kLinkCannotTerminate: return "Cannot terminate Rezaro_64";
    case kLinkCrashed: return "Rezaro_64 is crashed";
    case kLinkNoSharedMemory: return "Cannot allocate shared memory";
    default: return nullptr;
  }
}

}  // namespace

void SetWaitForClient(bool wait) { gWaitForClient = wait; }

std::string Camera64Executable() {
  std::string folder;
  if (!GetAppPath(&folder)) return {};
  return folder + "Rezaro_64";
}

std::string Camera64Folder() {
  Atlas::FS_Locator folder;
  Atlas::FS_RendererFolder(folder);
  // The process names its objects after its working folder as the system
  // reports it: links resolved.
  const std::string path = folder.PathString();
  char* real = realpath(path.c_str(), nullptr);
  std::string out = real ? real : path;
  free(real);
  if (out.empty() || out.back() != '/') out.push_back('/');
  return out;
}

std::int32_t SetBridgeError(unsigned char* record, std::int32_t code, int systemError, const std::string& name) {
  std::string text;
  if (const char* fixed = LinkErrorText(code)) {
    text = fixed;
  } else if (code == kLinkSemaphoreCreate || code == kLinkSemaphoreOpen) {
    text = (code == kLinkSemaphoreCreate ? "Error creating semaphore (" : "Error opening semaphore (") +
           std::to_string(systemError) + ") " + name;
  } else if (code == kLinkCloseHost || code == kLinkCloseClient) {
    text = (code == kLinkCloseHost ? "Cannot close host semaphore (" : "Cannot close clien semaphore (") +
           std::to_string(systemError) + ")";
  } else if (code == kLinkNoControlFile) {
    // Worded as the in-process route words it.
    const char* path = reinterpret_cast<const char*>(record + kHRControlFileBuffer);
    text = "The control file could not be opened: " + std::string(path, strnlen(path, kHRPathCapacity));
  } else {
    text = "Unknown error " + std::to_string(code);
  }
  Atlas::StoreLE32(record + kHRErrorNumber, static_cast<std::uint32_t>(-1));
  Atlas::StoreLE32(record + kHRErrorModule, static_cast<std::uint32_t>(code));
  Atlas::StoreLE32(record + kHRErrorKind, static_cast<std::uint32_t>(-2));
  const std::size_t n = std::min<std::size_t>(text.size(), 255);
  record[kHRErrorText] = static_cast<unsigned char>(n);
  std::memcpy(record + kHRErrorText + 1, text.data(), n);
  return code;
}

bool CheckClient64Alive() {
  Link& link = TheLink();
  std::lock_guard<std::mutex> guard(link.lock);
  if (link.state == kIdle) return true;
  if (link.state == kCrashed) return false;
  if (!WatchedGoneLocked(link)) return true;
  link.state = kCrashed;
  link.host.Signal();
  return false;
}

std::int32_t RunCamera64(unsigned char* record) {
  Link& link = TheLink();
  const std::string executable = Camera64Executable();
  const std::string folder = Camera64Folder();
  if (!TerminateStaleCamera64(executable, folder)) return SetBridgeError(record, kLinkCannotTerminate);
  const std::string name = folder + "Mem64";
  if (!InitSharedMemFile(name.c_str(), kBridgeBlockSize)) return SetBridgeError(record, kLinkNoSharedMemory);
  int slot = -1;
  link.block = static_cast<unsigned char*>(MapSharedFile(name.c_str(), kBridgeBlockSize, &slot));
  if (!link.block) {
    DeleteSharedMemFile(slot);
    return SetBridgeError(record, kLinkNoView);
  }
  std::int32_t result = HostSession64(record, executable, folder);
  DeleteSharedMemFile(slot);
  UnmapSharedMem(link.block);
  link.block = nullptr;
  if (result != 0 && Atlas::LoadLE32(record + kHRErrorNumber) == 0) SetBridgeError(record, result);
  if (link.crashedEarly) throw Camera64Exception("client crash");
  if (link.commandRaised) throw Camera64Exception("host command failed");
  return 1;
}

}  // namespace Radeda
