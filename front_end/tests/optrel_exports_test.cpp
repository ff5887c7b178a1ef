// The renderer library shows the front end its entry points only: its own
// copy of the base library never takes the place of the program's.
#include <dlfcn.h>
#include <gtest/gtest.h>

TEST(OptrelExportsTest, OnlyTheEntryPointsAreVisible) {
  void* library = ::dlopen(OPTREL_PATH, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << ::dlerror();
  for (const char* entry : {"_Z10CameraMainPh", "_Z14InitCameraHostPhPFijS_E", "_Z16FinishCameraHostv",
                            "_Z16SetHostCallbacksPFvvEPFiPKcE", "_Z19SetHostPreviewImagePhm",
                            "_Z17SetBridgeWaitHookPFbvE", "_Z13EndPluginRunsv"})
    EXPECT_NE(::dlsym(library, entry), nullptr) << entry;
  // The base library's locator and the renderer's own functions stay inside.
  for (const char* hidden : {"_ZN5Atlas10FS_Locator11SetFromPathEPKc", "_Z13SetHostRecordPh"})
    EXPECT_EQ(::dlsym(library, hidden), nullptr) << hidden;
  ::dlclose(library);
}
