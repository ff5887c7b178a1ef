#pragma once
// The manager's window: the Go/Stop button, the job list with "Remove", the
// slave list with "Add" and "Remove", and the log.  It never reads the
// controller's tables: it shows the display state when asked (Update) and
// hands what the user does to its commands.  Geometry in interface units;
// rectangles below are FWRect (left, top, right, bottom).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "farm/manager/control/fwg_display_state.h"
#include "framework/window.h"

class FWCmdView;
class Fwg_ListBox;
class PushButton;

// What the window's controls ask for; the application carries it out.
class Fwg_Commands {
 public:
  virtual ~Fwg_Commands() = default;
  virtual void StopGo() = 0;
  virtual void RemoveJob(std::int32_t i) = 0;
  virtual void ReorderJobs(const std::vector<std::int32_t>& order) = 0;
  virtual void ToggleJob(std::int32_t i) = 0;
  virtual void AddSlave() = 0;
  virtual void RemoveSlave(std::int32_t i) = 0;
  virtual void ToggleSlave(std::int32_t i) = 0;
  virtual void Quit() = 0;
};

// Every rectangle of the window for a content rectangle.
struct Fwg_WindowLayout {
  FWRect goStop, topDivider, bottomDivider, middleDivider;
  FWRect jobsLabel, slavesLabel, removeJob, addSlave, removeSlave;
  FWRect jobHeadings[3], slaveHeadings[3];
  FWRect jobList, slaveList, log;
};
Fwg_WindowLayout Fwg_Layout(const FWRect& content);

// Option words of the two outline views: compact rows with a check column
// and a vertical scroller, one selection, no editing; jobs can be dragged.
constexpr std::uint32_t kFwgJobListOptions = 0x3EAEF;
constexpr std::uint32_t kFwgSlaveListOptions = 0x3FAEF;
// Column x positions of the rows.
inline const std::vector<std::int32_t> kFwgJobColumns{4, 183, 243};
inline const std::vector<std::int32_t> kFwgSlaveColumns{4, 126, 182};

class Fwg_Window : public FWWindow {
 public:
  explicit Fwg_Window(Fwg_Commands& commands);
  ~Fwg_Window() override;

  // Makes the window and its controls.
  bool CreateInRect(FWDocument* document, const FWRect& rect) override;
  // Shows the display state, then clears its changes.
  void Update(Fwg_DisplayState& state);
  // Closing the window quits the program.
  bool CanClose() override;
  bool DoControl(FWEventHandler* control) override;
  void DoIdle() override {}

  // The log view's lines, for Save Log.
  std::vector<std::string> LogLines() const;

  Fwg_ListBox* JobList() const { return jobList_; }
  Fwg_ListBox* SlaveList() const { return slaveList_; }
  FWCmdView* Log() const { return log_; }
  PushButton* GoStopButton() const { return goStop_; }
  PushButton* RemoveJobButton() const { return removeJob_; }
  PushButton* AddSlaveButton() const { return addSlave_; }
  PushButton* RemoveSlaveButton() const { return removeSlave_; }

 private:
  struct ListRows {
    std::int32_t count;
    bool rebuild;
    std::function<std::vector<std::string>(std::int32_t)> texts;
    std::function<bool(std::int32_t)> changed, mark;
  };
  void ApplyList(Fwg_ListBox* list, const std::vector<std::int32_t>& columns, const ListRows& rows,
                 std::vector<bool>& applied);
  // Rows whose check mark differs from the mark last applied.
  std::vector<std::int32_t> ToggledRows(const Fwg_ListBox* list, const std::vector<bool>& applied) const;

  Fwg_Commands& commands_;
  PushButton* goStop_ = nullptr;
  PushButton* removeJob_ = nullptr;
  PushButton* addSlave_ = nullptr;
  PushButton* removeSlave_ = nullptr;
  Fwg_ListBox* jobList_ = nullptr;
  Fwg_ListBox* slaveList_ = nullptr;
  FWCmdView* log_ = nullptr;
  std::vector<bool> jobMarks_;
  std::vector<bool> slaveMarks_;
};
