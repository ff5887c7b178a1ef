#pragma once
// The render driver of a remote slave: one frame at a time through the
// render-control protocol, its outcome posted to the controller.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "base/files/fs_locator.h"
#include "farm/manager/comm_events.h"
#include "farm/manager/control_file_table.h"
#include "farm/manager/rcp_render_control.h"
#include "farm/manager/rm_main_events.h"

class Rm_RenderEventRender;
class Rm_RenderEventAbort;

class Rm_RenderEventHandler : public Comm_EventHandler {
 public:
  virtual void HandleAbort(Rm_RenderEventAbort& event) = 0;
  virtual void HandleRender(Rm_RenderEventRender& event) = 0;
};

class Rm_RenderEventRender : public Comm_Event {
 public:
  void Dispatch(Comm_EventHandler& handler) override {
    Comm_DispatchTo<Rm_RenderEventHandler>(handler, *this, &Rm_RenderEventHandler::HandleRender);
  }
  std::string jobName;    // the job folder name less its time stamp
  std::string jobFolder;  // the job's key
  Atlas::FS_Locator controlFile;
  Atlas::FS_Locator output;
  std::int32_t delayMs = 0;
};

class Rm_RenderEventAbort : public Comm_Event {
 public:
  void Dispatch(Comm_EventHandler& handler) override {
    Comm_DispatchTo<Rm_RenderEventHandler>(handler, *this, &Rm_RenderEventHandler::HandleAbort);
  }
};

// The frame's own files on the manager failed: its control file cannot be
// read, or an input it names is missing.  The job cannot go on; the slave
// is not at fault.
class Rm_FrameFilesX : public Atlas::Env_ExceptionX {
 public:
  explicit Rm_FrameFilesX(std::string text) : text_(std::move(text)) {}
  const char* what() const noexcept override { return "Rm_FrameFilesX"; }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// The role-0 entries (inputs) of a frame's name table, each checked to
// exist on this machine; and the table itself read from the control file.
// Both raise Rm_FrameFilesX.
std::vector<ControlFileEntry> ReadFrameTable(const Atlas::FS_Locator& controlFile);
void CheckFrameInputs(const std::vector<ControlFileEntry>& entries);

// The user text of a render-control exception's class name.
std::string Rm_RcpErrorText(const std::string& className);

// Whether the leaf holds '~' or '$'.
bool HasTildeOrDollar(const Atlas::FS_Locator& file);

// Sends the inputs the slave lacks under names derived from their paths
// and the control file as "Camera_temp".  The job's control file is never
// rewritten: a copy in `tempFolder` carries the slave's names.
void PrepareJobFilesForSlave(RCP_RenderControl& control, const Atlas::FS_Locator& controlFile,
                             const Atlas::FS_Locator& tempFolder, const Atlas::Thds_Thread* stopper);

class Rm_RenderMaster : public Comm_QueueThread, public Rm_RenderEventHandler {
 public:
  Rm_RenderMaster(Comm_EventQueue& mainQueue, std::string host, std::uint16_t port);
  ~Rm_RenderMaster() override;
  void RequestStop() override;
  void HandleAbort(Rm_RenderEventAbort& event) override;
  void HandleRender(Rm_RenderEventRender& event) override;
  // The poll interval (500 ms) and the master id are the tests' to change.
  void SetPollInterval(std::uint32_t ms) { pollMs_ = ms; }
  void SetMasterId(std::uint32_t id) { masterId_ = id; }
  void SetTempFolder(const Atlas::FS_Locator& folder) { tempFolder_ = folder; }
  // The longest wait for an answer before a try fails (the framing's own unless set).
  void SetResponseWait(std::uint32_t ms) { responseWaitMs_ = ms; }

 protected:
  int Run() override;

 private:
  void Post(std::unique_ptr<Comm_Event> event) { mainQueue_.Post(std::move(event)); }

  Comm_EventQueue& mainQueue_;
  std::string host_;
  std::uint16_t port_;
  std::mutex renderLock_;
  RCP_RenderControl* render_ = nullptr;  // the render in progress
  std::uint32_t pollMs_ = 500;
  std::uint32_t masterId_ = 0;
  Atlas::FS_Locator tempFolder_;
  std::uint32_t responseWaitMs_ = 0;
};
