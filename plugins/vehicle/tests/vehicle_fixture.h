#pragma once
// A vehicle instance on the scripted scene, the user at its dialogs, and
// big-endian words as the stored record and the rig reply lay them out.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "plugins/abi/host_api.h"
#include "plugins/vehicle/tests/vehicle_host.h"

namespace vehicle_test {

// One big-endian word of a layout: an integer, a float, or four bytes as held.
struct Word {
  Word() = default;
  Word(std::uint32_t v) : bits(v) {}
  Word(std::int32_t v) : bits(std::uint32_t(v)) {}
  Word(float f) { std::memcpy(&bits, &f, 4); }
  Word(const char (&code)[5])
      : bits((std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16) |
             (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]))) {}
  std::uint32_t bits = 0;
};
std::vector<unsigned char> BigEndian(const std::vector<Word>& words);
inline std::uint32_t Code(const char* four) {
  return (std::uint32_t(std::uint8_t(four[0])) << 24) | (std::uint32_t(std::uint8_t(four[1])) << 16) |
         (std::uint32_t(std::uint8_t(four[2])) << 8) | std::uint32_t(std::uint8_t(four[3]));
}

// The stored record's words for the defaults (fresh), from the signature to
// the wheel count; each wheel adds 12.
std::vector<Word> DefaultRecordWords();
// The defaults' words with count wheels of axis 0 and a unit box.
std::vector<Word> RecordWithUnitWheels(int count);

// The user at the plug-in's dialogs: each firing of the timer acts on the
// topmost one.  A message box has its text taken and is answered (OK unless
// told); the settings dialog runs the steps, one per firing, then ends.
class User {
 public:
  std::vector<std::function<void(TW_Dialog)>> steps;
  bool ok = true;            // how the settings dialog ends
  int boxAnswer = 1;         // 1 OK, else Cancel
  std::vector<std::string> boxes;  // the message of each box shown
  std::vector<std::string> titles;
  int settingsShown = 0;
};

// Runs one 'INTF' with the user at the dialogs.
std::int32_t Interface(VehicleHost& host, User& user);

std::string ItemText(TW_Dialog d, std::int32_t item);
// The item's hit, as a click or a changed value gives it.
void Hit(TW_Dialog d, std::int32_t item);

// The instance's block: the key word, then the record's bytes.
void SetBlock(VehicleHost& host, std::uint32_t key, const std::vector<unsigned char>& record);
std::uint32_t KeyOf(const VehicleHost& host);

// Offsets in the rig block of the first reply fields (reply offset 0).
inline constexpr std::size_t kReplyLength = 28, kForward = 40, kBodyIndex = 80, kBodyBox = 84, kBodyCentre = 108,
                             kFirstWheel = 120, kWheelBytes = 32;

class VehicleTest : public ::testing::Test {
 protected:
  void SetUp() override { host.dataPresent = false; }
  // A new instance on a scene of the plug-in object alone.
  void Fresh() {
    VehicleHost empty;
    host.scene = empty.scene;
    host.data.clear();
    host.dataPresent = false;
    host.ClearRecords();
  }
  // 'INIT' at frame 0, the box of a fresh record answered.
  void StartAtFrameZero() {
    ASSERT_EQ(host.SetModel(0), 0);  // the frame word of the program's first frame
    ASSERT_EQ(host.Init(), 0);
    User user;
    ASSERT_EQ(Interface(host, user), 0);  // the explanation of a fresh record
  }
  // 'INIT' at frame 0 of a record of these words (not fresh).
  void StartWithRecord(const std::vector<Word>& words) {
    ASSERT_EQ(host.SetModel(0), 0);
    SetBlock(host, 0, BigEndian(words));
    ASSERT_EQ(host.Init(), 0);
  }
  // The program opening a project of the block as it is: 'SETM' at frame 0,
  // 'INIT', 'ICHN', then 'LCHN' as often as told.
  void OpenProject(int loads) {
    ASSERT_EQ(host.SetModel(0), 0);
    ASSERT_EQ(host.Init(), 0);
    PlugInChannelsRecord ichn{};
    ASSERT_EQ(host.Call(kPlugIn_ICHN, ichn), 0);
    for (int i = 0; i < loads; ++i) {
      PlugInLoadChannelsRecord lchn{};
      ASSERT_EQ(host.Call(kPlugIn_LCHN, lchn), 0);
    }
  }
  // Update at frame 0 and OK: the detected layout becomes the record's.
  void UpdateLayout(const std::function<void(TW_Dialog)>& before = {}) {
    User user;
    if (before) user.steps.push_back(before);
    user.steps.push_back([](TW_Dialog d) { Hit(d, 36); });
    ASSERT_EQ(Interface(host, user), 0);
    updateBoxes = user.boxes;
  }
  // The four-wheel car at frame 0, its layout detected and confirmed.
  void CarWithLayout() {
    host.FourWheelCar();
    StartAtFrameZero();
    UpdateLayout();
  }
  std::vector<unsigned char> Stored() const {
    return std::vector<unsigned char>(host.data.begin() + std::min<std::size_t>(4, host.data.size()), host.data.end());
  }

  VehicleHost host;
  std::vector<std::string> updateBoxes;
};

}  // namespace vehicle_test
