/*
 * Keeps a console log as a list of entries, draws the visible part and edits typed input in up to
 * two fields beside the last entry. Appending and replacing end in FinishChange, which scrolls to
 * the newest entry and then either opens field 0 or commits the open fields into the last entry's
 * text. Drawing and field placement share one mapping: content top plus entry offset minus scroll
 * value. Offsets are computed once, when an entry is appended, which holds because only the last
 * entry's text is changed afterwards.
 */
#include "farm/manager/window/fw_cmd_view.h"

#include <algorithm>

#include "base/fourcc.h"
#include "framework/application.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/scroller.h"
#include "framework/draw/disk_image.h"
#include "framework/draw_context.h"
#include "framework/event.h"
#include "framework/platform_utilities.h"
#include "framework/view_factory.h"
#include "framework/window.h"

namespace {

const SubClassFactory<FWView, FWCmdView> cmdViewFactory("FWCmdView");

// Key characters of the view's keys.
constexpr std::uint8_t kBackspaceChar = 8, kPageUpChar = 11, kPageDownChar = 12, kDeleteChar = 127;
constexpr std::int32_t kFieldWidth = 250, kFieldHeight = 18;

bool IsLineBreak(char c) { return c == '\n' || c == '\r'; }

// Splits text for measuring, drawing and replacing, so all three agree on the line count. There is
// always at least one line, even for empty text. "a\r\n\tb" gives "a" and "b", "a\n\nb" gives two
// lines and not three, and "a\n" gives "a" and an empty line. A tab inside a line stays, since
// only a line break starts a run.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < text.size();) {
    if (IsLineBreak(text[i])) {
      // A run of control characters that begins at a break is one break.
      while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x20) ++i;
      lines.emplace_back();
      continue;
    }
    lines.back() += text[i++];
  }
  return lines;
}

// Not an exact inverse of Lines: each run of breaks comes back as a single "\n".
std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
  return out;
}

}  // namespace

// Touching the factory from a function that is called from outside makes the linker keep this
// object file when it comes from a static library; otherwise the factory's constructor might never
// run.
void FWRegisterCmdView() { (void)&cmdViewFactory; }

FWCmdView::FWCmdView() = default;

FWCmdView::~FWCmdView() {
  for (Entry& e : entries_) ReleaseEntry(e);
  // A field in use is a sub-view, deleted with the view; the others are not.
  for (EditText*& field : created_) {
    if (field && !field->GetParent()) delete field;
    field = nullptr;
  }
  delete scroller_;
}

// The scroller must exist before SetFrame, which positions it, and the frame must be set before
// UpdateAndScroll, which takes the visible height from it.
void FWCmdView::Create(FWWindow* window, const FWRect& frame) {
  SetWindow(window);
  scroller_ = new Scroller;
  scroller_->Create(window, nullptr);
  SetFrame(frame);
  UpdateAndScroll();
}

void FWCmdView::SetFrame(const FWRect& frame) {
  FWView::SetFrame(frame);
  if (scroller_) {
    // An 11-pixel strip inset by 1 covers left + 1 to left + 10. The content starts at left + 12,
    // so the two never overlap.
    FWRect strip(frame.left, frame.top, frame.left + 11, frame.bottom);
    strip.Inflate(-1);
    scroller_->SetFrame(strip);
  }
}

FWRect FWCmdView::ContentRect() const {
  FWRect r = GetFrame();
  r.Inflate(-2);
  if (scroller_) r.left = std::int16_t(r.left + 10);
  return r;
}

std::int32_t FWCmdView::LineCount(const std::string& text) { return std::int32_t(Lines(text).size()); }

// One line takes 16, the height of the picture; more lines take 12 each plus 1, so two give 25 and
// three give 37.
std::int32_t FWCmdView::EntryHeight(const std::string& text) {
  const std::int32_t lines = LineCount(text);
  return lines == 1 ? 16 : lines * 12 + 1;
}

// Offsets rise from entry to entry, so the last one alone gives the total. A single one-line entry
// makes 1 + 16 + 3 = 20.
std::int32_t FWCmdView::ContentHeight() const {
  if (entries_.empty()) return 0;
  return entries_.back().offset + EntryHeight(entries_.back().text) + 3;
}

