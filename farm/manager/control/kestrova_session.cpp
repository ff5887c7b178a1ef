/*
 * Assembles a manager run: it opens the shared block, builds the controller with its driver
 * factories, restores the slaves and saves the preferences at the end. The second constructor
 * takes a finished setup and skips the block.
 */
#include "farm/manager/control/kestrova_session.h"

#include "farm/manager/control/fwg_prefs.h"
#include "farm/manager/rm_render_local.h"
#include "farm/manager/rm_render_master.h"

Kestrova_Session::Kestrova_Session(Fwg_DisplayState& display, Fwg_DisplayTarget& target,
                                   const Atlas::FS_Locator& programFolder) {
  std::string localFailure;
  try {
    Rs_CameraBlock_Open(block_);
    Rs_CameraBlock_AttachSlave(block_);
    // Set only after both calls succeeded, so the destructor clears the attached mark only if this
    // session set it.
    blockOpen_ = true;
  } catch (const std::exception& e) {
    // A text here makes the controller create the local slave in Error instead of calling
    // makeLocal.
    localFailure = std::string("the block it shares with Radeda couldn't be opened (") + e.what() + ")";
  }
  const Atlas::FS_Locator prefsFile = Fwg_PrefsFile();
  Rm_ControlSetup setup;
  setup.display = &display;
  setup.target = &target;
  setup.localFailure = localFailure;
  // The driver refers to block_ through this session; block_ is declared before control_ and so is
  // destroyed after it.
  setup.makeLocal = [this, programFolder](Comm_EventQueue& queue) {
    return std::make_unique<Rm_RenderLocal>(queue, block_, programFolder);
  };
  setup.makeRemote = [](Comm_EventQueue& queue, const std::string& host, std::uint16_t port) {
    return std::make_unique<Rm_RenderMaster>(queue, host, port);
  };
  setup.media = Rm_EngineMedia();
  setup.applySavedOrder = [prefsFile](std::vector<std::string>& names, std::vector<bool>& marks) {
    return ApplySavedJobOrder(prefsFile, names, marks);
  };
  control_ = std::make_unique<Rm_KestrovaControl>(std::move(setup));
  Restore(target);
}

Kestrova_Session::Kestrova_Session(Rm_ControlSetup setup) {
  // Taken before the setup is moved from, because Restore still needs the target.
  Fwg_DisplayTarget& target = *setup.target;
  control_ = std::make_unique<Rm_KestrovaControl>(std::move(setup));
  Restore(target);
}

Kestrova_Session::~Kestrova_Session() {
  // Must come before the controller is reset, since the preferences are read from its tables.
  SavePrefs();
  if (blockOpen_) Rs_CameraBlock_SetSlaveAttached(block_, false);
  control_.reset();
}

void Kestrova_Session::Restore(Fwg_DisplayTarget& target) {
  const std::string message = RestoreSlaves(Fwg_PrefsFile(), *control_);
  if (!message.empty()) target.ShowMessage(message);
}

bool Kestrova_Session::SavePrefs() {
  try {
    WriteManagerPrefs(Fwg_PrefsFile(), PrefsOf(*control_));
    return true;
  } catch (...) {
    return false;
  }
}
