/*
 * Builds the manager's window and moves data two ways. Update copies the display state into the
 * two lists, the log and the Go/Stop button, while DoControl turns what the user does into calls
 * on Fwg_Commands. Both sides share the marks last applied to each list: a check mark that differs
 * from them is a click by the user, which is how toggled rows are found.
 */
#include "farm/manager/window/fwg_window.h"

#include "framework/controls/group.h"
#include "framework/controls/push_button.h"
#include "framework/controls/static_text.h"
#include "farm/manager/window/fw_cmd_view.h"
#include "farm/manager/window/fwg_list_box.h"

namespace {

// The rectangle of a layout row given as top, left, bottom, right.
FWRect TLBR(int top, int left, int bottom, int right) { return FWRect(left, top, right, bottom); }

// Puts the view into the window's view tree first; the callers create or initialise it afterwards.
template <class V>
V* Add(FWWindow* window, V* view) {
  window->ViewMngr().GetViewTree()->AddLastChild(view);
  return view;
}

PushButton* Button(FWWindow* window, const FWRect& rect, const char* title) {
  auto* button = Add(window, new PushButton);
  const FWDynamicString t(title);
  button->Create(window, rect, &t, 0);
  return button;
}

void Label(FWWindow* window, const FWRect& rect, const char* text) {
  auto* label = Add(window, new StaticText);
  const FWDynamicString t(text);
  label->Create(window, rect, &t, 0);
}

void Line(FWWindow* window, const FWRect& rect) { Add(window, new Divider)->Create(window, rect); }

Fwg_ListBox* List(FWWindow* window, const FWRect& rect, std::uint32_t options) {
  auto* list = Add(window, new Fwg_ListBox);
  list->Init(window, rect, options);
  return list;
}

}  // namespace

Fwg_WindowLayout Fwg_Layout(const FWRect& c) {
  // With a content rectangle from 0,0 to 800,600, M and W are both 400. The job list then covers x
  // 25 to 390 and y 80 to 440, and the log y 460 to 595.
  const int T = c.top, L = c.left, B = c.bottom, R = c.right, M = (L + R) / 2, W = (R - L) / 2;
  Fwg_WindowLayout l;
  l.goStop = TLBR(T + 5, L + 25, T + 25, L + 95);
  l.topDivider = TLBR(T + 30, L + 25, T + 30, R - 25);
  l.bottomDivider = TLBR(B - 150, L + 25, B - 150, R - 25);
  l.middleDivider = TLBR(T + 35, M, B - 155, M);
  l.jobsLabel = TLBR(T + 35, L + 25, T + 47, L + 75);
  l.slavesLabel = TLBR(T + 35, M + 10, T + 47, M + 60);
  l.removeJob = TLBR(T + 35, W - 60, T + 55, W - 10);
  l.addSlave = TLBR(T + 35, R - 135, T + 55, R - 85);
  l.removeSlave = TLBR(T + 35, R - 75, T + 55, R - 25);
  // Each job heading starts 48 units to the right of its position in kFwgJobColumns (4, 183 and
  // 243 give 52, 231 and 291), so the two must change together.
  l.jobHeadings[0] = TLBR(T + 63, L + 52, T + 75, L + 132);
  l.jobHeadings[1] = TLBR(T + 63, L + 231, T + 75, L + 311);
  l.jobHeadings[2] = TLBR(T + 63, L + 291, T + 75, L + 371);
  l.slaveHeadings[0] = TLBR(T + 63, M + 37, T + 75, M + 137);
  l.slaveHeadings[1] = TLBR(T + 63, M + 160, T + 75, M + 260);
  l.slaveHeadings[2] = TLBR(T + 63, M + 215, T + 75, M + 315);
  // The job list's left edge is fixed.
  l.jobList = TLBR(T + 80, 25, B - 160, M - 10);
  l.slaveList = TLBR(T + 80, M + 10, B - 160, R - 25);
  l.log = TLBR(B - 140, L + 25, B - 5, R - 25);
  return l;
}

