// A stand-in for the renderer process, placed as "Rezaro_64": it attaches
// to its host through the process's own client half and sends the requests
// that "client-script.txt" in its working folder lists, one a line, logging
// each answer to "client-log.txt" there:
//
//   HOLD                 before attaching: stop (SIGSTOP) as a stale process would
//   PING | EROR          the request alone
//   CODE XXXX            any four-character code
//   RETR text | RETRFULL a text request, the second filling the payload with no zero
//   MOVE dest count      'MOVE' of count bytes 0x5A to the preview offset dest
//   CAPI number          a host-API call of that number with no arguments
//   WAKE                 releases the host semaphore without a request
//   DIAG                 logs the block's two diagnostic texts
//   TASK                 a progress request
//   ENDR result          the end of the job; the program then leaves
//   KEEP ms              first line only: writes 'KEEP' as the command the
//                        moment it attaches, as a request written the instant
//                        the host lets it in would stand however late the host
//                        runs, and logs whether it still stands ms later
//
// A host-to-client call is answered with the command record's first word;
// when its second word is 'TASK' a progress request goes first, when it is
// 'HANG' the call is never answered.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "base/byte_order.h"
#include "base/fourcc.h"
#include "renderer/bridge/BridgeBlock.h"
#include "renderer/bridge/BridgeSemaphore.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/bridge/SharedMemory.h"
#include "renderer/bridge/SharedWords.h"
#include "renderer/process/HostLink.h"

namespace {

FILE* gLog = nullptr;
unsigned char* gBlock = nullptr;

void Log(const std::string& line) {
  std::fprintf(gLog, "%s\n", line.c_str());
  std::fflush(gLog);
}

void LogAnswer(const std::string& what) {
  Log(what + " " + Atlas::FourCCText(GetBridgeCommand()) + " " + std::to_string(GetBridgeArgument()));
}

Atlas::FourCC Code(const std::string& text) {
  const std::string padded = (text + "    ").substr(0, 4);
  return Atlas::LoadBE32(padded.data());
}

std::int32_t ServeCall(unsigned char* record) {
  const std::uint32_t how = Atlas::LoadLE32(record + 4);
  const std::int32_t answer = static_cast<std::int32_t>(Atlas::LoadLE32(record));
  if (how == Atlas::MakeFourCC("HANG"))
    for (;;) pause();
  if (how == kCmdTask) SendBridgeCommand(kCmdTask, 0);
  Log("CALL " + std::to_string(answer));
  return answer;
}

}  // namespace

int main() {
  std::ifstream script("client-script.txt");
  std::string first;
  std::getline(script, first);
  if (first == "HOLD") raise(SIGSTOP);
  gLog = std::fopen("client-log.txt", "a");
  if (!gLog) return 2;

  // The host semaphore's name goes once the link stands: open it first.
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return 2;
  const std::string blockName = std::string(cwd) + "/Mem64";
  gBlock = static_cast<unsigned char*>(MapSharedFile(blockName.c_str(), kBridgeBlockSize, nullptr));
  BridgeSemaphore host;
  if (gBlock) {
    char name[64];
    HostSemaphoreName(static_cast<std::int32_t>(LoadSharedWord(gBlock + kBBHostId)), name, sizeof name);
    host.Open(name);
  }
  SetBridgeCallHandler(ServeCall);
  // 'KEEP' lands once the process has checked the block (its callback slots
  // are its last words there) and before the host can let it in.
  std::atomic<bool> connecting{true}, watching{false}, written{false};
  std::thread early;
  const bool keep = gBlock && first.rfind("KEEP", 0) == 0;
  if (keep) {
    early = std::thread([&connecting, &watching, &written] {
      const unsigned char* textSlot = gBlock + kBBHostRecord + kHRTextSlot;
      watching.store(true);
      while (connecting.load() && __atomic_load_n(reinterpret_cast<const std::uint64_t*>(textSlot),
                                                   __ATOMIC_ACQUIRE) != kCmdText) {
      }
      if (connecting.load()) {
        StoreSharedWord(gBlock + kBBCommand, Code("KEEP"));
        written.store(true);
      }
    });
    while (!watching.load()) std::this_thread::yield();
  }
  const int failed = ConnectToHost();
  connecting.store(false);
  if (early.joinable()) early.join();
  // A watcher that was not run in time writes nothing: then it is written
  // now, once the host has let the process in.
  if (keep && !written.load()) StoreSharedWord(gBlock + kBBCommand, Code("KEEP"));
  if (failed != 0) {
    Log("connect " + std::to_string(failed));
    return 1;
  }
  Log("connected");
  unsigned char* record = GetBridgeCommandRecord();
  for (std::string line = first; ; ) {
    std::istringstream in(line);
    std::string what;
    in >> what;
    if (what == "PING" || what == "EROR" || what == "TASK") {
      SendBridgeCommand(Code(what), 0);
      LogAnswer(what);
      if (what == "EROR") break;
    } else if (what == "CODE") {
      std::string code;
      in >> code;
      SendBridgeCommand(Code(code), 0);
      LogAnswer(what);
    } else if (what == "RETR" || what == "RETRFULL") {
      if (what == "RETR") {
        std::string text;
        std::getline(in, text);
        std::snprintf(reinterpret_cast<char*>(record), kBridgeCommandRecordSize, "%s", text.c_str());
      } else {
        std::memset(record, 'r', kBridgeCommandRecordSize);
      }
      SendBridgeCommand(kCmdText, 7);
      LogAnswer(what);
    } else if (what == "MOVE") {
      std::uint32_t destination = 0, count = 0;
      in >> destination >> count;
      Atlas::StoreLE32(record + kMoveDestination, destination);
      Atlas::StoreLE32(record + kMoveCount, count);
      std::memset(record + kMoveBytes, 0x5A, kMoveCapacity);
      SendBridgeCommand(kCmdMove, 0);
      LogAnswer(what);
    } else if (what == "CAPI") {
      std::uint32_t number = 0;
      in >> number;
      std::memset(record, 0, 256);
      Atlas::StoreLE32(record, number);
      Atlas::StoreLE32(record + 16, 24);  // the end of the argument list
      SendBridgeCommand(kCmdHostApi, 0);
      LogAnswer(what);
    } else if (what == "WAKE") {
      host.Signal();
    } else if (what == "DIAG") {
      Log("diag1 [" + std::string(reinterpret_cast<const char*>(gBlock + kBBDiagText1)) + "]");
      Log("diag2 [" + std::string(reinterpret_cast<const char*>(gBlock + kBBDiagText2)) + "]");
    } else if (what == "KEEP") {
      // Once it lets the process in, the host must write nothing more there.
      int ms = 0;
      in >> ms;
      usleep(static_cast<useconds_t>(ms) * 1000);
      const Atlas::FourCC now = LoadSharedWord(gBlock + kBBCommand);
      Log(now == Code("KEEP") ? "KEEP kept" : "KEEP lost " + Atlas::FourCCText(now));
    } else if (what == "ENDR") {
      std::int32_t result = 1;
      in >> result;
      Atlas::StoreLE32(record, static_cast<std::uint32_t>(result));
      SendBridgeCommand(kCmdEnd, 0);
      LogAnswer(what);
      break;
    }
    if (!std::getline(script, line)) break;
  }
  DisconnectFromHost();
  host.Destroy();
  Log("done");
  return 0;
}
