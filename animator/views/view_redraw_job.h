#pragma once
// Interactive redraws: while the user drags an element, a handle or a
// palette control, a redraw job takes over one 3-D window's shading record,
// draws the view in steps that give way to the next mouse movement or a held
// arrow key, and puts the window back as it was at the end.
#include <cstdint>
#include <memory>
#include <vector>

#include "animator/scene/rigging_services.h"
#include "animator/views/window_draw_interrupts.h"
#include "base/value_stack.h"

struct Element;
class TWWindowView;

// The redraw preferences' delay before shaded steps and interrupt-check
// interval, in seconds.
double RedrawDelay();
double RedrawInterruptCheck();
// floor(seconds x 60 + 0.5): the ticks of a setting.
std::int32_t RedrawSecondsToTicks(double seconds);

// The job's interrupt: the drag interrupt's mouse test and hard limit, plus
// the arrow keys, on the interrupt-check interval of the settings.
class TWInteractiveDrawInterrupt : public TWWindowDragInterrupt {
 public:
  TWInteractiveDrawInterrupt();
  bool ShouldInterrupt() override;
};

// The time scrub's interrupt: looks at the mouse no more often than every 20
// ticks and never at the keys, so a step gets through between movements.
class TWInteractiveScrubInterrupt : public TWWindowDragInterrupt {
 public:
  TWInteractiveScrubInterrupt();
  bool ShouldInterrupt() override;
  void RestartWithLimit(std::int32_t limit) override;
  void Restart() override;

  std::int32_t nextMouseCheck = 0;
};

// A step's answer.
enum RedrawStatus : std::int32_t { kRedrawNothing = 0, kRedrawFinished = 1, kRedrawInterrupted = 2 };

struct ViewRedrawJob {
 public:
  // The window of the kind must be an open 3-D window; for another kind the
  // job draws nothing.  `stepped` jobs draw in the settings' step mode.
  ViewRedrawJob(std::int32_t windowKind, bool stepped);
  // Draws the element and what depends on it, then the grid entry.
  ViewRedrawJob(std::int32_t windowKind, Element* element, bool stepped);
  // Draws the list's elements, then the grid entry.
  ViewRedrawJob(std::int32_t windowKind, const DependencyList& list, bool stepped);
  // An unfinished job finishes here, so the shading record never keeps the
  // job's freed interrupt.
  ~ViewRedrawJob();
  ViewRedrawJob(const ViewRedrawJob&) = delete;
  ViewRedrawJob& operator=(const ViewRedrawJob&) = delete;

  std::int32_t Start(const void* ignored);
  std::int32_t Restart() { return Start(nullptr); }
  std::int32_t Continue();
  void Finish();
  std::int32_t DrawStep();
  std::int32_t DrawFinal();

  std::int32_t GetWindowKind() const;
  TWWindowView* GetView() const { return view_; }
  void AddElement(Element* element);
  const Atlas::ValueStack& DrawList() const { return drawList_; }
  bool IsFinished() const { return finished_; }
  // The window is being destroyed: the job goes on without a view.
  void ForgetView() { view_ = nullptr, savedInterrupt_ = nullptr; }

 private:
  void Begin(std::int32_t windowKind);
  void PushGridEntry();
  bool Visible() const;

  TWWindowView* view_ = nullptr;
  DisplayDrawInterrupt* savedInterrupt_ = nullptr;
  TWInteractiveDrawInterrupt interrupt_;
  Atlas::ValueStack drawList_;
  bool timeUp_ = false;
  std::int32_t deadline_ = 0;
  bool stepped_ = false;
  std::int32_t savedShadeMode_ = 0;
  std::int32_t stepShadeMode_ = 0;
  bool finished_ = false;
};

// Starts a new job and hands it to the caller; a first step that throws
// deletes it, so no job is left running that nobody holds.
ViewRedrawJob* StartRedrawJob(std::unique_ptr<ViewRedrawJob> job);

// The live jobs, oldest first.
const std::vector<ViewRedrawJob*>& RunningRedrawJobs();
// The live job drawing the view, or null.
ViewRedrawJob* RunningRedrawJobFor(const TWWindowView* view);
// A window being destroyed leaves the jobs that draw it without a view.
void RedrawJobs_ForgetView(const TWWindowView* view);

// Fills the `ViewRedrawJobs` slot (on) or empties it (off).
void ViewRedrawJobs_Install(bool on);
