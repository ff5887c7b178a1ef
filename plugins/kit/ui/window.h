#pragma once
// A plug-in window tied to one host dialog: it is the dialog's extra data,
// moves bound variables into the controls and back, answers the keys and
// tracks a resize grip.  The host runs the modal loop.
#include <cstdint>

#include "plugins/abi/host_api.h"
#include "plugins/kit/pstr255.h"
#include "plugins/kit/ui/drawing.h"

struct ItemBinding;

class CTWU_Win {
 public:
  TW_Dialog Dialog() const { return dialog_; }
  TW_Control FindControl(std::int16_t id) const;
  Point16 GetFrameOffset() const;
  // The host's dialog size is the client area already.
  Point16 GetContentSize() const;
  void SetContentSize(Point16 size);
  void CenterOnMonitor(float fx, float fy);
  // Keeps the stored space bit.
  void SetModifiers(std::int32_t bits);
  std::int32_t Modifiers() const { return modifiers_; }
  void SetMouse(std::int32_t h, std::int32_t v) { mouseH_ = h, mouseV_ = v; }
  void SetMousePhase(std::int32_t phase) { mousePhase_ = phase; }
  std::int32_t MousePhase() const { return mousePhase_; }
  Point16 MousePoint() const;

 protected:
  TW_Dialog dialog_ = nullptr;
  std::int32_t modifiers_ = 0;
  std::int32_t mousePhase_ = 0;
  std::int32_t mouseH_ = 0, mouseV_ = 0;
};

class CTWU_Window : public CTWU_Win {
 public:
  // Over a new dialog from the plug-in's layout dialogId; without one the
  // window is inert.  When no call has the resource file open, it is opened
  // for making the dialog and closed again.
  CTWU_Window(std::int16_t dialogId, const char* title);
  CTWU_Window(const CTWU_Window&) = delete;
  CTWU_Window& operator=(const CTWU_Window&) = delete;
  virtual ~CTWU_Window();

  virtual bool Run();
  virtual void Attach(TW_Dialog dialog, const char* title);
  virtual bool GetItemBinding(std::int16_t id, ItemBinding& b);
  virtual void ItemHit(std::int16_t id);
  virtual void ItemChanged(std::int16_t id);
  virtual std::int32_t KeyDown(std::int32_t key, std::int32_t modifiers);
  virtual void ModifiersChanged(std::int32_t changed);
  virtual void CheckModifiers();
  virtual void TrackItem(std::int16_t id, const Point16* minSize, const Point16* maxSize, bool keepSquare);
  virtual void Resized(std::int16_t dh, std::int16_t dv);
  virtual std::int32_t ButtonHit(std::int16_t id, std::int32_t a, std::int32_t b);
  virtual void WriteAllItems();
  virtual void WriteItem(std::int16_t id);
  virtual void ReadAllItems();
  virtual void ReadItem(std::int16_t id);

  // The id of the first static or edit text whose whole text is text, or -1.
  std::int16_t FindControlWithText(const char* text) const;
  bool SetMarkedText(const char* marker, const PStr255& text);

 protected:
  // For derived windows that attach to a dialog made elsewhere.
  CTWU_Window() = default;
  // An empty text, or no item (-1), leaves the item as it is.
  bool SetItemText(std::int16_t id, const PStr255& text);
  void InstallItemHandlers();
};

// Closes on any push button, with OK only for item 1; "^0" and "^1" items
// take the given texts.
class CTWU_ModalBox : public CTWU_Window {
 public:
  CTWU_ModalBox(std::int16_t dialogId, const PStr255& text0, const PStr255& text1);
  ~CTWU_ModalBox() override;
  void ItemHit(std::int16_t id) override;
};

// The title the message boxes take (empty: none); a caller sets it before a
// box and empties it afterwards.
PStr255& PlugInShell_AlertTitle();

std::int32_t DialogKeyFilter(TW_Dialog dialog, std::int32_t key, std::int32_t modifiers);
std::int32_t ControlHit(TW_Control control, TW_Context context);

// 1 when the box ended with OK, 2 otherwise.
std::int32_t RunMessageBox(std::int16_t dialogId, PStr255 text0, PStr255 text1);
std::int32_t AskQuestion(PStr255 text0, PStr255 text1);
void ShowAlert(PStr255 text0, PStr255 text1);

inline constexpr std::int16_t kQuestionLayout = 8000;
inline constexpr std::int16_t kAlertLayout = 9000;
