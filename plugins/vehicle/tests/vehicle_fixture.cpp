/*
 * Supplies the helpers the tests share: building a stored record word by word, placing it in a
 * host's block behind a key, and working the modal dialogs without a user. Interface() blocks
 * inside 'INTF', so a Driver on an idle timer acts from within the dialog's own loop, answering
 * message boxes and running one User step per tick.
 */
#include "plugins/vehicle/tests/vehicle_fixture.h"

#include "animator/plugin_host/api/dialog_access.h"
#include "animator/plugin_host/api/tw_modal_dialog.h"
#include "framework/idle.h"
#include "framework/modal_stack.h"
#include "framework/view.h"


namespace vehicle_test {

// The highest byte goes first: 0x00010003 becomes 00 01 00 03.
std::vector<unsigned char> BigEndian(const std::vector<Word>& words) {
  std::vector<unsigned char> bytes;
  for (const Word& w : words)
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(std::uint8_t(w.bits >> shift));
  return bytes;
}

// 29 words, 116 bytes. Tests patch them by index, and the wheel count must stay last, as
// RecordWithUnitWheels() relies on it.
std::vector<Word> DefaultRecordWords() {
  return {"VEHC", 0x00010003, 1.0f, 0.0f, 1000.0f, 0.0f, 1, 1, 1, 2, 10.0f, 3.0f, 4.0f, 10.0f, 0, 1,
          0xFFFF0000u,  // the colour's bytes FF FF 00 00 as held
          1, 1e8f, 1e8f, 1e8f, -1e8f, -1e8f, -1e8f, 0.0f, 0.0f, 0.0f, -1, 0};
}

std::vector<Word> RecordWithUnitWheels(int count) {
  std::vector<Word> words = DefaultRecordWords();
  // Set before any wheel is appended, while back() is still the count. Each wheel then adds 12
  // words, so two wheels give 29 + 24 = 53.
  words.back() = count;
  for (int i = 0; i < count; ++i)
    for (Word w : std::vector<Word>{1.0f, 1.0f, 0, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f})
      words.push_back(w);
  return words;
}

// Replaces the whole block, whatever it held.
void SetBlock(VehicleHost& host, std::uint32_t key, const std::vector<unsigned char>& record) {
  host.data.assign(4, 0);
  std::memcpy(host.data.data(), &key, 4);
  host.data.insert(host.data.end(), record.begin(), record.end());
  host.dataPresent = true;
}

std::uint32_t KeyOf(const VehicleHost& host) {
  std::uint32_t key;
  std::memcpy(&key, host.data.data(), 4);
  return key;
}

std::string ItemText(TW_Dialog d, std::int32_t item) {
  const TW_Control c = TW_FindControlByID(d, item);
  char text[1100] = {};
  std::int32_t length = sizeof text;
  if (TW_GetControlType(c) == 10)
    TW_GetEditTextString(c, text, &length);
  else
    TW_GetControlTitle(c, text, &length);
  return text;
}

void Hit(TW_Dialog d, std::int32_t item) { HostApi::ControlOf(TW_FindControlByID(d, item))->NotifyControl(0); }

namespace {

class Driver : public FWIdleTimer {
 public:
  explicit Driver(User& user) : user_(user) {}
  // A null or other topmost view, or a dialog already told to stop, is left for a later tick.
  void Fire() override {
    auto* dialog = dynamic_cast<TW_ModalDialog*>(FWGetModalStack().topmost);
    if (!dialog) return;
    if (dialog->IsDone()) return;
    const TW_Dialog d = dialog->Handle();
    // Item 5, the tab control, marks the settings dialog; anything else is taken for a message box
    // with its text in item 3.
    if (!TW_FindControlByID(d, 5)) {
      user_.boxes.push_back(ItemText(d, 3));
      user_.titles.push_back(dialog->GetTitle().CString());
      TW_StopDialog(d, user_.boxAnswer == 1 ? 1 : 0);
      return;
    }
    // A message box returns earlier and leaves seen_ alone, so coming back to the same dialog is
    // not counted twice.
    if (seen_ != dialog) {
      seen_ = dialog;
      ++user_.settingsShown;
    }
    if (next_ < user_.steps.size()) {
      // Advanced before the step runs, since a box raised by the step lets Fire() be entered
      // again.
      const std::size_t at = next_++;
      user_.steps[at](d);
      return;
    }
    TW_StopDialog(d, user_.ok ? 1 : 0);
  }

 private:
  User& user_;
  std::size_t next_ = 0;
  const void* seen_ = nullptr;
};

}  // namespace

std::int32_t Interface(VehicleHost& host, User& user) {
  Driver driver(user);
  FWIdleTimer::Start(&driver, 5);
  const std::int32_t answer = host.CallPlain(kPlugIn_INTF);
  // The driver lives on this stack frame, so the timer must let go of it before the return.
  FWIdleTimer::Stop(&driver);
  return answer;
}

}  // namespace vehicle_test
