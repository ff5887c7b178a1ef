// A stand-in for the front end's side of the link, for the renderer's tests.
// Run as "Radeda" from the renderer folder, it creates the shared block and
// its semaphore, starts Rezaro_64 from the same folder, serves it until
// 'ENDR' and logs every command and the job record's outcome.  Built twice:
// with the doubles of the host API, and with the program's own host API
// (TEST_HOST_REAL_API, its resources as "Radeda.rsrc" beside it).
//
//   Radeda --log FILE [--control PATH] [--abort-on-task N] [--kill-on CODE]
//          [--error-on SUBCODE] [--cancel-on SUBCODE] [--preview] [--progress]
//          [--kill-in-frame N --kill-after-rows R] [--threads N] [--quicktime]
//
// --progress asks for progress all the time, as a front end showing the job
// does; --kill-in-frame kills the host at the R-th progress request made
// while a band of frame N is being written.  --quicktime serves the 'QTIM'
// requests with the renderer library, as the front end does.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/files/process_info.h"
#include "base/fourcc.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/StatusReport.h"
#include "renderer/Source/host_api/CommandCameraHost.h"
#include "renderer/bridge/BridgeBlock.h"
#include "renderer/bridge/BridgeHost.h"
#include "renderer/bridge/BridgeSemaphore.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/bridge/SharedMemory.h"
#include "renderer/bridge/SharedWords.h"
#include "renderer/process/HostLink.h"
#if defined(TEST_HOST_REAL_API)
#include <memory>

#include "animator/plugin_host/api/plugin_home.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"
#include "base/files/resource_file.h"
#include "framework/application.h"
#include "framework/headless/headless_window_system.h"
#include "framework/window_system.h"
#else
#include "renderer/tests/bridge/host_api_doubles.h"
#endif

extern char** environ;

namespace {

constexpr std::int32_t kPreviewWidth = 240, kPreviewHeight = 180;
constexpr std::int32_t kPreviewHandle = 1;

struct Options {
  std::string log;
  std::string control;
  int abortOnTask = 0;
  Atlas::FourCC killOn = 0;
  Atlas::FourCC errorOn = 0;
  Atlas::FourCC cancelOn = 0;  // answered 0 without an error: a cancel
  bool preview = false;
  bool progress = false;
  int killInFrame = 0;
  int killAfterRows = 0;
  int threads = 1;  // render threads the host record offers
  bool quickTime = false;
  int resource = 0;  // bytes of the host's 'TEST' 1, byte i being i * 7
  std::string filePath, fileExtension;  // of every file reference
  bool plugFaults = false;  // hostile callbacks towards the renderer in a bridged 'GENM'
};

FILE* gLog = stdout;

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(gLog, format, args);
  va_end(args);
  std::fputc('\n', gLog);
  std::fflush(gLog);
}

Atlas::FourCC Code(const char* text) {
  char c[5] = "    ";
  std::memcpy(c, text, strnlen(text, 4));
  return Atlas::MakeFourCC(c);
}

bool ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (a == "--preview" || a == "--progress") {
      (a == "--preview" ? o->preview : o->progress) = true;
      continue;
    }
    if (a == "--quicktime") {
      o->quickTime = true;
      continue;
    }
    if (a == "--plug-faults") {
      o->plugFaults = true;
      continue;
    }
    if (!v) return false;
    ++i;
    if (a == "--log") o->log = v;
    else if (a == "--control") o->control = v;
    else if (a == "--abort-on-task") o->abortOnTask = std::atoi(v);
    else if (a == "--kill-on") o->killOn = Code(v);
    else if (a == "--error-on") o->errorOn = Code(v);
    else if (a == "--cancel-on") o->cancelOn = Code(v);
    else if (a == "--kill-in-frame") o->killInFrame = std::atoi(v);
    else if (a == "--kill-after-rows") o->killAfterRows = std::atoi(v);
    else if (a == "--threads") o->threads = std::atoi(v);
    else if (a == "--resource") o->resource = std::atoi(v);
    else if (a == "--file-path") o->filePath = v;
    else if (a == "--file-extension") o->fileExtension = v;
    else return false;
  }
  return true;
}

class Host {
 public:
  Host(const Options& options, std::string folder) : options_(options), folder_(std::move(folder)) {}

  int Run();

