// Kestrova: the render manager.  It lists the render jobs of the job
// folder, hands their frames to the local renderer and to render slaves and
// turns finished jobs into their outputs.  Run without a window
// ("--headless"), it renders at once, writes each log line to standard
// output and its messages to standard error; "--add-slave ADDRESS"
// (repeatable) adds a slave; SIGINT and SIGTERM quit.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/files/process_info.h"
#include "base/thds_thread.h"
#include "farm/manager/control/fwg_prefs.h"
#include "farm/manager/control/kestrova_module.h"
#include "farm/manager/control/rm_kestrova_control.h"
#include "farm/manager/rm_render_local.h"
#include "farm/manager/rm_render_master.h"
#include "farm/slave_block/camera_block.h"

namespace {

volatile sig_atomic_t gQuit = 0;

void OnSignal(int) { gQuit = 1; }

class HeadlessDisplay : public Fwg_DisplayTarget {
 public:
  void Update(Fwg_DisplayState& state) override {
    for (const std::string& line : state.PendingLog()) std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    state.ClearChanges();
  }
  void ShowMessage(const std::string& text) override {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
  }
};

void SavePrefs(const Rm_KestrovaControl& control) {
  try {
    WriteManagerPrefs(Fwg_PrefsFile(), PrefsOf(control));
  } catch (...) {
    // The old preferences stay.
  }
}

bool Listed(const Rm_KestrovaControl& control, const std::string& address) {
  const std::string withPort = address.find(':') == std::string::npos ? address + ":1616" : address;
  for (std::int32_t i = 1; i < control.SlaveCount(); ++i)
    if (control.Slave(i).Address() == withPort) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> added;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--add-slave") == 0) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "--add-slave needs an address\n");
        return 2;
      }
      added.push_back(argv[++i]);
    } else if (std::strcmp(argv[i], "--headless") != 0) {
      std::fprintf(stderr, "Unknown option %s\n", argv[i]);
      return 2;
    }
  }
  // The window comes with the framework's controls; until then every run is
  // the headless one.
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);

  std::string folder;
  if (!GetAppPath(&folder)) {
    std::fprintf(stderr, "The program's folder could not be found.\n");
    return 1;
  }
  Kestrova_Startup();
  HeadlessDisplay target;
  {
    Fwg_DisplayState display;
    Rs_CameraBlock block;
    std::string localFailure;
    try {
      Rs_CameraBlock_Open(block);
      Rs_CameraBlock_AttachSlave(block);
    } catch (const std::exception& e) {
      localFailure = std::string("the block it shares with Radeda couldn't be opened (") + e.what() + ")";
    }
    const Atlas::FS_Locator programFolder(folder.c_str());
    const Atlas::FS_Locator prefsFile = Fwg_PrefsFile();
    Rm_ControlSetup setup;
    setup.display = &display;
    setup.target = &target;
    setup.localFailure = localFailure;
    setup.makeLocal = [&](Comm_EventQueue& queue) {
      return std::make_unique<Rm_RenderLocal>(queue, block, programFolder);
    };
    setup.makeRemote = [](Comm_EventQueue& queue, const std::string& host, std::uint16_t port) {
      return std::make_unique<Rm_RenderMaster>(queue, host, port);
    };
    setup.media = Rm_EngineMedia();
    setup.applySavedOrder = [&](std::vector<std::string>& names, std::vector<bool>& marks) {
      return ApplySavedJobOrder(prefsFile, names, marks);
    };
    {
      Rm_KestrovaControl control(std::move(setup));
      const std::string message = RestoreSlaves(prefsFile, control);
      if (!message.empty()) target.ShowMessage(message);
      for (const std::string& address : added) {
        if (Listed(control, address)) continue;
        if (!control.AddSlave(address)) target.ShowMessage("Couldn't use that slave machine\n");
        else SavePrefs(control);
      }
      control.StopGoButton();
      while (!gQuit) {
        Atlas::Thds_Sleep(10);
        control.Idle(Atlas::Thds_ClockMs());
      }
      SavePrefs(control);
    }
    if (localFailure.empty()) Rs_CameraBlock_SetSlaveAttached(block, false);
  }
  Kestrova_Shutdown();
  return 0;
}
