/*
 * Joins the renderer to its host through a shared memory block and two semaphores, runs the job,
 * and reports its end. RendererProcessMain connects, lets CameraMain work on the job record inside
 * the block, sends the end command and disconnects. Every request passes through
 * SendBridgeCommand, which writes the command, argument and turn words, signals the host and
 * sleeps until the turn word names the host again. A watchdog thread polls the host meanwhile, so
 * that its disappearance cannot leave that wait hanging. All of them share one LinkState, whose
 * null block means there is no link.
 */
#include "renderer/process/HostLink.h"

#include <unistd.h>
#include <xmmintrin.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "base/files/process_info.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/bridge/BridgeSemaphore.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/bridge/SharedMemory.h"
#include "renderer/bridge/SharedWords.h"
#include "renderer/process/HostCallRecord.h"
#include "renderer/services/files/UFile.h"

namespace {

constexpr auto kWatchPeriod = std::chrono::milliseconds(1500);
constexpr int kDenormalsFlags = 0x8040;  // MXCSR flush-to-zero and denormals-are-zero

struct LinkState {
  // Mapped by ConnectToHost and null again after DisconnectFromHost; the public accessors test it
  // before they touch the block.
  unsigned char* block = nullptr;
  BridgeSemaphore hostSemaphore;
  BridgeSemaphore clientSemaphore;
  std::int32_t ownId = 0;
  std::atomic<std::int32_t> watchedHost{0};
  std::atomic<int> jobState{0};  // LinkJobState: 0 while the job runs, 1 once CameraMain returned
  // Set by the watchdog only once the job has returned; while the job runs, a lost host ends the
  // process instead.
  std::atomic<bool> hostGone{false};
  std::string blockName;
  char hostName[64] = {};
  char clientName[64] = {};
  // Stopping the watchdog at the end of the process.
  std::mutex watchLock;
  std::condition_variable watchWake;
  // Guarded by watchLock, so the watchdog cannot miss the change between testing it and going to
  // sleep.
  bool stopWatching = false;
  std::thread watchdog;
  BridgeCallHandler callHandler = nullptr;
};

LinkState& Link() {
  static LinkState link;
  return link;
}

// Neither helper checks for a null block, so callers must know that the link is mapped.
std::uint32_t BlockWord(std::uint32_t offset) { return LoadSharedWord(Link().block + offset); }
void SetBlockWord(std::uint32_t offset, std::uint32_t v) { StoreSharedWord(Link().block + offset, v); }

// Every named object of the link, so that a job that ends badly leaves none.
void UnlinkLinkNames() {
  LinkState& link = Link();
  if (!link.blockName.empty()) UnlinkSharedMem(link.blockName.c_str());
  UnlinkSharedMem(TempSharedMemName().c_str());
  if (link.hostName[0]) BridgeSemaphore::Unlink(link.hostName);
  if (link.clientName[0]) BridgeSemaphore::Unlink(link.clientName);
}

void WatchHostProcess() {
  LinkState& link = Link();
  std::unique_lock<std::mutex> lock(link.watchLock);
  while (link.watchedHost.load() != 0) {
    // The wait gives up the lock while it sleeps, which lets StopWatchdog set the flag. It yields
    // true for a stop and false when the period has run out and the host is due for a check.
    if (link.watchWake.wait_for(lock, kWatchPeriod, [&] { return link.stopWatching; })) return;
    if (CheckProcessRunning(link.watchedHost.load(), nullptr)) continue;
    if (link.jobState.load() == 0) {
      // The job cannot finish: what it was writing and its temporary files go with it.
      UFRemoveJobLeftovers();
      UnlinkLinkNames();
      std::fflush(stdout);
      // The job's thread may be in the middle of anything, so the process leaves with status 255
      // without running exit handlers or static destructors. _exit does not flush stdio either,
      // hence the flush before it.
      _exit(-1 & 0xFF);
    }
    // The flag must be set before the signal: the sender tests it on waking and would otherwise go
    // back to sleep.
    link.hostGone.store(true);
    link.clientSemaphore.Signal();
    return;
  }
}

void StopWatchdog() {
  LinkState& link = Link();
  if (!link.watchdog.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(link.watchLock);
    link.stopWatching = true;
  }
  // The lock is released by now, because the watchdog must take it again to leave its wait;
  // joining while holding it would deadlock.
  link.watchWake.notify_all();
  link.watchdog.join();
}

// One line: a user who starts the process by hand is told what to run.
constexpr const char* kStartedByHand = "Run application Radeda, not Rezaro_64 (Radeda starts it for each render)\n";

int Fail(const char* message, int code) {
  std::fputs(message, stdout);
  std::fflush(stdout);
  return code;
}

}  // namespace

