// Windows and modal boxes on the host's dialogs: keys, runs, placement,
// the resize grip and the message boxes, driven as a user drives them.
#include <cstdlib>
#include <string>
#include <vector>

#include "plugins/kit/api/host_api_binding.h"
#include "plugins/kit/plugin_shell.h"
#include "plugins/kit/ui/bindings.h"
#include "plugins/kit/ui/tests/kitui/kitui_cases.h"
#include "plugins/kit/ui/tests/kitui/kitui_host.h"
#include "plugins/kit/ui/window.h"

namespace kitui {

namespace {

constexpr std::int16_t kEdit = 3, kMarker = 6, kMarkerInside = 7, kCheckBox = 8, kPopup = 10, kString = 5,
                       kGrip = 14, kOtherButton = 15;

std::string N(std::int32_t v) { return std::to_string(v); }

// The centre of an item, in the dialog's coordinates.
Point Centre(TW_Dialog dialog, std::int16_t id) {
  TW_Rect r{};
  TW_GetControlBounds(TW_FindControlByID(dialog, id), &r);
  return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class KeyWindow : public CTWU_Window {
 public:
  KeyWindow() : CTWU_Window(kTestLayout, "Keys") {}
  std::int32_t KeyDown(std::int32_t key, std::int32_t modifiers) override {
    const std::int32_t answer = CTWU_Window::KeyDown(key, modifiers);
    Log("key " + N(key) + " -> " + N(answer));
    return answer;
  }
  void ItemHit(std::int16_t id) override {
    Log("hit " + N(id));
    CTWU_Window::ItemHit(id);
  }
};

struct Bound {
  std::int32_t whole = 5, choice = 2;
  std::uint32_t flags = 0;
  PStr255 text = PStrFrom("abc");
};

class RunWindow : public CTWU_Window {
 public:
  explicit RunWindow(bool scribble) : CTWU_Window(kTestLayout, "Run"), scribble_(scribble) {}
  bool GetItemBinding(std::int16_t id, ItemBinding& b) override {
    if (id == kEdit) b.BindLong(&vars.whole, 0, 100);
    else if (id == kCheckBox) b.BindFlag(&vars.flags, 4);
    else if (id == kPopup) b.BindLong(&vars.choice, kNoLimit, kNoLimit);
    else if (id == kString) b.Init(&vars.text, kBindString, kNoLimit, 32);
    else return false;
    return true;
  }
  // Once the items show the variables, the variables take other values: an
  // OK must read every item back, touched or not.
  void WriteAllItems() override {
    CTWU_Window::WriteAllItems();
    if (!scribble_) return;
    vars.whole = -1;
    vars.choice = -1;
    vars.flags = 4;
    vars.text = PStrFrom("scribbled");
  }
  std::string Values() const {
    return "whole " + N(vars.whole) + " flags " + N(std::int32_t(vars.flags)) + " choice " + N(vars.choice) +
           " text " + PStrChars(vars.text);
  }
  Bound vars;

 private:
  bool scribble_;
};

// A modal box that logs the hits it is given.
class LoggingBox : public CTWU_ModalBox {
 public:
  using CTWU_ModalBox::CTWU_ModalBox;
  void ItemHit(std::int16_t id) override {
    Log("box hit " + N(id));
    CTWU_ModalBox::ItemHit(id);
  }
};

class GripWindow : public CTWU_Window {
 public:
  GripWindow() : CTWU_Window(kTestLayout, "Grip") {}
  void Resized(std::int16_t dh, std::int16_t dv) override {
    ++resized;
    Log("resized " + N(dh) + " " + N(dv));
  }
  int resized = 0;
};

// Asks the question box from inside its own button's callback, and a
// second time from inside the inner box's key filter.
class AskingWindow : public CTWU_Window {
 public:
  AskingWindow() : CTWU_Window(kTestLayout, "Asking") {}
  void ItemHit(std::int16_t id) override {
    if (id != kOtherButton) return CTWU_Window::ItemHit(id);
    Key(kKeyReturn);  // for the box, in front when it reads it
    answers += N(AskQuestion(PStrFrom("Inner?"), PStrFrom(""))) + " ";
    Key(kKeyEscape);  // then this window
  }
  std::string answers;
};

std::string Size(const CTWU_Win& window) {
  const Point16 size = window.GetContentSize();
  return N(size.h) + " " + N(size.v);
}

}  // namespace

// The question box, its text item read while it shows and its pixels on
// the screen looked at (dark ink on light paper: drawn), then Return.  KITUI_RETURN_AFTER_MS holds it open longer,
// to look at it.
void QuestionCase(const Words&) {
  static std::string shown;
  static int ink = 0, paper = 0;
  CTWU_ModalBox box(kQuestionLayout, PStrFrom("Replace the baked frames?"), PStrFrom("They cannot be restored."));
  const char* after = std::getenv("KITUI_RETURN_AFTER_MS");
  const bool ok = RunWith(box, after ? std::atoi(after) : 20, [](TW_Dialog dialog) {
    const TW_Control text = TW_FindControlByID(dialog, 3);
    shown = TextOf(text);
    TW_Rect r{};
    TW_GetControlBounds(text, &r);
    for (std::int32_t v = r.top; v < r.bottom; ++v)
      for (std::int32_t h = r.left; h < r.right; ++h) {
        const std::int32_t pixel = DialogPixel(dialog, h, v);
        if (pixel < 0) continue;
        const bool dark = (pixel & 0xFF) < 0x80 && ((pixel >> 8) & 0xFF) < 0x80 && (pixel >> 16) < 0x80;
        (dark ? ink : paper) += 1;
      }
    DialogKeyFilter(dialog, 13, 0);
  });
  Log("question " + N(ok ? 1 : 2) + " " + shown);
  Log("question text drawn " + N(ink > 0 && paper > ink));
}

// Enter with OK disabled, a letter, then Escape.
void KeysCase(const Words&) {
  KeyWindow window;
  TW_SetControlEnable(window.FindControl(1), 0);
  Key(kKeyEnter);
  Key('X', "x");
  Key(kKeyEscape);
  Log("run " + N(window.Run()));
}

// run cancel | ok: a change typed into the number, then Escape or Return.
void RunCase(const Words& words) {
  const bool ok = words.size() >= 2 && words[1] == "ok";
  RunWindow window(ok);
  TW_SetKeyControl(window.FindControl(kEdit));
  Key(kKeyEnd);
  Key(kKeyBack);
  Type("9");
  Key(ok ? kKeyReturn : kKeyEscape);
  const bool result = window.Run();
  Log("run " + N(result) + " " + window.Values());
}

// The dialog made 400 x 300 and centred again.
void CentreCase(const Words&) {
  CTWU_Window window(kTestLayout, "Centre");
  window.SetContentSize(Point16{300, 400});
  window.CenterOnMonitor(0.5f, 0.5f);
  TW_Rect screen{};
  TW_GetMonitorBounds(&screen);
  std::int32_t h = 0, v = 0;
  TW_GetDialogPosition(window.Dialog(), &h, &v);
  Log("screen " + N(screen.right) + " " + N(screen.bottom) + " size " + Size(window) + " at " + N(h) + " " + N(v));
}

// grip up | drag | limits: the grip tracked with the button already up,
// dragged by 5 pixels, or dragged 40 with a minimum above the maximum.
void GripCase(const Words& words) {
  if (words.size() < 2) return;
  GripWindow window;
  TW_ShowDialogModeless(window.Dialog());
  const Point c = Centre(window.Dialog(), kGrip);
  if (words[1] == "up") {
    Released(window.Dialog(), c);
    window.TrackItem(kGrip, nullptr, nullptr, false);
  } else if (words[1] == "drag") {
    Drag(window.Dialog(), {c, {c.h + 5, c.v + 5}});
    window.TrackItem(kGrip, nullptr, nullptr, false);
  } else if (words[1] == "limits") {
    const Point16 minimum{400, 500}, maximum{320, 420};
    Drag(window.Dialog(), {c, {c.h + 40, c.v + 40}});
    window.TrackItem(kGrip, &minimum, &maximum, false);
  }
  Log("grip " + words[1] + " size " + Size(window) + " resized " + N(window.resized));
}

// box markers | empty | clicks | ok: the markers filled from the texts, an
// empty text, and the box run with clicks on its items.
void ModalBoxCase(const Words& words) {
  if (words.size() < 2) return;
  const bool empty = words[1] == "empty";
  LoggingBox box(kTestLayout, PStrFrom(empty ? "" : "Hello"), PStrFrom(""));
  if (words[1] == "markers" || empty) {
    Log("box " + words[1] + ": marker '" + TextOf(box.FindControl(kMarker)) + "' inside '" +
        TextOf(box.FindControl(kMarkerInside)) + "' found " + N(box.FindControlWithText("^0")));
  } else if (words[1] == "clicks") {
    const bool ok = RunWith(box, 20, [](TW_Dialog d) {
      const Point check = Centre(d, kCheckBox), other = Centre(d, kOtherButton);
      Click(d, check.h, check.v);
      Click(d, other.h, other.v);
    });
    Log("box clicks: run " + N(ok));
  } else if (words[1] == "ok") {
    const bool ok = RunWith(box, 20, [](TW_Dialog d) {
      const Point button = Centre(d, 1);
      Click(d, button.h, button.v);
    });
    Log("box ok: run " + N(ok));
  }
}

// message ask-ok | ask-cancel | alert
void MessageBoxCase(const Words& words) {
  if (words.size() < 2) return;
  if (words[1] == "ask-ok" || words[1] == "ask-cancel") {
    Key(words[1] == "ask-ok" ? kKeyReturn : kKeyEscape);
    Log("message " + words[1] + " -> " + N(AskQuestion(PStrFrom("Go on?"), PStrFrom(""))));
  } else if (words[1] == "alert") {
    static std::string shown;
    TW_Timer timer = TW_MakeTimer();
    TW_SetTimerFunction(timer, [](TW_Timer) -> std::int32_t {
      const TW_Dialog front = FrontDialog();
      shown = TextOf(TW_FindControlByID(front, 3));
      Key(kKeyReturn);
      return 0;
    });
    TW_StartOneShotTimer(timer, 20);
    ShowAlert(PStrFrom("The frames are gone."), PStrFrom(""));
    TW_DestroyTimer(timer);
    Log("message alert shows '" + shown + "'");
  }
}

}  // namespace kitui

namespace kitui {

// nested: a question box asked from inside a running window's button
// callback answers its own key, and the window then takes its own.
void NestedCase(const Words&) {
  static AskingWindow* window = nullptr;
  AskingWindow asking;
  window = &asking;
  const bool ok = RunWith(asking, 20, [](TW_Dialog dialog) {
    const Point other = Centre(dialog, kOtherButton);
    Click(dialog, other.h, other.v);
  });
  Log("nested: inner " + window->answers + "outer " + N(ok) + " dialog live " + N(TW_GetDialogExtraData(asking.Dialog()) != 0));
}

// missing: a window and a message box over a layout the plug-in does not
// have: inert, each call answers nothing, and the box answers Cancel.
void MissingLayoutCase(const Words&) {
  CTWU_Window window(4242, "Missing");
  window.CenterOnMonitor(0.5f, 0.5f);
  window.SetContentSize(Point16{100, 100});
  window.TrackItem(kGrip, nullptr, nullptr, true);
  window.WriteAllItems();
  window.ReadAllItems();
  const std::int32_t key = window.KeyDown(kKeyReturn, 0);
  const bool ran = window.Run();
  Log("missing: dialog " + N(window.Dialog() != nullptr) + " size " + Size(window) + " key " + N(key) + " run " +
      N(ran) + " box " + N(RunMessageBox(4242, PStrFrom("Lost?"), PStrFrom(""))));
}

// attach: a window moved to a second dialog; the first, which was the
// window's, names it no longer.
void AttachCase(const Words&) {
  CTWU_Window window(kTestLayout, "First");
  const TW_Dialog first = window.Dialog();
  const TW_Dialog second = TW_MakeDialog(PlugInShell_ResourceFile(), kTestLayout);
  window.Attach(second, "Second");
  const auto names = [&](TW_Dialog d) { return N(TW_GetDialogExtraData(d) == reinterpret_cast<TW_ExtraData>(&window)); };
  Log("attach: first names the window " + names(first) + ", second " + names(second));
}

}  // namespace kitui