std::int32_t FWCmdView::ScrollPosition() const { return scroller_ ? scroller_->value : 0; }

// Entry has no destructor of its own, so this must run before an entry is dropped. Resetting the
// pointer makes a second call do nothing.
void FWCmdView::ReleaseEntry(Entry& entry) {
  if (entry.picture) DiskImage::Release(entry.picture);
  entry.picture = nullptr;
}

void FWCmdView::SetPicture(Entry& entry, std::int32_t pictureId) {
  // Id 0 keeps the picture the entry already has; it does not remove it.
  if (pictureId == 0) return;
  // The new picture is acquired before the old one is released, so giving an entry the same id
  // again never lets go of it in between.
  DiskImage* image = DiskImage::Acquire(pictureId, Atlas::MakeFourCC("argb"));
  ReleaseEntry(entry);
  entry.picture = image;
}

// Without a first text, the second becomes a further line of the last entry and the picture id is
// ignored; with no entry to extend, it is dropped.
void FWCmdView::AppendEntry(std::int32_t pictureId, const char* text, const char* second, const char* edit) {
  if (text) {
    Entry entry;
    entry.text = text;
    if (second) entry.text += std::string("\n") + second;
    // The first entry sits at 1 and the rest leave a gap of 1: after a one-line entry at 1 the
    // next is at 18, after a two-line entry at 27.
    entry.offset = entries_.empty() ? 1 : entries_.back().offset + EntryHeight(entries_.back().text) + 1;
    entries_.push_back(std::move(entry));
    SetPicture(entries_.back(), pictureId);
  } else if (second && !entries_.empty()) {
    entries_.back().text += std::string("\n") + second;
  }
  FinishChange(edit);
}

void FWCmdView::ReplaceLastEntry(std::int32_t pictureId, const char* text, const char* second, const char* edit) {
  if (entries_.empty()) {
    AppendEntry(pictureId, text, second, edit);
    return;
  }
  Entry& last = entries_.back();
  SetPicture(last, pictureId);
  if (text) last.text = text;
  // The second text replaces the last line if there are several and is added otherwise.
  // "Render\n10%" with "20%" becomes "Render\n20%", and so does plain "Render". Repeated calls
  // thus update a progress line in place.
  if (second) {
    std::vector<std::string> lines = Lines(last.text);
    if (lines.size() > 1) lines.back() = second;
    else lines.emplace_back(second);
    last.text = Join(lines);
  }
  FinishChange(edit);
}

// A null edit closes the open fields, while an empty string still opens field 0. Scrolling comes
// first because a field is placed by the current scroll position.
void FWCmdView::FinishChange(const char* edit) {
  UpdateAndScroll();
  if (edit) SetEditText(edit, 0);
  else CommitEditFields();
}

void FWCmdView::Clear() {
  // Detaches the fields while the last entry still exists; what was typed goes into that entry and
  // is discarded with it.
  CommitEditFields();
  for (Entry& e : entries_) ReleaseEntry(e);
  entries_.clear();
  UpdateAndScroll();
  Invalidate();
}

void FWCmdView::CollectTexts(std::vector<std::string>& out) const {
  for (const Entry& e : entries_) out.push_back(e.text);
}

void FWCmdView::UpdateAndScroll() {
  if (!scroller_) {
    Invalidate();
    return;
  }
  const std::int32_t before = scroller_->value;
  // Taken before SetRange, which may change the maximum.
  const bool atMaximum = before == scroller_->maximum;
  scroller_->SetRange(ContentRect().Height(), ContentHeight());
  if (atMaximum && scroller_->maximum == before) {
    // Nothing moved: only the new area needs drawing.
    Invalidate();
    return;
  }
  // Any change that gets here brings the newest entry into view, even if the user had scrolled up.
  ScrollTo(scroller_->maximum);
}

