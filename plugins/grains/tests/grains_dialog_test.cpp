// The settings dialog on the headless backend through the program's own
// host API: what it shows, what OK and Cancel leave in the record, and the
// file chooser.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "animator/plugin_host/api/dialog_access.h"
#include "animator/plugin_host/api/tw_modal_dialog.h"
#include "framework/file_dialog_services.h"
#include "framework/idle.h"
#include "framework/modal_stack.h"
#include "framework/view.h"
#include "plugins/grains/tests/grains_fixture.h"

namespace grains_test {
namespace {

// Works in the running dialog from the event loop, as a user would, then
// ends it with OK or Cancel.
class UserAtTheDialog : public FWIdleTimer {
 public:
  UserAtTheDialog(std::function<void(TW_Dialog)> work, bool ok) : work_(std::move(work)), ok_(ok) {}
  void Fire() override {
    auto* dialog = dynamic_cast<TW_ModalDialog*>(FWGetModalStack().topmost);
    ASSERT_NE(dialog, nullptr);
    ran = true;
    if (work_) work_(dialog->Handle());
    TW_StopDialog(dialog->Handle(), ok_ ? 1 : 0);
  }
  bool ran = false;

 private:
  std::function<void(TW_Dialog)> work_;
  bool ok_;
};

std::string Text(TW_Dialog d, std::int32_t item) {
  char text[1100] = {};
  std::int32_t length = sizeof text;
  TW_GetEditTextString(TW_FindControlByID(d, item), text, &length);
  return text;
}

void Type(TW_Dialog d, std::int32_t item, const char* text) { TW_SetEditTextString(TW_FindControlByID(d, item), text); }

class ChosenFile : public FileDialogServices {
 public:
  bool RunOpenDialog(const std::string& title, const std::vector<FWFileFilter>&, const std::string&, std::int32_t&,
                     std::string& path) override {
    prompt = title;
    path = "/elsewhere/frames/sequence.img";
    return true;
  }
  bool RunSaveDialog(const std::string&, const std::string&, const std::vector<FWFileFilter>&, std::string&) override {
    return false;
  }
  std::string prompt;
};

class GrainsDialogTest : public GrainsTest {
 protected:
  void SetUp() override {
    GrainsTest::SetUp();
    fs::copy_file(TIDWELL_RESOURCES, Home() / "Tidwell.rsc");
  }
  std::int32_t Run(std::function<void(TW_Dialog)> work, bool ok) {
    UserAtTheDialog user(std::move(work), ok);
    FWIdleTimer::StartOnce(&user, 10);
    host.ClearRecords();
    PlugInPlainRecord intf{};
    const std::int32_t answer = host.Call(kPlugIn_INTF, intf);
    EXPECT_TRUE(user.ran);
    return answer;
  }
};

TEST_F(GrainsDialogTest, ItShowsTheSettingsAndCancelLeavesTheRecordAsItWas) {
  const std::vector<unsigned char> before = host.data;
  std::vector<std::string> shown;
  EXPECT_EQ(Run(
                [&](TW_Dialog d) {
                  for (std::int32_t item : {1003, 1004, 1006, 1007, 1008, 1009, 1013, 1014, 1015})
                    shown.push_back(Text(d, item));
                  shown.push_back(std::to_string(TW_GetControlValue(TW_FindControlByID(d, 1005))));
                  Type(d, 1007, "0.5");
                  Type(d, 1009, "other");
                },
                false),
            4);
  EXPECT_EQ(shown, (std::vector<std::string>{"1", "1", "5", "0.01", "5", "clip", "0", "0", "999999", "1"}));
  EXPECT_EQ(host.data, before);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(GrainsDialogTest, OKTakesTheItemsAndResetsOnlyWhenSomethingChanged) {
  EXPECT_EQ(Run({}, true), 0);
  EXPECT_EQ(host.Count(kHost_RSET), 0);

  ChosenFile chooser;
  FileDialogs::Install(&chooser);
  EXPECT_EQ(Run(
                [](TW_Dialog d) {
                  Type(d, 1007, "0.02");
                  Type(d, 1003, "abc");  // not a number: 0
                  TW_SetControlValue(TW_FindControlByID(d, 1005), 3);
                  Type(d, 1015, "12");
                  HostApi::ControlOf(TW_FindControlByID(d, 1010))->NotifyControl(0);
                },
                true),
            0);
  FileDialogs::Install(nullptr);
  EXPECT_EQ(chooser.prompt, "Enter name of the Image file");
  EXPECT_EQ(host.Count(kHost_RSET), 1);
  const ImageGrainsParams& p = host.P();
  EXPECT_EQ(p.heightScale, 0.02);
  EXPECT_EQ(p.widthFactor, 0.0);
  EXPECT_EQ(p.shape, kGrainCylinder);
  EXPECT_EQ(p.lastFrame, 12);
  EXPECT_STREQ(p.fileName, "sequence");  // the name only: looked up in the plug-in's folder
}

// A stored record whose doubles are not finite and whose name fills its
// field unterminated: the dialog shows the name's first 255 bytes, and OK
// stores numbers and a name of at most 255 bytes.
TEST_F(GrainsDialogTest, ARecordNotFiniteOrUnterminatedOpensAndOKStoresWhatTheDialogHolds) {
  host.P().widthFactor = std::nan("");
  host.P().heightScale = HUGE_VAL;
  std::memset(host.P().fileName, 'a', sizeof host.P().fileName);
  std::string shown;
  const std::string typed(300, 'b');
  EXPECT_EQ(Run(
                [&](TW_Dialog d) {
                  shown = Text(d, 1009);
                  Type(d, 1009, typed.c_str());
                },
                true),
            0);
  EXPECT_EQ(shown, std::string(255, 'a'));
  const ImageGrainsParams& p = host.P();
  EXPECT_TRUE(std::isfinite(p.widthFactor) && std::isfinite(p.heightScale));
  EXPECT_EQ(std::string(p.fileName), typed.substr(0, 255));
  EXPECT_EQ(host.Count(kHost_RSET), 1);
}

TEST_F(GrainsDialogTest, WithoutItsResourceFileTheDialogAnswers6) {
  fs::remove(Home() / "Tidwell.rsc");
  PlugInPlainRecord intf{};
  EXPECT_EQ(host.Call(kPlugIn_INTF, intf), 6);
}

}  // namespace
}  // namespace grains_test
