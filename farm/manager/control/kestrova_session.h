#pragma once
// One run of the render manager, with or without its window: the block it
// shares with the local front end, the controller with the real render
// drivers, the slaves restored from "KestrovaPrefs", and the preferences
// saved when it ends.
#include <memory>
#include <string>

#include "base/files/fs_locator.h"
#include "farm/manager/control/rm_kestrova_control.h"
#include "farm/slave_block/camera_block.h"

class Kestrova_Session {
 public:
  // Opens the block (a failure leaves the local slave in Error), makes the
  // controller (which scans the job folders) and restores the saved slaves;
  // a message about the preferences goes to the target.
  Kestrova_Session(Fwg_DisplayState& display, Fwg_DisplayTarget& target, const Atlas::FS_Locator& programFolder);
  // The same with drivers and media of the caller's (no block).
  explicit Kestrova_Session(Rm_ControlSetup setup);
  // Saves the preferences, clears the block's slave-attached mark and stops
  // the controller.
  ~Kestrova_Session();
  Kestrova_Session(const Kestrova_Session&) = delete;
  Kestrova_Session& operator=(const Kestrova_Session&) = delete;

  Rm_KestrovaControl& Control() { return *control_; }
  // Writes "KestrovaPrefs"; false when that failed (the old file stays).
  bool SavePrefs();

 private:
  void Restore(Fwg_DisplayTarget& target);

  Rs_CameraBlock block_;
  bool blockOpen_ = false;
  std::unique_ptr<Rm_KestrovaControl> control_;
};
