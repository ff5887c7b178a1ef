// A receiver of effect output for the tests: writes down what it is given
// into the file named by EFX_RECEIVER_LOG, the settings block into that
// name with ".settings" added.  EFX_RECEIVER_MODE "refuse" answers the
// start with 0; "throw" throws out of every field, "crash" ends the process
// there as a crashing receiver would.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "plugins/abi/effect_output.h"

namespace {

void Log(const std::string& line) {
  const char* path = std::getenv("EFX_RECEIVER_LOG");
  if (!path) return;
  if (std::FILE* f = std::fopen(path, "a")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

bool Mode(const char* mode) {
  const char* m = std::getenv("EFX_RECEIVER_MODE");
  return m && std::string(m) == mode;
}

}  // namespace

#define RECEIVER_ENTRY extern "C" __attribute__((visibility("default")))

RECEIVER_ENTRY int EffectStart(const void* settings, std::uint32_t size) {
  Log("start " + std::to_string(size));
  if (const char* path = std::getenv("EFX_RECEIVER_LOG")) {
    if (std::FILE* f = std::fopen((std::string(path) + ".settings").c_str(), "wb")) {
      std::fwrite(settings, 1, size, f);
      std::fclose(f);
    }
  }
  return Mode("refuse") ? 0 : 1;
}

RECEIVER_ENTRY int EffectProcessField(const void* record) {
  const auto* r = static_cast<const EffectFieldRecord*>(record);
  if (Mode("throw")) throw std::runtime_error("the effects program went away");
  if (Mode("crash")) std::raise(SIGSEGV);
  Log("field " + std::to_string(r->frame) + " " + std::to_string(r->field) + " " + std::to_string(r->width) + "x" +
      std::to_string(r->height) + " flags " + std::to_string(r->flags) + " at " + std::to_string(r->fileFrame) + " " +
      std::to_string(r->offset) + "+" + std::to_string(r->length) + " " + (r->path ? r->path : ""));
  return 1;
}

RECEIVER_ENTRY int EffectRow(const void*) { return 1; }

RECEIVER_ENTRY void EffectDone() { Log("done"); }

RECEIVER_ENTRY void EffectAbort() { Log("abort"); }