void HostSemaphoreName(std::int32_t hostId, char* out, int capacity) {
  std::snprintf(out, static_cast<std::size_t>(capacity), "Host%d", hostId);
}

// Client 77 of host 4321 gets "Client77 (4321)", a name either side can build from the two ids.
void ClientSemaphoreName(std::int32_t clientId, std::int32_t hostId, char* out, int capacity) {
  std::snprintf(out, static_cast<std::size_t>(capacity), "Client%d (%d)", clientId, hostId);
}

unsigned char* GetBridgeCommandRecord() {
  return Link().block ? Link().block + kBBCommandRecord : nullptr;
}

std::int32_t GetBridgeArgument() {
  return Link().block ? static_cast<std::int32_t>(BlockWord(kBBArgument)) : 0;
}

BridgeCommandCode GetBridgeCommand() { return Link().block ? BlockWord(kBBCommand) : 0; }

std::unique_lock<std::recursive_mutex> LockHostRecord() {
  return std::unique_lock<std::recursive_mutex>(HostCallLock());
}

bool SendBridgeCommand(BridgeCommandCode code, std::int32_t argument) {
  const auto turn = LockHostRecord();
  LinkState& link = Link();
  if (!link.block || !link.clientSemaphore.IsOpen()) return false;
  // Read before the turn word changes; the wait below compares the turn with this id to recognise
  // the answer.
  const std::uint32_t hostId = BlockWord(kBBHostId);
  SetBlockWord(kBBCommand, code);
  SetBlockWord(kBBArgument, static_cast<std::uint32_t>(argument));
  SetBlockWord(kBBTurn, static_cast<std::uint32_t>(link.ownId));
  // Signalled last, so that the host wakes to find all three words in place.
  link.hostSemaphore.Signal();
  for (;;) {
    // A wake-up that is not the host's answer changes nothing.
    do {
      link.clientSemaphore.Wait();
    } while (BlockWord(kBBTurn) != hostId && !link.hostGone.load());
    // A vanished host also gives true, and the argument word may then still hold what was sent
    // rather than an answer.
    if (link.hostGone.load() || BlockWord(kBBCommand) != kCmdCallback) return true;
    // The host calls back before it answers: serve the call, then wait again.
    const std::int32_t result = link.callHandler ? link.callHandler(link.block + kBBCommandRecord) : 0;
    // The callback's result travels in the argument word, so the request's own argument is gone
    // from the block by the time the host answers it.
    SetBlockWord(kBBCommand, kCmdCallbackDone);
    SetBlockWord(kBBArgument, static_cast<std::uint32_t>(result));
    SetBlockWord(kBBTurn, static_cast<std::uint32_t>(link.ownId));
    link.hostSemaphore.Signal();
  }
}

void SetBridgeCallHandler(BridgeCallHandler handler) { Link().callHandler = handler; }

unsigned char* GetBridgeHostRecord() { return Link().block ? Link().block + kBBHostRecord : nullptr; }

// Fills in the head only and sends nothing: the caller copies its bytes to the returned address
// and then sends the command, under one hold of the lock.
unsigned char* BeginHostMove(std::uint32_t destination, std::uint32_t count) {
  unsigned char* record = GetBridgeCommandRecord();
  if (!record || count > kMoveCapacity) return nullptr;
  Atlas::StoreLE32(record + kMoveDestination, destination);
  Atlas::StoreLE32(record + kMoveCount, count);
  return record + kMoveBytes;
}

void HostProgressCallback() { SendBridgeCommand(kCmdTask, 0); }

std::int32_t HostTextCallback(const char* text) {
  const auto turn = LockHostRecord();
  unsigned char* record = GetBridgeCommandRecord();
  if (!record) return 0;
  // Longer text is cut so that the terminating zero still fits the record.
  std::size_t n = strnlen(text, kBridgeCommandRecordSize - 1);
  std::memcpy(record, text, n);
  record[n] = 0;
  SendBridgeCommand(kCmdText, 0);
  return GetBridgeArgument();
}

