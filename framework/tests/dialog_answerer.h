#pragma once
// A user in front of the headless screen: a window below the dialogs that,
// each time it is painted while a dialog runs, reads the frontmost dialog's
// texts and button titles and answers with the next key.  Paints come after
// the input waiting, so each answer is given to the dialog it was meant for.

#include <deque>
#include <string>
#include <vector>

#include "framework/controls/push_button.h"
#include "framework/controls/static_text.h"
#include "framework/headless/headless_window_system.h"
#include "framework/tests/headless_fixture.h"
#include "framework/tree_node.h"

class DialogAnswerer : public TestWindow {
 public:
  explicit DialogAnswerer(CallLog* log) : TestWindow(log, "answerer", {0, 0, 10, 10}) {}

  // The key the next dialog gets (the character it types, when any).
  void Answer(std::uint16_t virtualKey, const std::string& text = {}) {
    keys_.push_back({virtualKey, text});
    Ws().Invalidate(GetNativeWindow());
  }

  void Draw(FWEvent*, FWDrawContext*) override {
    FWWindow* dialog = FWGetFrontWindow();
    if (keys_.empty() || !dialog || dialog == this || dialog->GetLayer() != 1) return;
    std::vector<std::string> texts;
    PreorderTraversal<FWView> walk(dialog->ViewMngr().GetViewTree());
    for (FWView* v = walk.First(); v; v = walk.Next()) {
      if (auto* t = dynamic_cast<StaticText*>(v)) texts.push_back("StaticText:" + std::string(t->GetLabelText().CString()));
      if (auto* b = dynamic_cast<PushButton*>(v)) {
        FWStr<63> name;
        b->GetClassName(name);
        texts.push_back(std::string(name.CString()) + ":" + b->GetTitle().CString());
      }
    }
    seen.push_back(texts);
    const Key key = keys_.front();
    keys_.pop_front();
    Ws().SetFocus(0);  // keys go to the frontmost window
    Ws().InjectKeyDown(key.virtualKey, key.text);
    Ws().InjectKeyUp(key.virtualKey);
    // The next dialog gets the next answer.
    if (!keys_.empty()) Ws().Invalidate(GetNativeWindow());
  }

  // What each dialog answered showed.
  std::vector<std::vector<std::string>> seen;

 private:
  struct Key {
    std::uint16_t virtualKey;
    std::string text;
  };
  static FWHeadlessWindowSystem& Ws() { return static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem()); }
  std::deque<Key> keys_;
};