 private:
  unsigned char* Word(std::uint32_t offset) { return block_ + offset; }
  std::uint32_t Get(std::uint32_t offset) { return LoadSharedWord(block_ + offset); }
  void Set(std::uint32_t offset, std::uint32_t v) { StoreSharedWord(block_ + offset, v); }
  unsigned char* Record() { return block_ + kBBHostRecord; }
  unsigned char* Command() { return block_ + kBBCommandRecord; }
  std::int32_t HostApiCall();

  bool CreateBlock();
  void FillRecord();
  bool StartClient();
  bool ClientAlive();
  void PlugFaults(unsigned char* record);
  BridgeHostSide Side() { return {block_, &host_, &client_}; }
  // Waits for the client's signal, watching that it still runs.
  bool WaitForClient();
  // Runs one command; false when serving ends.
  bool Serve(Atlas::FourCC command, std::int32_t* result);
  std::int32_t QuickTime();
  // 'PLUG': the host's plug-in runs, a 32-bit one in the bridge beside this program.
  std::int32_t Plugin();
  // The library's own host record, made once, as the front end's.
  bool StartLibrary();
  void Move();
  // Whether the renderer is writing the frame numbered `frame` (its status).
  bool WritingFrame(int frame);
  void LogRecord();
  void RemoveNames();

  const Options& options_;
  std::string folder_;
  std::string blockName_;
  unsigned char* block_ = nullptr;
  BridgeSemaphore host_, client_;
  char hostName_[64] = {}, clientName_[64] = {};
  std::int32_t ownId_ = 0;
  pid_t clientId_ = 0;
  int clientStatus_ = -1;
  int tasks_ = 0;
  int writingTasks_ = 0;
  std::vector<unsigned char> preview_;
};

bool Host::CreateBlock() {
  blockName_ = folder_ + "Mem64";
  if (!InitSharedMemFile(blockName_.c_str(), kBridgeBlockSize)) return false;
  block_ = static_cast<unsigned char*>(MapSharedFile(blockName_.c_str(), kBridgeBlockSize, nullptr));
  return block_ != nullptr;
}

void Host::FillRecord() {
  unsigned char* r = Record();
  std::memset(r, 0, kHostRecordSize);
  Atlas::StoreLE32(r + kHRVersion, kHostRecordVersion);
  const std::int32_t area[4] = {0, 0, kPreviewWidth, kPreviewHeight};
  for (int i = 0; i < 4; ++i) Atlas::StoreLE32(r + kHRPreviewRect + 4 * i, static_cast<std::uint32_t>(area[i]));
  if (options_.preview) {
    preview_.assign(static_cast<std::size_t>(kPreviewWidth) * kPreviewHeight * 4, 0);
    Atlas::StoreLE32(r + kHRPreviewBase, kPreviewHandle);
  }
  Atlas::StoreLE32(r + kHRPreviewRowBytes, kPreviewWidth * 4);
  Atlas::StoreLE32(r + kHRProgressTick, options_.progress ? 1 : 0);
  Atlas::StoreLE32(r + kHRThreadCount, static_cast<std::uint32_t>(options_.threads));
  std::snprintf(reinterpret_cast<char*>(r + kHRControlFileBuffer), kHRPathCapacity, "%s", options_.control.c_str());
  std::snprintf(reinterpret_cast<char*>(r + kHRProgramPathBuffer), kHRPathCapacity, "%sRadeda", folder_.c_str());
}

