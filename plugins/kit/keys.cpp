#include "plugins/kit/keys.h"

#include <dlfcn.h>

namespace {

// Looked up in the program until found, as the forwarders do.
template <class F>
F Bound(F& cache, const char* name) {
  if (!cache) {
    static void* const program = dlopen(nullptr, RTLD_LAZY);
    if (program) cache = reinterpret_cast<F>(dlsym(program, name));
  }
  return cache;
}

bool KeyDown(std::int32_t key) {
  using Proc = std::int32_t (*)(std::int32_t);
  static Proc proc = nullptr;
  const Proc f = Bound(proc, "TWX_IsKeyDownNow");
  return f && f(key) != 0;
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

bool PeekLeftButtonDown(std::int32_t& h, std::int32_t& v, TW_Dialog dialog) {
  using Proc = std::int32_t (*)(std::int32_t*, std::int32_t*, TW_Dialog);
  static Proc proc = nullptr;
  const Proc f = Bound(proc, "TWX_PeekLeftButtonDown");
  return f && f(&h, &v, dialog) != 0;
}
