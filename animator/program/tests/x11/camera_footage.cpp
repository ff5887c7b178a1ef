/*
 * Writes one-colour PNG plates and drives the running program's windows to the chooser that can
 * load them. The window id from OpenCameraDialog feeds OpenFootageChooser. Neither asserts: an
 * empty string means the window never came, so the caller must check it before going on.
 */
#include "animator/program/tests/x11/camera_footage.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace program_test {

bool WritePlates(const fs::path& folder, int width, int height, int count) {
  // Each row is a filter byte 0 and width RGB triples: width 40 gives 1 + 40 * 3 = 121 bytes. The
  // triple 20 c0 40 in hex is kPlateColour's 32,192,64, so the two change together.
  const std::string script =
      "import zlib,struct\n"
      "def c(t,d): return struct.pack('>I',len(d))+t+d+struct.pack('>I',zlib.crc32(t+d)&0xffffffff)\n"
      "raw=b''.join(b'\\x00'+b'\\x20\\xc0\\x40'*" + std::to_string(width) + " for _ in range(" +
      std::to_string(height) + "))\n"
      "for n in range(1," + std::to_string(count + 1) + "):\n"
      "  open('" + folder.string() + "/plate%04d.png'%n,'wb').write(b'\\x89PNG\\r\\n\\x1a\\n'+c(b'IHDR',struct.pack('>IIBBBBB'," +
      std::to_string(width) + "," + std::to_string(height) + ",8,2,0,0,0))"
      "+c(b'IDAT',zlib.compress(raw))+c(b'IEND',b''))\n";
  const std::string command = "python3 -c \"" + script + "\"";
  char last[32];
  std::snprintf(last, sizeof last, "plate%04d.png", count);
  return std::system(command.c_str()) == 0 && fs::exists(folder / last);
}

std::string OpenCameraDialog(ProgramProcess& program, const std::string& frame) {
  const auto shown = [](const char* title) { return PlacedWindow(FirstWindowNamed(TestDisplay(), title)).viewable; };
  if (!SendKeysUntil(frame, "ctrl+a ctrl+e", [&] { return !program.Running() || shown("^Camera 1$"); }))
    return {};
  // The wait above also ends when the program stops, so the window is looked up again.
  const std::string dialog = FirstWindowNamed(TestDisplay(), "^Camera 1$");
  if (dialog.empty()) return {};
  // The light's editor opened over it: the camera's title bar brings it up.
  ClickAt(dialog, 300, 10);
  ::usleep(300000);
  return dialog;
}

std::string OpenFootageChooser(const std::string& dialog) {
  std::string open;
  for (int attempt = 0; attempt < 10 && open.empty(); ++attempt) {
    ClickAt(dialog, kFootageImagesButton[0], kFootageImagesButton[1]);
    // About 2 seconds of polling follow each of up to ten clicks.
    for (int i = 0; i < 20 && (open = FirstWindowNamed(TestDisplay(), "^Open an image:$")).empty(); ++i)
      ::usleep(100000);
  }
  return open;
}

}  // namespace program_test
