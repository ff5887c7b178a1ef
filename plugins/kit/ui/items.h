#pragma once
// Items: objects that give a host control (mostly a user view) its
// behaviour.  An item is its control's extra data and receives the host's
// draw, click and mouse callbacks; its destructor detaches it, so it may go
// before or after its dialog.
#include <cstdint>

#include "plugins/abi/host_api.h"
#include "plugins/kit/pstr255.h"
#include "plugins/kit/ui/drawing.h"
#include "plugins/kit/ui/images.h"

class CTWU_Window;

class CTWU_Item1 {
 public:
  explicit CTWU_Item1(TW_Control control);
  CTWU_Item1(const CTWU_Item1&) = delete;
  CTWU_Item1& operator=(const CTWU_Item1&) = delete;
  virtual ~CTWU_Item1();
  virtual std::int32_t Draw();
  virtual std::int32_t Click();
  virtual std::int32_t MouseMoved();
  virtual void Spare();
  virtual bool IsOneBased() const;
  virtual std::int32_t GetValue() const;
  virtual void SetValue(std::int32_t v);

  void Attach(TW_Control control);
  TW_Control Control() const { return control_; }
  CTWU_Window* GetWindow() const;
  void NotifyHit(std::int32_t a, std::int32_t b);

 protected:
  TW_Control control_ = nullptr;
  std::int32_t value_ = 0;  // zero-based

 private:
  void Detach();
};

std::int32_t ItemDrawCallback(TW_Control control, TW_Context context);
std::int32_t ItemClickCallback(TW_Control control, TW_Context context, std::int32_t modifiers, std::int32_t h,
                               std::int32_t v);
std::int32_t ItemMouseMovedCallback(TW_Control control, TW_Context context, std::int32_t modifiers, std::int32_t h,
                                    std::int32_t v, std::int32_t phase);

// Through the control's item object; without one false / 0 / nothing.
bool ItemIsOneBased(TW_Control control);
std::int32_t ItemGetValue(TW_Control control);
void ItemSetValue(TW_Control control, std::int16_t v);

// The entries a popup shows.  mode 0 none checked, 1 single choice, 2 or
// more several.
class CTextBase {
 public:
  explicit CTextBase(std::int32_t mode = 0) : mode_(mode) {}
  virtual ~CTextBase() = default;
  virtual PStr255 GetText(std::int32_t index) const;
  virtual bool IsChecked(std::int32_t index) const;
  virtual bool IsEnabled(std::int32_t index) const;
  virtual void SetEnabled(std::int32_t index, bool on);
  virtual void SetChecked(std::int32_t index, bool on);
  virtual std::int32_t Count() const;

  void Select(std::int32_t index);
  // An index out of range unchecks every entry.
  void Uncheck(std::int32_t index);
  std::int32_t Mode() const { return mode_; }

 protected:
  std::int32_t mode_ = 0;
};

// Shared by every popup until its owner gives it a list.
CTextBase& DefaultTextList();

// A popup list on a hidden user view, shown beside its anchor while the
// mouse is down.
class CTWU_Popup : public CTWU_Item1 {
 public:
  // flags & 2: the first entry (not the last) centres on the anchor;
  // flags & 5: 0 left of it, 1 right of it, 4 right edges, 5 left edges aligned.
  explicit CTWU_Popup(TW_Control control);
  ~CTWU_Popup() override;
  std::int32_t Draw() override;
  std::int32_t Click() override;
  std::int32_t MouseMoved() override;

  void SetList(CTextBase* list) { list_ = list ? list : &DefaultTextList(); }
  // The 1-based entry chosen, 0 for none.
  std::int32_t Open(TW_Control anchor, std::int32_t flags, const Rect16* anchorRect);
  std::int32_t HitEntry(Point16 p) const;
  // Empty for an index outside the list.
  Rect16 EntryRect(std::int32_t index) const;
  const Rect16& Frame() const { return frame_; }

 private:
  bool IsSeparator(std::int32_t index) const;
  std::int32_t EntryHeight(std::int32_t index) const;
  void DrawEntry(std::int32_t index, const Rect16& r);

  CTextBase* list_;
  Rect16 size_{}, frame_{};
  std::int32_t lineHeight_ = 0, textWidth_ = 0;
  std::int32_t hilite_ = -1;
};

// Part of the class tree; nothing in the kit makes them.
class CTextLst : public CTextBase {};
class CTWU_Button : public CTWU_Item1, public CTWU_ImgArr {
 public:
  CTWU_Button() = delete;
};
class CTWU_CheckButton : public CTWU_Button {};
class CTWU_TrackButton : public CTWU_Button {};
class CTWU_ScaleButton : public CTWU_Button {};
class CTWU_PushButton : public CTWU_Button {};
class CTWU_BtnPopup : public CTWU_Button, public CTextLst {};
class CTWU_ColorInd : public CTWU_Item1 {
 public:
  CTWU_ColorInd() = delete;
};
class CTWU_PopupLst : public CTWU_Popup {
 public:
  CTWU_PopupLst() = delete;
};