void FWCmdView::ScrollTo(std::int32_t value) {
  if (!scroller_) return;
  // Callers pass unchecked positions, such as a page step past either end, and rely on this clamp.
  scroller_->value = std::clamp(value, 0, scroller_->maximum);
  scroller_->RecomputeThumb();
  // The fields have frames of their own, so they must be moved along with the text they belong to.
  for (std::int32_t f = 0; f < 2; ++f)
    if (active_[std::size_t(f)]) PlaceField(f);
  Invalidate();
}

void FWCmdView::PlaceField(std::int32_t field) {
  EditText* edit = active_[std::size_t(field)];
  if (!edit) return;
  const FWRect content = ContentRect();
  std::int32_t bottom = content.top - ScrollPosition();
  // The bottom of the entry's last line: with offset 1 and no scrolling, 17 below the content top
  // for one line and 29 for two.
  if (!entries_.empty()) bottom += entries_.back().offset + 16 + (LineCount(entries_.back().text) - 1) * 12;
  if (field == 1) bottom += 13;
  const std::int32_t right = content.right - 4;
  edit->SetFrame(FWRect(right - kFieldWidth, bottom - kFieldHeight, right, bottom));
}

// created_ keeps a field for reuse, while active_ tells whether it is in use now. A field that is
// already active only gets new text; its place and the focus stay as they are.
void FWCmdView::SetEditText(const std::string& text, std::int32_t field) {
  if (field < 0 || field > 1) return;
  const std::size_t f = std::size_t(field);
  if (!active_[f]) {
    if (!created_[f]) {
      created_[f] = new EditText;
      created_[f]->Create(GetWindow(), FWRect(0, 0, kFieldWidth, kFieldHeight), nullptr);
    }
    active_[f] = created_[f];
    if (FWWindow* window = GetWindow()) {
      if (!active_[f]->GetParent()) AddLastChild(active_[f]);
      // The focus is taken only in the front window, so a log change elsewhere does not pull it
      // away.
      if (FWGetFrontWindow() == window) window->ViewMngr().SetFocusView(active_[f]);
    }
    activeIndex_ = field;
    PlaceField(field);
  }
  active_[f]->SetTextC(text.c_str());
  // Typing goes on after the text.
  const std::int32_t end = active_[f]->GetTextLength();
  active_[f]->SetSelection(end, end);
  active_[f]->Invalidate();
}

// Appends the typed text to the last entry without a separator, field 0 before field 1. The focus
// is cleared before Unlink so that the view manager does not go on pointing at a detached field.
// The field then has no parent, which is how the destructor knows it must delete it.
void FWCmdView::CommitEditFields() {
  for (std::size_t f = 0; f < 2; ++f) {
    EditText* field = active_[f];
    if (!field) continue;
    FWStr<255> typed;
    field->GetText(typed);
    if (!entries_.empty()) entries_.back().text.append(typed.Data(), typed.Length());
    field->Invalidate();
    if (FWWindow* window = GetWindow())
      if (window->ViewMngr().GetFocusView() == field) window->ViewMngr().SetFocusView(nullptr);
    field->Unlink();
    active_[f] = nullptr;
  }
}

// Prefers the field activated last, then whichever is open; null when none is.
EditText* FWCmdView::Active() const { return active_[std::size_t(activeIndex_)] ? active_[std::size_t(activeIndex_)] : active_[0] ? active_[0] : active_[1]; }