bool Host::StartClient() {
  const std::string program = folder_ + "Rezaro_64";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  int error = posix_spawn(&clientId_, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return false;
  Set(kBBClientId, static_cast<std::uint32_t>(clientId_));
  Log("client-pid %d", clientId_);
  return true;
}

bool Host::ClientAlive() {
  if (clientStatus_ != -1) return false;
  int status = 0;
  if (waitpid(clientId_, &status, WNOHANG) == clientId_) {
    clientStatus_ = status;
    return false;
  }
  return true;
}

bool Host::WaitForClient() {
  return HostAwaitSignal(Side(), [this] { return ClientAlive(); });
}

std::int32_t Host::QuickTime() {
  unsigned char* record = Command();
  const Atlas::FourCC sub = Atlas::LoadLE32(record);
  Log("QTIM %s", Atlas::FourCCText(sub).c_str());
  auto error = [&](std::int32_t code, const char* text) {
    Atlas::StoreLE32(record + kBRErrorCode, static_cast<std::uint32_t>(code));
    std::size_t n = std::strlen(text);
    record[kBRErrorText] = static_cast<unsigned char>(n);
    std::memcpy(record + kBRErrorText + 1, text, n);
  };
  if (options_.errorOn == sub) {
    error(-4711, "Host error on request");
    return 0;
  }
  if (options_.cancelOn == sub) return 0;
  if (sub == kQTFinish) return 0;
  if (options_.quickTime) {
    if (!StartLibrary()) {
      error(-1, "The renderer library did not start");
      return 0;
    }
    return CommandCameraHost(kCmdQuickTime, record);
  }
  error(-1, "QuickTime services are not supported by this host");
  return static_cast<std::int32_t>(kCmdUnknown);
}

Host* gHost = nullptr;

bool Host::StartLibrary() {
  static std::vector<unsigned char> library;
  if (!library.empty()) return true;
  library.assign(kHostRecordSize, 0);
  Atlas::StoreLE32(&library[kHRVersion], kHostRecordVersion);
  std::snprintf(reinterpret_cast<char*>(&library[kHRProgramPathBuffer]), kHRPathCapacity, "%sRadeda",
                folder_.c_str());
  gHost = this;
  // The bridge's requests go back to the renderer process as 'PCMD'.
  return InitCameraHost(library.data(), [](std::uint32_t, unsigned char*) {
    return HostCallClient(gHost->Side(), nullptr, [] { return gHost->ClientAlive(); });
  });
}

// Callbacks a hostile host sends the renderer during a bridged 'GENM': the
// running call's instance data read around its ends and beyond 4096 bytes,
// a record size beyond the room, and a 'GATR' of a made-up group with garbage
// where a reply would point.  Each answer is logged with whether anything
// came back into the record.
void Host::PlugFaults(unsigned char* record) {
  const std::uint64_t data = Atlas::LoadLE64(record + kPlugInstance);
  const std::uint32_t size = Atlas::LoadLE32(record + kPlugRecord + 4);
  const auto call = [&](std::uint32_t code, std::uint32_t length) {
    Atlas::StoreLE32(record + kPlugRequestCode, code);
    Atlas::StoreLE32(record + kPlugRequestLength, length);
    return HostCallClient(Side(), nullptr, [this] { return ClientAlive(); });
  };
  const auto untouched = [&](std::uint32_t from, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i)
      if (record[from + i] != 0xAB) return 0;
    return 1;
  };
  const struct {
    const char* what;
    std::uint64_t address;
    std::uint32_t count;
  } reads[] = {{"inside", data, 16}, {"before", data - 8, 8}, {"across-end", data + size - 100, 200},
               {"beyond-4096", data, 5000}};
  for (const auto& r : reads) {
    std::memset(record + kPlugMemoryBytes, 0xAB, 64);
    Atlas::StoreLE64(record + kPlugRequestRecord, r.address);
    const std::int32_t answer = call(Atlas::MakeFourCC("PMMM"), r.count);
    Log("FAULT PMMM %s %d untouched %d", r.what, answer, untouched(kPlugMemoryBytes, 64));
  }
  std::memset(record + kPlugRequestRecord, 0xAB, 24 + 264);
  Atlas::StoreLE64(record + kPlugRequestRecord + 8, 0x1234);
  const std::int32_t refused = call(Atlas::MakeFourCC("GATR"), 24);
  Log("FAULT GATR made-up %d untouched %d", refused, untouched(kPlugRequestRecord + 24, 264));
  Log("FAULT GATR size 50000 %d", call(Atlas::MakeFourCC("GATR"), 50000));
}

std::int32_t Host::Plugin() {
  unsigned char* record = Command();
  const Atlas::FourCC sub = Atlas::LoadLE32(record);
  if (!StartLibrary()) return 2;
  if (options_.plugFaults && sub == Atlas::MakeFourCC("GENM")) {
    // The call's own record goes back as it came: the faults use only the request area.
    std::vector<unsigned char> kept(record, record + kBridgeCommandRecordSize);
    PlugFaults(record);
    std::memcpy(record + kPlugRequestCode, kept.data() + kPlugRequestCode, kBridgeCommandRecordSize - kPlugRequestCode);
  }
  const std::int32_t result = CommandCameraHost(kCmdPlugin, record);
  Log("PLUG %s %d status %d error %d", Atlas::FourCCText(sub).c_str(), result,
      static_cast<std::int32_t>(Atlas::LoadLE32(record + kBRBody)),
      static_cast<std::int32_t>(Atlas::LoadLE32(record + kBRErrorCode)));
  return result;
}