Fwg_Window::Fwg_Window(Fwg_Commands& commands) : FWWindow(0), commands_(commands) {
  SetTitle(FWDynamicString("Tarnwell Kestrova 9.0"), true);
  SetBackgroundColor(FWColor::RGB(30, 110, 110));
}

Fwg_Window::~Fwg_Window() = default;

bool Fwg_Window::CreateInRect(FWDocument* document, const FWRect& rect) {
  // The base class makes the window first, since the layout needs its content rectangle. On
  // failure the control pointers stay null.
  if (!FWWindow::CreateInRect(document, rect)) return false;
  const Fwg_WindowLayout l = Fwg_Layout(GetContentRect());
  goStop_ = Button(this, l.goStop, "Go");
  Line(this, l.topDivider);
  Line(this, l.bottomDivider);
  Line(this, l.middleDivider);
  Label(this, l.jobsLabel, "Jobs");
  Label(this, l.slavesLabel, "Slaves");
  removeJob_ = Button(this, l.removeJob, "Remove");
  addSlave_ = Button(this, l.addSlave, "Add");
  removeSlave_ = Button(this, l.removeSlave, "Remove");
  const char* jobHeadings[] = {"Name", "Status", "Completion"};
  const char* slaveHeadings[] = {"Name", "Frame", "Status"};
  for (int i = 0; i < 3; ++i) {
    Label(this, l.jobHeadings[i], jobHeadings[i]);
    Label(this, l.slaveHeadings[i], slaveHeadings[i]);
  }
  jobList_ = List(this, l.jobList, kFwgJobListOptions);
  slaveList_ = List(this, l.slaveList, kFwgSlaveListOptions);
  log_ = Add(this, new FWCmdView);
  log_->Create(this, l.log);
  return true;
}

void Fwg_Window::ApplyList(Fwg_ListBox* list, const std::vector<std::int32_t>& columns, const ListRows& rows,
                           std::vector<bool>& applied) {
  // A differing count forces a rebuild too, because the other branch calls Item(i), which does not
  // check its range.
  if (rows.rebuild || list->Count() != rows.count) {
    list->RemoveAll();
    for (std::int32_t i = 0; i < rows.count; ++i) {
      auto item = std::make_unique<Fwg_ListItem>(columns);
      const std::vector<std::string> texts = rows.texts(i);
      for (std::size_t c = 0; c < texts.size(); ++c) item->SetColumnText(c, texts[c]);
      list->Append(std::move(item));
    }
    list->Invalidate();
  } else {
    for (std::int32_t i = 0; i < rows.count; ++i) {
      if (!rows.changed(i)) continue;
      const std::vector<std::string> texts = rows.texts(i);
      for (std::size_t c = 0; c < texts.size(); ++c) list->Item(i)->SetColumnText(c, texts[c]);
      list->InvalidateNode(list->Item(i));
    }
  }
  // Marks are compared for every row, changed or not. New rows start checked, so after a rebuild
  // just the rows with a cleared mark are touched here. Recording the state's mark in applied
  // keeps ToggledRows from taking this change for a click.
  applied.resize(std::size_t(rows.count));
  for (std::int32_t i = 0; i < rows.count; ++i) {
    const bool mark = rows.mark(i);
    applied[std::size_t(i)] = mark;
    if (list->Item(i)->IsChecked() != mark) {
      list->Item(i)->SetChecked(mark);
      list->InvalidateNode(list->Item(i));
    }
  }
}

