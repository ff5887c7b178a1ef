/*
 * Starts and stops the program's base modules by counting their users: the first acquisition runs
 * the start-up steps and the last release the shutdown steps. Modules nest by acquiring each other
 * as steps. With both AtlasStartup and AtlasEnvStartup active, fileSystemCount is 2, so ending one
 * leaves the file system up.
 */
#include "base/files/atlas_modules.h"

#include <functional>
#include <initializer_list>
#include <utility>

#include "base/files/fs_file_types.h"
#include "base/files/fs_folders.h"

namespace {

using Step = std::pair<std::function<void()>, std::function<void()>>;  // do, undo

std::int32_t coreCount = 0, fileSystemCount = 0, startupCount = 0, environmentCount = 0;

// Runs the start-up steps on the first acquisition; when one raises, the steps
// done are undone in reverse order, the count is taken back and the failure
// propagates.
void Acquire(std::int32_t& counter, std::initializer_list<Step> steps) {
  if (!InitCounterAcquire(counter)) return;
  const Step* done = steps.begin();
  try {
    // done advances after a step returns, so a step that raises is not itself undone.
    for (; done != steps.end(); ++done) done->first();
  } catch (...) {
    while (done != steps.begin()) (--done)->second();
    // Without this the next acquisition would find a count above zero and skip the steps.
    --counter;
    throw;
  }
}

void Release(std::int32_t& counter, std::initializer_list<std::function<void()>> steps) {
  if (!InitCounterRelease(counter)) return;
  for (const auto& step : steps) step();
}

void Nothing() {}

}  // namespace

bool InitCounterAcquire(std::int32_t& counter) { return counter++ == 0; }

bool InitCounterRelease(std::int32_t& counter) { return counter-- == 1; }

void AtlasAcquireModule() { Acquire(coreCount, {}); }

void AtlasReleaseModule() { Release(coreCount, {}); }

void FS_ModuleAcquire() {
  // If creating the file type registry raises, the folder registry is cleared and then the core
  // released. The last step needs no undo, as no later step can fail.
  Acquire(fileSystemCount, {{AtlasAcquireModule, AtlasReleaseModule},
                            {Atlas::FS_CreateFolderRegistry, Atlas::FS_ClearFolderRegistry},
                            {Atlas::FS_CreateFileTypeRegistry, Atlas::FS_ClearFileTypes},
                            {Atlas::FS_RegisterStandardFolders, Nothing}});
}

void FS_ModuleRelease() {
  Release(fileSystemCount, {Atlas::FS_ClearFileTypes, Atlas::FS_ClearFolderRegistry, AtlasReleaseModule});
}

void AtlasStartup() { Acquire(startupCount, {{AtlasAcquireModule, AtlasReleaseModule}, {FS_ModuleAcquire, FS_ModuleRelease}}); }

void AtlasShutdown() { Release(startupCount, {FS_ModuleRelease, AtlasReleaseModule}); }

void AtlasEnvStartup() { Acquire(environmentCount, {{FS_ModuleAcquire, FS_ModuleRelease}}); }

void AtlasEnvShutdown() { Release(environmentCount, {FS_ModuleRelease}); }
