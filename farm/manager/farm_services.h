#pragma once
// What the farm library asks of the programs that link it: the image
// engines' inventories (the render manager installs the suite's media
// library behind this) and status windows (the framework's status dialog).
// Nothing installed: no engine reads a frame, and no window is shown.
#include <cstdint>
#include <memory>
#include <string>

#include "base/files/fs_locator.h"
#include "base/service_slot.h"

// The registered image-engine inventories, in registration order.
class FarmImageEngineServices {
 public:
  virtual ~FarmImageEngineServices() = default;
  virtual std::int32_t InventoryCount() = 0;
  // Whether inventory i reads files of the type.
  virtual bool AcceptsFileType(std::int32_t i, std::uint32_t fileType) = 0;
  // Whether inventory i can read the file's header.
  virtual bool ProbeFile(std::int32_t i, const Atlas::FS_Locator& file) = 0;
};
using FarmImageEngines = ServiceSlot<FarmImageEngineServices>;

// A status window with one progress meter; destroying it closes it.
class FarmStatusWindow {
 public:
  virtual ~FarmStatusWindow() = default;
  virtual void AddProcess(const std::string& label, std::int32_t maximum) = 0;
  // Advances the meter by one and redraws it.
  virtual void Advance() = 0;
  // Lays the window out around its meters and shows it.
  virtual void Show() = 0;
};

class FarmStatusWindowServices {
 public:
  virtual ~FarmStatusWindowServices() = default;
  // A new window, hidden.
  virtual std::unique_ptr<FarmStatusWindow> Create(const std::string& title) = 0;
};
using FarmStatusWindows = ServiceSlot<FarmStatusWindowServices>;
