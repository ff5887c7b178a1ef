#pragma once
// What the test shader's interface set-up entry saw.
#include <cstdint>

struct InterfaceSetupSeen {
  std::int32_t calls = 0;
  std::int32_t resourceFile = -1;
  std::int32_t callbackResult = 1;
};
