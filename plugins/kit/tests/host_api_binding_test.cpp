// The binding in a program without the host API (this test program): a
// name the program lacks answers the function's failure value without a
// call and is looked up again on each use, so a name that a library loaded
// later brings is found then, and kept.
#include "plugins/kit/api/host_api_binding.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace {

TEST(HostApiBinding, AMissingNameAnswersItsFailureUntilTheProgramHasIt) {
  struct Missing {
    const char* name;
    std::function<std::intptr_t()> call;
    std::intptr_t failure;
  };
  TW_Rect rect{1, 2, 3, 4};
  const Missing cases[] = {
      {"GetAPIVersion", [] { return std::intptr_t(TW_GetAPIVersion()); }, 0},
      {"GetRectWidth", [&] { return std::intptr_t(TW_GetRectWidth(&rect)); }, 0},
      {"SetRect", [&] { return reinterpret_cast<std::intptr_t>(TW_SetRect(&rect, 5, 6, 7, 8)); },
       reinterpret_cast<std::intptr_t>(&rect)},  // its rectangle, unchanged
      {"StartOneShotTimer", [] { return std::intptr_t(TW_StartOneShotTimer(nullptr, 10)); }, -1},
      {"GradientControlRequest", [] { return std::intptr_t(TW_GradientControlRequest(nullptr, 100, 0, nullptr)); }, -1},
  };
  for (const Missing& m : cases) {
    for (int use = 0; use < 2; ++use) {
      const int before = PlugInHostApiLookups();
      EXPECT_EQ(m.call(), m.failure) << m.name;
      EXPECT_EQ(PlugInHostApiLookups() - before, 1) << m.name << ": looked up again on use " << use;
    }
  }
  EXPECT_EQ(rect.left, 1);  // nothing ran

  void* library = dlopen(LATE_HOST_NAME, RTLD_NOW | RTLD_GLOBAL);
  ASSERT_NE(library, nullptr) << dlerror();
  int before = PlugInHostApiLookups();
  EXPECT_EQ(TW_GradientControlRequest(nullptr, 100, 0, nullptr), 107);
  EXPECT_EQ(PlugInHostApiLookups() - before, 1);
  before = PlugInHostApiLookups();
  EXPECT_EQ(TW_GradientControlRequest(nullptr, 101, 0, nullptr), 108);
  EXPECT_EQ(PlugInHostApiLookups() - before, 0);  // kept
}

}  // namespace
