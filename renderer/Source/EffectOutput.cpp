#include "renderer/Source/EffectOutput.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/files/fs_folders.h"
#include "base/files/fs_locator.h"
#include "base/fourcc.h"
#include "plugins/abi/effect_output.h"
#include "renderer/services/errors/UError.h"

namespace {

constexpr ModuleTag kControlTag = Atlas::MakeFourCC("CTRL");
constexpr std::int32_t kFieldFailed = 15;
constexpr const char* kReceiverName = "EffectOutput.so";
constexpr const char* kPluginFolder = "TW Shaders";

// The receiver of the job; all null when none is started.
struct Receiver {
  void* library = nullptr;
  EffectStartProc start = nullptr;
  EffectProcessFieldProc field = nullptr;
  EffectRowProc row = nullptr;
  EffectDoneProc done = nullptr;
  EffectAbortProc abort = nullptr;
};
Receiver gReceiver;

// The plug-in folders in the order they are looked in: the renderer folder's,
// then the one beside the program.
std::string FindReceiver() {
  namespace fs = std::filesystem;
  Atlas::FS_Locator folder;
  Atlas::FS_RendererFolder(folder);
  std::error_code ec;
  std::vector<fs::path> candidates;
  if (const std::string user = folder.PathString(true); !user.empty())
    candidates.push_back(fs::path(user) / kPluginFolder / kReceiverName);
  if (const fs::path program = fs::read_symlink("/proc/self/exe", ec); !ec)
    candidates.push_back(program.parent_path() / kPluginFolder / kReceiverName);
  for (const fs::path& p : candidates)
    if (fs::is_regular_file(p, ec)) return p.string();
  return {};
}

template <class Proc>
Proc Entry(void* library, const char* name) {
  return reinterpret_cast<Proc>(dlsym(library, name));
}

void Close() {
  if (gReceiver.library) dlclose(gReceiver.library);
  gReceiver = Receiver{};
}

// Ends the receiver with one of its end entries; an exception it lets out
// changes nothing more: the job is over either way.
void End(EffectDoneProc end) {
  if (end) {
    try {
      end();
    } catch (...) {
    }
  }
  Close();
}

template <class Proc>
std::int32_t Hand(Proc proc, const void* record) {
  if (!proc) return 0;
  try {
    return proc(record);
  } catch (...) {
    // Thrown across the C boundary: the field is lost, and so is the job.
    UEInternalError(kControlTag, kFieldFailed, 0, nullptr);
    return 0;
  }
}

}  // namespace

std::int32_t InitializeEffect(const unsigned char* settings, std::uint32_t size) {
  Close();
  const std::string path = FindReceiver();
  if (path.empty()) return 0;
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return 0;
  Receiver r;
  r.library = library;
  r.start = Entry<EffectStartProc>(library, "EffectStart");
  r.field = Entry<EffectProcessFieldProc>(library, "EffectProcessField");
  r.row = Entry<EffectRowProc>(library, "EffectRow");
  r.done = Entry<EffectDoneProc>(library, "EffectDone");
  r.abort = Entry<EffectAbortProc>(library, "EffectAbort");
  gReceiver = r;
  if (!r.start || !r.field || !r.done || !r.abort) {
    Close();
    return 0;
  }
  std::int32_t answer = 0;
  try {
    answer = r.start(settings, size);
  } catch (...) {
    answer = 0;
  }
  if (answer == 0) Close();
  return answer;
}

std::int32_t ProcessField(const void* field) { return Hand(gReceiver.field, field); }

std::int32_t ProcessEffectRow(const void* channels) { return Hand(gReceiver.row, channels); }

bool EffectReceiverStarted() { return gReceiver.library != nullptr; }

void EffectDone() { End(gReceiver.done); }

void AbortEffect() { End(gReceiver.abort); }
