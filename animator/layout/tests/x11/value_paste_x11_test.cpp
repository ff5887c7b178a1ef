// The road of a paste from other programs on the test display: xclip owns
// the CLIPBOARD with a text, or with a value table under the private target,
// and the sheet takes what it serves.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "animator/channels/curves/curve_block.h"
#include "animator/channels/curves/curve_evaluate.h"
#include "animator/channels/curves/project_time.h"
#include "animator/layout/layout_copy_values.h"
#include "animator/layout/tests/copy_values_fixture.h"
#include "animator/layout/value_paste.h"
#include "base/byte_order.h"
#include "framework/x11/x11_clipboard.h"

namespace layout_test {
namespace {

Display* Connect(const char* name) {
  for (int attempt = 0; name && attempt < 100; ++attempt) {
    if (Display* d = XOpenDisplay(name)) return d;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return nullptr;
}

// xclip serving the file under the target in the foreground of a shell
// job, its output away from the test's (ctest waits for every writer);
// answers its process id once it owns the clipboard, else 0.
pid_t XclipOffers(Display* d, const std::string& display, const std::string& target, const std::string& file) {
  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  const Window before = XGetSelectionOwner(d, clipboard);
  const std::string command = "DISPLAY=" + display + " xclip -quiet -selection clipboard -t '" + target + "' -i '" +
                              file + "' </dev/null >/dev/null 2>&1 & echo $!";
  FILE* shell = popen(command.c_str(), "r");
  if (!shell) return 0;
  long pid = 0;
  const bool read = std::fscanf(shell, "%ld", &pid) == 1;
  pclose(shell);
  if (!read || pid <= 0) return 0;
  for (int i = 0; i < 200; ++i) {
    const Window owner = XGetSelectionOwner(d, clipboard);
    if (owner != None && owner != before) return pid_t(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid_t(pid), SIGTERM);
  return 0;
}

std::string Scratch(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const char* home = std::getenv("HOME");
  const std::string path = std::string(home ? home : "/tmp") + "/" + name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

TEST_F(CopyValuesTest, ThePasteTakesAnotherProgramsTextAndItsValueTable) {
  const char* display = std::getenv("SUITE_TEST_DISPLAY");
  ASSERT_NE(display, nullptr) << "SUITE_TEST_DISPLAY is not set: the X11 tests need the display that "
                                 "scripts/test.sh starts (Xvfb)";
  Display* owner = Connect(display);
  ASSERT_NE(owner, nullptr);
  FWSetSystemClipboard(std::make_unique<FWX11Clipboard>(owner));
  OpenSheet(camera, 2);
  const std::int32_t x = SheetRow(1012, 0x200);
  ASSERT_GT(x, 0);
  CurveBlock* curve = Channel_GetCurve(position, 2);
  auto at = [&](std::int32_t f) { return Curve_ValueAtFrame(curve, f, Time_FrameToTime(f), Time_FrameToTime(f), 0); };

  const std::string text = "5\t6";
  const pid_t textOwner = XclipOffers(owner, display, "UTF8_STRING", Scratch("paste.txt", {text.begin(), text.end()}));
  ASSERT_NE(textOwner, 0);
  Select(x, 3, x, 3);
  ASSERT_TRUE(Layout_PasteValues(Model()));
  EXPECT_EQ(at(3), 5);
  EXPECT_EQ(at(4), 6);

  // A table whose second value claims 4000 bytes of a 40-byte block.
  std::vector<std::uint8_t> table(40, 0);
  for (auto [at, v] : {std::pair{0, 4u}, std::pair{4, 1u}, std::pair{8, 2u}, std::pair{12, 2u}, std::pair{20, 8u},
                       std::pair{36, 4000u}})
    Atlas::StoreLE32(table.data() + at, v);
  Atlas::StoreLE16(table.data() + 16, 8);
  Atlas::StoreLE16(table.data() + 32, 8);
  const double value = 42;
  std::uint64_t bits;
  std::memcpy(&bits, &value, 8);
  Atlas::StoreLE64(table.data() + 24, bits);
  const pid_t tableOwner = XclipOffers(owner, display, kValueTableSystemTarget, Scratch("paste.twsp", table));
  kill(textOwner, SIGTERM);
  ASSERT_NE(tableOwner, 0);
  Select(x, 7, x, 8);
  ASSERT_TRUE(Layout_PasteValues(Model()));
  EXPECT_EQ(at(7), 42);
  EXPECT_EQ(at(8), 80);

  kill(tableOwner, SIGTERM);
  FWSetSystemClipboard(std::make_unique<FWMemorySystemClipboard>());
  XCloseDisplay(owner);
}

}  // namespace
}  // namespace layout_test