void FWCmdView::Draw(FWDrawContext* context) {
  const FWRect content = ContentRect();
  FWColorSaver colours(context);
  const FWRect clip = context->SetClipRect(&content);
  context->EraseRect(&content);
  const std::int32_t scroll = ScrollPosition();
  const FWFontSpec font = context->GetFont();
  // A long log is drawn from its first visible entry, found by its offset.
  auto first = std::upper_bound(entries_.begin(), entries_.end(), scroll,
                                [](std::int32_t y, const Entry& e) { return y < e.offset; });
  // upper_bound finds the first entry that starts below the scroll position, so the one before it
  // may still be partly visible. With offsets 1, 18 and 35 and scroll 20 it finds 35, and the step
  // back gives 18.
  if (first != entries_.begin()) --first;
  for (auto it = first; it != entries_.end(); ++it) {
    const Entry& e = *it;
    const std::int32_t top = content.top + e.offset - scroll;
    if (top + EntryHeight(e.text) < content.top) continue;
    if (top > content.bottom) break;
    if (e.picture) {
      const FWRect square(content.left + 3, top, content.left + 19, top + 16);
      context->DrawImage(e.picture, square);
    }
    std::int32_t baseline = top + 11;
    // Hides the iterator of the same name inside the loop; it marks the entry's first line, which
    // has its own text style.
    bool first = true;
    for (const std::string& line : Lines(e.text)) {
      context->SetTextStyle(first);
      context->MoveTo(content.left + 20, baseline);
      context->DrawString(line);
      baseline += 12;
      first = false;
    }
  }
  context->SetFont(font);
  // The scroller lies left of the content, so the old clip must be back before it is drawn.
  context->SetClipRect(&clip);
  if (scroller_) scroller_->Draw(context);
}

bool FWCmdView::DoMouseDown(FWEvent* event) {
  const FWPoint point = WindowToLocal(event->where);
  if (!GetFrame().Contains(point)) return false;
  if (event->modifiers & kControlModifier) return GetWindow() ? GetWindow()->DoMouseDown(event) : false;
  for (EditText* field : active_)
    if (field && field->GetFrame().Contains(point)) return field->DoMouseDown(event);
  if (scroller_ && scroller_->GetFrame().Contains(point)) {
    // The tracked value goes through ScrollTo, so the fields move and the view redraws during the
    // drag.
    scroller_->Track(event->where, [this](std::int32_t, void*, Scroller* s) { ScrollTo(s->value); }, this);
    return true;
  }
  if (FWIsKeyDown(FWKey::kSpace)) HandScroll(point);
  return true;
}

void FWCmdView::HandScroll(FWPoint point) {
  if (!scroller_ || scroller_->maximum <= 0 || !GetWindow()) return;
  FWSetCursorHandle(FWLoadColorCursor(10002));
  FWPoint last = point, mouse;
  while (FWIsMouseButtonDown()) {
    GetWindow()->GetMouse(mouse);
    mouse = WindowToLocal(mouse);
    if (mouse == last) continue;
    // Dragging down by 5 lowers the value by 5, so the text follows the hand. The last point is
    // updated even when the value was clamped, so turning back at an end takes effect at once.
    ScrollTo(scroller_->value + (last.v - mouse.v));
    last = mouse;
  }
  FWSetCursor(0);
}

bool FWCmdView::DoKeyDown(FWEvent* event) {
  const std::uint8_t key = event->GetKeyChar();
  if (key == kPageUpChar || key == kPageDownChar) {
    // One line less than a page, so that a line of the previous page stays in view.
    const std::int32_t step = ContentRect().Height() - 12;
    ScrollTo(ScrollPosition() + (key == kPageUpChar ? -step : step));
    return true;
  }
  EditText* field = Active();
  // Other control characters, such as return or tab, are reported as not handled.
  if (field && (key == kBackspaceChar || key == kDeleteChar || key >= 0x20)) return field->DoKeyDown(event);
  return false;
}

// The editing commands work on the active field only; without one they return false, so the log's
// own text is out of their reach.
bool FWCmdView::DoCut() { return Active() && Active()->DoCut(); }
bool FWCmdView::DoCopy() { return Active() && Active()->DoCopy(); }
bool FWCmdView::DoPaste() { return Active() && Active()->DoPaste(); }
bool FWCmdView::DoClear() { return Active() && Active()->DoClear(); }
bool FWCmdView::DoSelectAll() { return Active() && Active()->DoSelectAll(); }
bool FWCmdView::CanCut() { return Active() && Active()->CanCut(); }
bool FWCmdView::CanCopy() { return Active() && Active()->CanCopy(); }
bool FWCmdView::CanPaste() { return Active() && Active()->CanPaste(); }
bool FWCmdView::CanClear() { return Active() && Active()->CanClear(); }
bool FWCmdView::CanSelectAll() { return Active() && Active()->CanSelectAll(); }
