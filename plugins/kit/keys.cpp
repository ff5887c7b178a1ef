#include "plugins/kit/keys.h"

#include <dlfcn.h>

namespace {

using KeyDownProc = std::int32_t (*)(std::int32_t key);

// Looked up in the program until found, as the forwarders do.
bool KeyDown(std::int32_t key) {
  static KeyDownProc proc = nullptr;
  if (!proc) {
    static void* const program = dlopen(nullptr, RTLD_LAZY);
    if (program) proc = reinterpret_cast<KeyDownProc>(dlsym(program, "TWX_IsKeyDownNow"));
  }
  return proc && proc(key) != 0;
}

}  // namespace

std::uint16_t ReadModifierKeys() {
  std::uint16_t bits = 0;
  if (KeyDown(0x20)) bits |= kModifierSpace;
  if (KeyDown(0x10)) bits |= kModifierShift;
  if (KeyDown(0x12)) bits |= kModifierAlt;
  if (KeyDown(0x70)) bits |= kModifierF1;
  return bits;
}

bool IsEscapeDown() { return KeyDown(0x1B); }
