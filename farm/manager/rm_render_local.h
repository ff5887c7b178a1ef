#pragma once
// The render driver of the manager's own machine: the frame's control file
// becomes "Radeda.ccn" in the renderer folder and the front end beside the
// manager renders it through the shared block.
#include <functional>
#include <string>

#include "base/files/fs_locator.h"
#include "farm/manager/rm_render_master.h"
#include "farm/slave_block/camera_block.h"

class Rm_RenderLocal : public Comm_QueueThread, public Rm_RenderEventHandler {
 public:
  // The front end's program is looked up in `programFolder`.
  Rm_RenderLocal(Comm_EventQueue& mainQueue, Rs_CameraBlock& block, const Atlas::FS_Locator& programFolder);
  ~Rm_RenderLocal() override;
  void RequestStop() override;
  void HandleAbort(Rm_RenderEventAbort& event) override;
  void HandleRender(Rm_RenderEventRender& event) override;
  void SetPollInterval(std::uint32_t ms) { pollMs_ = ms; }
  // Whether a job renders sub-frames (its record, unless a test says).
  void SetSubFrameQuestion(std::function<bool(const std::string&)> question) { isSubFrame_ = std::move(question); }
  const Atlas::FS_Locator& LocalOutput() const { return localOutput_; }

 protected:
  int Run() override;

 private:
  void Render(Rm_RenderEventRender& event);
  void PrepareControlFileForLocal(const Atlas::FS_Locator& copy, Rm_RenderEventRender& event);
  void Report(const std::string& text) { mainQueue_.Post(std::make_unique<Rm_MainEventError>(this, text)); }

  Comm_EventQueue& mainQueue_;
  Rs_CameraBlock& block_;
  Atlas::FS_Locator programFolder_;
  Atlas::FS_Locator localOutput_;
  std::uint32_t pollMs_ = 1000;
  std::function<bool(const std::string&)> isSubFrame_;
};