// The destination is an offset into the preview image; both it and the
// count come from the other process and are bounded before anything is copied.
void Host::Move() {
  unsigned char* record = Command();
  const std::uint64_t destination = Atlas::LoadLE32(record + kMoveDestination);
  const std::uint64_t count = Atlas::LoadLE32(record + kMoveCount);
  if (preview_.empty() || !MoveFitsPreview(Record(), destination, count)) {
    Log("MOVE refused %llu %llu", static_cast<unsigned long long>(destination), static_cast<unsigned long long>(count));
    return;
  }
  std::memcpy(preview_.data() + destination, record + kMoveBytes, count);
  Log("MOVE %llu %llu", static_cast<unsigned long long>(destination), static_cast<unsigned long long>(count));
}

bool Host::WritingFrame(int frame) {
  const unsigned char* title = Record() + kSRTitle1;
  const std::string text(reinterpret_cast<const char*>(title + 1), title[0]);
  // A writer's status runs from 0 to 1 over its band; a finished one stays at 1.
  const float done = std::bit_cast<float>(Atlas::LoadLE32(Record() + kSRLevel1));
  return static_cast<int>(Atlas::LoadLE32(Record() + kSRCurrentFrame)) == frame && text == "Writing Image" &&
         done < 1.0f;
}

// A forwarded host-API call, answered by the doubles this program exports;
// the line names the number and what the doubles received.
std::int32_t Host::HostApiCall() {
  unsigned char* record = Command();
  const std::uint32_t number = Atlas::LoadLE32(record);
  std::int32_t answer = 0;
  try {
    answer = HostAPI(record);
  } catch (const HostApiUnknownCommand&) {
    Log("CAPI %u unknown", number);
    return 0;
  }
#if defined(TEST_HOST_REAL_API)
  Log("CAPI %u", number);
#else
  Log("CAPI %u handle %08x text %s", number, Calls().handle, Calls().text.c_str());
#endif
  return answer;
}

bool Host::Serve(Atlas::FourCC command, std::int32_t* result) {
  Log("CMD %s", Atlas::FourCCText(command).c_str());
  if (options_.killOn == command) raise(SIGKILL);
  *result = 0;
  switch (command) {
    case kCmdQuickTime: *result = QuickTime(); break;
    case kCmdHostApi: *result = HostApiCall(); break;
    case kCmdPlugin: *result = Plugin(); break;
    case kCmdMove: Move(); break;
    case kCmdText: Log("RETR %.*s", 1024, reinterpret_cast<const char*>(Command())); break;
    case kCmdTask:
      if (++tasks_ == options_.abortOnTask) Atlas::StoreLE32(Record() + kHRAbortRequest, 1);
      if (options_.killInFrame > 0 && WritingFrame(options_.killInFrame) &&
          ++writingTasks_ == options_.killAfterRows) {
        Log("killed writing frame %d", options_.killInFrame);
        raise(SIGKILL);
      }
      Atlas::StoreLE32(Record() + kHRProgressTick, options_.progress ? 1 : 0);
      break;
    case kCmdEnd: {
      const std::int32_t cameraResult = static_cast<std::int32_t>(Atlas::LoadLE32(Command()));
      Log("ENDR %d", cameraResult);
      *result = cameraResult == 0 ? 143 : 0;
      return false;
    }
    case kCmdError: *result = 255; return false;
    default: break;
  }
  return true;
}

void Host::LogRecord() {
  const unsigned char* r = Record();
  const unsigned char* text = r + kHRErrorText;
  Log("error %d %s %d", static_cast<std::int32_t>(Atlas::LoadLE32(r + kHRErrorNumber)),
      Atlas::FourCCText(Atlas::LoadLE32(r + kHRErrorModule)).c_str(), static_cast<std::int32_t>(Atlas::LoadLE32(r + kHRErrorKind)));
  Log("error-text %.*s", text[0], reinterpret_cast<const char*>(text + 1));
  Log("abort-request %d", static_cast<std::int32_t>(Atlas::LoadLE32(r + kHRAbortRequest)));
  Log("block-client-id %d", static_cast<std::int32_t>(Atlas::LoadLE32(block_ + kBBClientId)));
}

