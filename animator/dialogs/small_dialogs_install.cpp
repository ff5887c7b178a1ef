#include "animator/dialogs/small_dialogs_install.h"

#include <string>

#include "animator/dialogs/ask_for_name_services.h"
#include "animator/dialogs/single_value_dialogs.h"

namespace {

class NameSlot final : public AskForNameServices {
 public:
  bool AskForName(std::string& name, std::int32_t maximum) override {
    FWDynamicString text(name.c_str());
    if (!::AskForName(text, maximum)) return false;
    name.assign(text.CString(), text.Length());
    return true;
  }
};

}  // namespace

void SmallDialogs_Install() {
  static NameSlot names;
  AskForNameDialogs::Install(&names);
}

void SmallDialogs_Uninstall() { AskForNameDialogs::Install(nullptr); }
