#pragma once
// The command view: a console-style list of entries, each an optional small
// picture and one or more lines of text, newest at the bottom and kept in
// view; the last entry may carry up to two inline edit fields for typed
// input.  The manager's window shows its log in one.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/view.h"

class DiskImage;
class EditText;
class Scroller;

class FWCmdView : public FWView {
 public:
  struct Entry {
    DiskImage* picture = nullptr;  // acquired; released with the entry
    std::string text;              // lines separated by "\n"
    std::int32_t offset = 0;       // top inside the content
  };

  FWCmdView();
  ~FWCmdView() override;

  // Attaches the view to the window in the frame and creates its scroller.
  void Create(FWWindow* window, const FWRect& frame);

  // A null text or second text is "not given"; picture id 0 is none.
  void AppendEntry(std::int32_t pictureId, const char* text, const char* second, const char* edit);
  void ReplaceLastEntry(std::int32_t pictureId, const char* text, const char* second, const char* edit);
  void Clear();
  void SetEditText(const std::string& text, std::int32_t field);
  void CommitEditFields();
  void CollectTexts(std::vector<std::string>& out) const;

  // 1 plus one per run of control characters that begins at a line feed or
  // carriage return.
  static std::int32_t LineCount(const std::string& text);
  static std::int32_t EntryHeight(const std::string& text);
  std::int32_t ContentHeight() const;
  // The bounds inset by 2, 10 more on the left beside the scroller.
  FWRect ContentRect() const;
  const std::vector<Entry>& Entries() const { return entries_; }
  Scroller* GetScroller() const { return scroller_; }
  std::int32_t ScrollPosition() const;
  EditText* ActiveField(std::int32_t field) const { return active_[std::size_t(field)]; }

  void SetFrame(const FWRect& frame) override;
  void Draw(FWDrawContext* context) override;
  bool DoMouseDown(FWEvent* event) override;
  bool DoKeyDown(FWEvent* event) override;
  bool DoCut() override;
  bool DoCopy() override;
  bool DoPaste() override;
  bool DoClear() override;
  bool DoSelectAll() override;
  bool CanCut() override;
  bool CanCopy() override;
  bool CanPaste() override;
  bool CanClear() override;
  bool CanSelectAll() override;
  void GetClassName(FWString& name) const override { name = "FWCmdView"; }

 private:
  EditText* Active() const;
  void ReleaseEntry(Entry& entry);
  void SetPicture(Entry& entry, std::int32_t pictureId);
  // The scroller's range after a change, and the newest entry in view.
  void UpdateAndScroll();
  void ScrollTo(std::int32_t value);
  void PlaceField(std::int32_t field);
  void FinishChange(const char* edit);
  void HandScroll(FWPoint point);

  std::vector<Entry> entries_;
  Scroller* scroller_ = nullptr;  // owned; drawn and tracked by the view
  std::array<EditText*, 2> active_{};
  std::array<EditText*, 2> created_{};
  std::int32_t activeIndex_ = 0;
};

// Lets window layouts create the view by its class name.
void FWRegisterCmdView();
