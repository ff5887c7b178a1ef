#pragma once
// The dialog a plug-in builds from a layout of its own resource file: a
// framework modal dialog that routes what happens in it to the plug-in's
// callbacks and keeps the plug-in's words for it and its controls.  Every
// callback runs guarded: an exception thrown by plug-in code stops at the
// host's frame.
#include <cstdint>
#include <map>

#include "framework/dialogs.h"
#include "plugins/abi/host_api.h"

class FWView;

class TW_ModalDialog : public FWModalDialog {
 public:
  TW_ModalDialog();
  ~TW_ModalDialog() override;

  // Builds the window from the 'WINT' layout of the current resource file;
  // false when the file has none.
  bool Build(std::int32_t layoutId);
  // Its handle in the table, which the callbacks are given.
  void SetHandle(std::uint32_t id) { handle_ = id; }
  std::uint32_t HandleId() const { return handle_; }
  TW_Dialog Handle() const;
  // The handle of one of its views (lent, going with the dialog); null
  // for a view not in its tree.
  TW_Control ControlHandle(FWView* view) const;
  bool Holds(const FWView* view) const;

  // Ends a running dialog as TW_StopDialog asks.
  void Stop(bool ok);
  // The plug-in freed the dialog: it goes now, or once its run or the
  // callback under way has returned.
  void Release();
  bool InUse() const { return running_ > 0 || calling_ > 0; }
  std::uint8_t Execute();
  void ShowModeless();

  bool DoMouseDown(FWEvent* event) override;
  bool DoControlTracking(FWEventHandler* control, FWEvent* event) override;
  bool DoControl(FWEventHandler* control) override;
  bool DoWindowKey(FWEvent* event) override;
  std::uint8_t GetOKResult(FWView* button) override;

  // Calls plug-in code: the dialog stays while it runs, and whatever it
  // throws ends there.
  template <class F>
  void CallPlugIn(F&& call) {
    ++calling_;
    try {
      call();
    } catch (...) {
    }
    --calling_;
  }

  struct UserCallbacks {
    TW_UserDrawProc draw = nullptr;
    TW_UserClickProc click = nullptr;
    TW_UserMouseProc mouse = nullptr;
  };

  TW_DialogHitProc hitFunction = nullptr;
  TW_KeyFilterProc keyFilter = nullptr;
  TW_ValidateProc validate = nullptr;
  TW_ExtraData extraData = 0;
  std::map<const FWView*, TW_ControlHitProc> controlHits;
  std::map<const FWView*, TW_ListDoubleClickProc> doubleClicks;
  std::map<const FWView*, TW_ListReorderProc> reorders;
  std::map<const FWView*, TW_ExtraData> controlData;
  std::map<const FWView*, UserCallbacks> userControls;

 private:
  void Prepare();
  void ReplacePlaceholders();
  void CallHit(FWView* view);
  bool Validated();
  std::uint32_t handle_ = 0;
  int running_ = 0;
  int calling_ = 0;
  bool released_ = false;
};

// A callback kept for a view in one of the dialog's maps; null removes it.
template <class Map, class Function>
void TW_SetViewCallback(Map& map, const FWView* view, Function function) {
  if (function)
    map[view] = function;
  else
    map.erase(view);
}

// The dialog of a view, when its window is a plug-in dialog; else null.
TW_ModalDialog* TW_DialogOfView(const FWView* view);
// An image going away leaves every list of every plug-in dialog: lists use
// their icons without owning them.
class ImageBuffer;
void TW_ForgetImageInDialogs(const ImageBuffer* image);
// Routes a user control's callbacks to the plug-in's (those its dialog keeps).
class FWUserControl;
void TW_AttachUserControl(FWUserControl* control);
