/*
 * Shows the progress of a farm task in a status dialog of the framework. The caller adds the meter
 * with its maximum, then steps it; steps before that do nothing.
 */
#include "farm/manager/window/fwg_status_windows.h"

#include "base/fw_string.h"
#include "framework/application.h"
#include "framework/controls/status_bar.h"
#include "framework/text_dialogs.h"

namespace {

class StatusWindow : public FarmStatusWindow {
 public:
  explicit StatusWindow(const std::string& title)
      : window_(std::make_unique<FWStatusDialog>(FWDynamicString(title.c_str()), 0)) {}
  ~StatusWindow() override {
    // The dialog holds a plain pointer to the meter, so it must drop it before the meter is
    // destroyed.
    if (meter_) window_->RemoveProcess(meter_.get());
    meter_.reset();
    if (FWHasApp()) FWGetApp()->WindowClosing(window_.get());
  }
  void AddProcess(const std::string& label, std::int32_t maximum) override {
    // A second call is ignored: the first label and maximum stay.
    if (meter_) return;
    meter_ = std::make_unique<Process>(window_.get(), label.c_str(), 0, maximum, "Files");
    window_->AddProcess(meter_.get());
  }
  void Advance() override {
    if (meter_) meter_->Step();
  }
  void Show() override { window_->Layout(true); }

 private:
  std::unique_ptr<FWStatusDialog> window_;
  std::unique_ptr<Process> meter_;
};

}  // namespace

std::unique_ptr<FarmStatusWindow> Fwg_StatusWindows::Create(const std::string& title) {
  return std::make_unique<StatusWindow>(title);
}
