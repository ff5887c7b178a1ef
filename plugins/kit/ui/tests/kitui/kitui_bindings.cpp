// Item bindings on the test layout's edit texts and controls: texts set and
// read back, values moved both ways, and typing judged by the filter.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "plugins/kit/api/host_api_binding.h"
#include "plugins/kit/ui/bindings.h"
#include "plugins/kit/ui/tests/kitui/kitui_cases.h"
#include "plugins/kit/ui/tests/kitui/kitui_host.h"
#include "plugins/kit/ui/window.h"

namespace kitui {

namespace {

constexpr std::int16_t kNumberEdit = 3, kStringEdit = 5, kCheckBox = 8, kPopup = 10, kTabs = 11;

// One variable of every kind the cases bind.
struct Variables {
  std::int32_t whole = 0;
  std::uint8_t byte = 0;
  double number = 0;
  float single = 0;
  PStr255 text;
  std::uint32_t flags = 0;
};

struct Spec {
  std::uint32_t kind;
  double min, max;
};

// A window over the test layout that binds the items a case gives.
class BindingWindow : public CTWU_Window {
 public:
  BindingWindow() : CTWU_Window(kTestLayout, "Bindings") {}
  bool GetItemBinding(std::int16_t id, ItemBinding& b) override {
    const auto it = specs.find(id);
    if (it == specs.end()) return false;
    b.Init(Address(it->second.kind), it->second.kind, it->second.min, it->second.max);
    return true;
  }
  void* Address(std::uint32_t kind) {
    if (kind == kBindLong) return &vars.whole;
    if (kind == kBindByte || kind == kBindByteLimited) return &vars.byte;
    if (kind == kBindDouble) return &vars.number;
    if (kind == kBindFloat) return &vars.single;
    if (kind == kBindString) return &vars.text;
    return &vars.flags;
  }
  std::string Value(std::uint32_t kind) const {
    char text[300];
    if (kind == kBindLong) std::snprintf(text, sizeof text, "%d", vars.whole);
    else if (kind == kBindByte || kind == kBindByteLimited) std::snprintf(text, sizeof text, "%u", vars.byte);
    else if (kind == kBindDouble) std::snprintf(text, sizeof text, "%g", vars.number);
    else if (kind == kBindFloat) std::snprintf(text, sizeof text, "%g", double(vars.single));
    else if (kind == kBindString) std::snprintf(text, sizeof text, "%d", vars.text.Length());
    else std::snprintf(text, sizeof text, "%x", vars.flags);
    return text;
  }
  std::map<std::int16_t, Spec> specs;
  Variables vars;
};

std::uint32_t Kind(const std::string& word) {
  return word.size() == 4 ? (std::uint32_t(std::uint8_t(word[0])) << 24) | (std::uint32_t(std::uint8_t(word[1])) << 16) |
                                (std::uint32_t(std::uint8_t(word[2])) << 8) | std::uint32_t(std::uint8_t(word[3]))
                          : 0;
}

double Limit(const std::string& word) { return word == "none" ? kNoLimit : std::atof(word.c_str()); }

// <empty> is the empty text, c*n the character c n times, anything else itself.
std::string TextOfWord(const std::string& word) {
  if (word == "<empty>") return "";
  if (word.size() >= 3 && word[1] == '*') return std::string(std::size_t(std::atoi(word.c_str() + 2)), word[0]);
  return word;
}

std::int16_t ItemFor(std::uint32_t kind) { return kind == kBindString ? kStringEdit : kNumberEdit; }

}  // namespace

// text <kind> <min> <max> [from <value>] <text>...: each text set in the
// item and read back into the variable, which starts at value (0).
void BoundTextCase(const Words& words) {
  if (words.size() < 4) return;
  BindingWindow window;
  const std::uint32_t kind = Kind(words[1]);
  const std::int16_t id = ItemFor(kind);
  window.specs[id] = Spec{kind, Limit(words[2]), Limit(words[3])};
  std::size_t next = 4;
  double from = 0;
  if (words.size() > 5 && words[4] == "from") {
    from = std::atof(words[5].c_str());
    next = 6;
  }
  for (; next < words.size(); ++next) {
    window.vars = Variables{};
    window.vars.whole = static_cast<std::int32_t>(from);
    window.vars.number = from;
    window.vars.single = static_cast<float>(from);
    SetText(window.FindControl(id), TextOfWord(words[next]));
    window.ReadItem(id);
    Log("text " + words[1] + " " + words[next] + " -> " + window.Value(kind));
  }
}

// control flag | popup | tabs | same: values moved between variables and
// the check box, the popup, the tab control and an edit text.
void BoundControlCase(const Words& words) {
  if (words.size() < 2) return;
  BindingWindow window;
  if (words[1] == "flag") {
    // The box shows the inverse of bit 2.
    window.specs[kCheckBox] = Spec{kBindFlag, -4, 0};
    const TW_Control box = window.FindControl(kCheckBox);
    for (std::int32_t checked : {1, 0}) {
      window.vars.flags = checked ? 0xFF : 0xF0;
      TW_SetControlValue(box, checked);
      window.ReadItem(kCheckBox);
      Log("flag read checked " + std::to_string(checked) + " -> " + window.Value(kBindFlag));
    }
    for (std::uint32_t flags : {0x4u, 0xFBu}) {
      window.vars.flags = flags;
      window.WriteItem(kCheckBox);
      Log("flag write " + window.Value(kBindFlag) + " -> checked " + std::to_string(TW_GetControlValue(box)));
    }
  } else if (words[1] == "popup") {
    window.specs[kPopup] = Spec{kBindLong, kNoLimit, kNoLimit};
    const TW_Control popup = window.FindControl(kPopup);
    TW_SetControlValue(popup, 0);
    window.ReadItem(kPopup);
    Log("popup host 0 reads " + window.Value(kBindLong));
    TW_SetControlValue(popup, 2);
    window.vars.whole = 1;
    window.WriteItem(kPopup);
    Log("popup write 1 -> host " + std::to_string(TW_GetControlValue(popup)));
  } else if (words[1] == "tabs") {
    // The tab control's value is its panel, as the host numbers it.
    window.specs[kTabs] = Spec{kBindLong, kNoLimit, kNoLimit};
    const TW_Control tabs = window.FindControl(kTabs);
    TW_SetCurrentTabPanel(tabs, 1);
    window.ReadItem(kTabs);
    Log("tabs host 1 reads " + window.Value(kBindLong));
    window.vars.whole = 0;
    window.WriteItem(kTabs);
    Log("tabs write 0 -> host " + std::to_string(TW_GetCurrentTabPanel(tabs)));
  } else if (words[1] == "same") {
    window.specs[kNumberEdit] = Spec{kBindLong, kNoLimit, kNoLimit};
    const TW_Control edit = window.FindControl(kNumberEdit);
    SetText(edit, "7");
    window.vars.whole = 7;
    gSetEditTextCalls = 0;
    window.WriteItem(kNumberEdit);
    Log("same text: set " + std::to_string(gSetEditTextCalls) + " shown " + TextOf(edit));
    window.vars.whole = 8;
    gSetEditTextCalls = 0;
    window.WriteItem(kNumberEdit);
    Log("other text: set " + std::to_string(gSetEditTextCalls) + " shown " + TextOf(edit));
  }
}

// typed <kind> <min> <max> <change>...: the dialog runs with the item's
// text ("0" for a number, empty for a text) erased, each change typed into
// it (<back> a backspace, c*n the character n times, one change each), then
// Return.
void TypedCase(const Words& words) {
  if (words.size() < 4) return;
  BindingWindow window;
  const std::uint32_t kind = Kind(words[1]);
  const std::int16_t id = ItemFor(kind);
  window.specs[id] = Spec{kind, Limit(words[2]), Limit(words[3])};
  TW_SetKeyControl(window.FindControl(id));
  // The caret starts before the text.
  Key(kKeyEnd);
  Key(kKeyBack);
  for (std::size_t i = 4; i < words.size(); ++i) {
    if (words[i] == "<back>") {
      Key(kKeyBack);
    } else if (words[i].size() >= 3 && words[i][1] == '*') {
      const std::string run = TextOfWord(words[i]);
      for (char c : run) Type(std::string(1, c).c_str());
    } else {
      Type(words[i].c_str());
    }
  }
  Key(kKeyReturn);
  const bool ok = window.Run();
  const std::string shown = TextOf(window.FindControl(id));
  Log("typed " + words[1] + " shown '" + (shown.size() > 40 ? std::to_string(shown.size()) + " characters" : shown) +
      "' -> " + window.Value(kind) + " run " + std::to_string(ok));
}

}  // namespace kitui