int ConnectToHost() {
  LinkState& link = Link();
  _mm_setcsr(_mm_getcsr() | kDenormalsFlags);

  // The block and its semaphores are named after the working folder (the
  // user's renderer folder); the host must be the Radeda installed beside
  // this program.
  std::string programFolder;
  if (!GetAppPath(&programFolder)) return Fail("Can't get app path\n", -1);
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return Fail("Can't get working folder\n", -1);
  std::string folder = cwd;
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  SetHomePathSharedMem(folder.c_str());
  // Compared as a whole string with the host's executable link, so it must be the full path.
  const std::string host = programFolder + "Radeda";

  link.blockName = folder + "Mem64";
  link.block = static_cast<unsigned char*>(MapSharedFile(link.blockName.c_str(), kBridgeBlockSize, nullptr));
  if (!link.block) {
    link.blockName.clear();  // not ours to remove
    // A running host means the mapping itself failed; with none running, the program was most
    // likely started by hand.
    if (FindRunningAppByName(host.c_str()) != 0) return Fail("error mapping file", -1);
    return Fail(kStartedByHand, -1);
  }
  const std::int32_t hostId = static_cast<std::int32_t>(BlockWord(kBBHostId));
  // A block left by a dead host carries an id that is free or belongs to another program, and both
  // are turned away here.
  if (!CheckProcessRunning(hostId, host.c_str())) {
    link.blockName.clear();
    return Fail(kStartedByHand, -1);
  }

  HostSemaphoreName(hostId, link.hostName, sizeof link.hostName);
  if (!link.hostSemaphore.Open(link.hostName)) return Fail("Cannot open host semaphore", link.hostSemaphore.LastError());

  link.ownId = GetCurrentProcessID();
  if (BlockWord(kBBCommand) != kCmdBegin) return Fail("Error setting shared block", -1);
  SetBlockWord(kBBClientId, static_cast<std::uint32_t>(link.ownId));
  // The record's four 64-bit slots: the path slots hold the record offsets of
  // their buffers and the callback slots the command each callback sends, in
  // place of addresses that mean nothing to the host.
  unsigned char* record = link.block + kBBHostRecord;
  Atlas::StoreLE64(record + kHRControlPathSlot, kHRControlFileBuffer);
  Atlas::StoreLE64(record + kHRHostPathSlot, kHRProgramPathBuffer);
  Atlas::StoreLE64(record + kHRProgressSlot, kCmdTask);
  Atlas::StoreLE64(record + kHRTextSlot, kCmdText);
  SetHostCallbacks(HostProgressCallback, HostTextCallback);

  ClientSemaphoreName(link.ownId, hostId, link.clientName, sizeof link.clientName);
  // Created before the host is signalled below, because the host opens it by name in answer to
  // that signal.
  if (!link.clientSemaphore.Create(link.clientName))
    return Fail("Cannot create client semaphore", link.clientSemaphore.LastError());

  // Set before the thread starts, since the watch loop ends at once on 0.
  link.watchedHost.store(hostId);
  try {
    link.watchdog = std::thread(WatchHostProcess);
  } catch (...) {
    return Fail("Cannot create timer", -1);
  }

  // The watchdog is already running, so a host that dies during this first exchange ends the
  // process instead of blocking it.
  link.hostSemaphore.Signal();
  link.clientSemaphore.Wait();
  // The host has opened our semaphore; its name is no longer needed.
  BridgeSemaphore::Unlink(link.clientName);
  return 0;
}

void DisconnectFromHost() {
  LinkState& link = Link();
  // The watchdog goes first because it uses the client semaphore that is destroyed below.
  StopWatchdog();
  SetHostCallbacks(nullptr, nullptr);
  UnmapSharedMem(link.block);
  link.block = nullptr;
  link.hostSemaphore.Destroy();
  link.clientSemaphore.Destroy();
}

int RendererProcessMain() {
  if (const int failed = ConnectToHost(); failed != 0) return failed;
  LinkState& link = Link();
  std::int32_t result = CameraMain(link.block + kBBHostRecord);
  Atlas::StoreLE32(link.block + kBBCommandRecord, static_cast<std::uint32_t>(result));
  // Set before the last request: if the host vanishes now, the watchdog releases the wait rather
  // than ending the process. The job's own result reaches the host through the record, while the
  // exit code stays 0.
  link.jobState.store(1);
  SendBridgeCommand(kCmdEnd, 0);
  DisconnectFromHost();
  return 0;
}