void Host::RemoveNames() {
  if (!blockName_.empty()) UnlinkSharedMem(blockName_.c_str());
  if (hostName_[0]) BridgeSemaphore::Unlink(hostName_);
  if (clientName_[0]) BridgeSemaphore::Unlink(clientName_);
}

int Host::Run() {
  ownId_ = GetCurrentProcessID();
  if (!CreateBlock()) {
    Log("cannot create the shared block");
    return 1;
  }
  FillRecord();
  Set(kBBClientId, 0);
  Set(kBBHostId, static_cast<std::uint32_t>(ownId_));
  Set(kBBCommand, kCmdBegin);
  Set(kBBTurn, static_cast<std::uint32_t>(ownId_));
  Set(kBBArgument, 0);
  HostSemaphoreName(ownId_, hostName_, sizeof hostName_);
  int code = 0;
  if (!host_.Create(hostName_)) {
    Log("Error creating semaphore (%d)", host_.LastError());
    code = 1;
  } else if (!StartClient()) {
    Log("Cannot run Rezaro_64");
    code = 1;
  } else if (!WaitForClient()) {
    Log("Rezaro_64 is crashed");
    code = 1;
  } else {
    ClientSemaphoreName(clientId_, ownId_, clientName_, sizeof clientName_);
    if (!client_.Open(clientName_)) {
      Log("Error opening semaphore (%d)", client_.LastError());
      code = 1;
    } else {
      // Both sides hold what they need: the names can go.
      UnlinkSharedMem(blockName_.c_str());
      BridgeSemaphore::Unlink(hostName_);
      client_.Signal();
      for (bool serving = true; serving;) {
        if (!HostAwaitRequest(Side(), [this] { return ClientAlive(); })) {
          Log("Rezaro_64 is crashed");
          code = 1;
          break;
        }
        Set(kBBArgument, 0);
        std::int32_t result = 0;
        serving = Serve(Get(kBBCommand), &result);
        HostAnswer(Side(), result);
      }
    }
  }
  LogRecord();
  host_.Destroy();
  client_.Destroy();
  RemoveNames();
  if (clientId_ > 0 && clientStatus_ == -1) waitpid(clientId_, &clientStatus_, 0);
  if (clientStatus_ != -1) {
    if (WIFEXITED(clientStatus_)) Log("client-exit %d", WEXITSTATUS(clientStatus_));
    else Log("client-signal %d", WTERMSIG(clientStatus_));
  }
  UnmapSharedMem(block_);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, &options)) {
    std::fprintf(stderr, "usage: Radeda --log FILE [--control PATH] [--abort-on-task N] [--kill-on CODE] "
                         "[--error-on SUBCODE] [--cancel-on SUBCODE] [--preview] [--progress] [--kill-in-frame N --kill-after-rows R]\n");
    return 2;
  }
#if defined(TEST_HOST_REAL_API)
  // The program's own host API behind the calls, as the front end has it:
  // its resources, a headless window system, the file registries, and a
  // plug-ins' home (the program's folder) that each plug-in's path replaces.
  std::string program;
  if (!GetAppPath(&program) || OpenResourceFileByName(program + "Radeda.rsrc") == 0) return 2;
  FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>());
  new FWApp;
  Atlas::FS_CreateFileTypeRegistry();
  Atlas::FS_CreateFolderRegistry();
  Atlas::FS_RegisterStandardFolders();
  PluginHostSetHomeDirectory(Atlas::FS_Locator(program.c_str()));
#else
  Calls().filePath = options.filePath;
  Calls().fileExtension = options.fileExtension;
  if (options.resource > 0) {
    Calls().resourceType = Atlas::MakeFourCC("TEST");
    for (int i = 0; i < options.resource; ++i) Calls().resource.push_back(static_cast<unsigned char>(i * 7));
  }
#endif

  if (!options.log.empty()) {
    gLog = std::fopen(options.log.c_str(), "w");
    if (!gLog) return 2;
  }
  std::string folder;
  if (!GetAppPath(&folder)) return 2;
  return Host(options, folder).Run();
}
