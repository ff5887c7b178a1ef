#pragma once
// The settings dialog: it edits a working copy of the instance's record,
// detects the layout when it opens, applies it on Update and, while it is
// open, has the host's views show the proxies of body and wheels.
#include <cstdint>

#include "plugins/kit/ui/bindings.h"
#include "plugins/kit/ui/window.h"
#include "plugins/vehicle/source/vehicle_tag.h"

inline constexpr std::int16_t kVehicleDialogLayout = 21000;
inline constexpr std::int16_t kVehicleMessageLayout = 9000;
inline constexpr std::int16_t kVehicleQuestionLayout = 9002;
inline constexpr std::int16_t kVehicleNoticeLayout = 9003;

class CVehicleDialog : public CTWU_Window {
 public:
  explicit CVehicleDialog(CVehicleTag& live);
  ~CVehicleDialog() override;

  bool GetItemBinding(std::int16_t id, ItemBinding& b) override;
  void ItemHit(std::int16_t id) override;

  void Update();
  void RefreshLayoutItems();
  void SetSteeringRange();
  void ShowPositionKeyWarning();
  void ShowDriveItems();
  std::int32_t DrawProxies();
  bool WheelShown(std::int32_t index) const;

  bool LayoutCurrent() const { return working.layoutStatus == kLayoutDetected && !working.layoutMismatch; }
  bool PreviewActive() const { return LayoutCurrent() && working.displayMode != 1; }

  CVehicleTag working;

  bool Edits(const CVehicleTag& tag) const { return &tag == &live_; }
  // The host ended the instance while the dialog was open: the dialog ends,
  // and the record it edits goes once it has closed.
  void FinishLive();
  bool LiveFinished() const { return liveFinished_; }

  // The open dialog that edits the record, null when none (another
  // vehicle's may be open over it).
  static CVehicleDialog* Editing(const CVehicleTag& tag);

 private:
  void Enable(std::int16_t id, bool on);
  const CVehicleTag& live_;
  bool liveFinished_ = false;
  CVehicleDialog* previous_ = nullptr;  // the dialog open under this one
  TW_DiskImageRef visiblePicture_ = nullptr;
  TW_DiskImageRef hiddenPicture_ = nullptr;
};

// A message box of the given layout with a message and a second text; 1
// when it ended with OK, else 2.
std::int32_t PlugInShell_Alert(std::int16_t layout, const char* message, const char* second);