void Fwg_Window::Update(Fwg_DisplayState& state) {
  // Before CreateInRect has made the controls there is nothing to draw on, and the changes are
  // dropped.
  if (!jobList_) {
    state.ClearChanges();
    return;
  }
  ApplyList(jobList_, kFwgJobColumns,
            {state.JobCount(), state.JobListChanged(),
             [&](std::int32_t i) {
               const Fwg_DisplayState::JobRow& r = state.Job(i);
               // Two fields share the first column: "a" and "b" become "a (b)". The closing
               // parenthesis makes FitText shorten such a text with "..)".
               return std::vector<std::string>{r[0] + " (" + r[1] + ")", r[2], r[3]};
             },
             [&](std::int32_t i) { return state.JobChanged(i); }, [&](std::int32_t i) { return state.JobMark(i); }},
            jobMarks_);
  ApplyList(slaveList_, kFwgSlaveColumns,
            {state.SlaveCount(), state.SlaveListChanged(),
             [&](std::int32_t i) {
               const Fwg_DisplayState::SlaveRow& r = state.Slave(i);
               return std::vector<std::string>(r.begin(), r.end());
             },
             [&](std::int32_t i) { return state.SlaveChanged(i); },
             [&](std::int32_t i) { return state.SlaveMark(i); }},
            slaveMarks_);
  for (const std::string& line : state.PendingLog()) log_->AppendEntry(0, line.c_str(), nullptr, nullptr);
  if (state.StatusChanged()) {
    goStop_->SetTitle(FWDynamicString(state.Status().c_str()));
    goStop_->Layout();
    goStop_->Invalidate();
  }
  // Comes last, because the change flags and the pending log lines are read above.
  state.ClearChanges();
}

// Works by index, not display order. With applied marks on, on, off and a list showing on, off,
// off, the result is row 1. The second bound covers a list longer than its recorded marks.
std::vector<std::int32_t> Fwg_Window::ToggledRows(const Fwg_ListBox* list, const std::vector<bool>& applied) const {
  std::vector<std::int32_t> rows;
  for (std::int32_t i = 0; i < list->Count() && std::size_t(i) < applied.size(); ++i)
    if (list->Item(i)->IsChecked() != applied[std::size_t(i)]) rows.push_back(i);
  return rows;
}

bool Fwg_Window::DoControl(FWEventHandler* control) {
  if (control == goStop_) {
    commands_.StopGo();
  } else if (control == removeJob_) {
    // SelectedIndex gives -1 when nothing is selected, and the button then does nothing.
    if (const std::int32_t i = jobList_->SelectedIndex(); i >= 0) commands_.RemoveJob(i);
  } else if (control == addSlave_) {
    commands_.AddSlave();
  } else if (control == removeSlave_) {
    if (const std::int32_t i = slaveList_->SelectedIndex(); i >= 0) commands_.RemoveSlave(i);
  } else if (control == slaveList_) {
    // ToggledRows returns its own vector, so the loop does not depend on the list or the marks
    // staying unchanged while the commands run.
    if (slaveList_->GetNotificationKind() == kOutlineChecksChanged)
      for (std::int32_t i : ToggledRows(slaveList_, slaveMarks_)) commands_.ToggleSlave(i);
  } else if (control == jobList_) {
    if (jobList_->GetNotificationKind() == kOutlineChecksChanged) {
      for (std::int32_t i : ToggledRows(jobList_, jobMarks_)) commands_.ToggleJob(i);
    } else if (jobList_->GetNotificationKind() == kOutlineRowsMoved) {
      // The order lists the rows' indexes from before the drag, so the first entry is the old
      // index of the job now on top.
      commands_.ReorderJobs(jobList_->DisplayOrder());
    }
  } else {
    return FWWindow::DoControl(control);
  }
  return true;
}

bool Fwg_Window::CanClose() {
  // Asking whether the window can close already starts the quit, so this must not be called as a
  // mere query.
  commands_.Quit();
  return true;
}

std::vector<std::string> Fwg_Window::LogLines() const {
  std::vector<std::string> lines;
  // The log view is null until CreateInRect has run; the result is then empty.
  if (log_) log_->CollectTexts(lines);
  return lines;
}
