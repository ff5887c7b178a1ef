#pragma once
// The start-up check of the camera and light icon models: each is loaded
// once and let go, so a missing or damaged model stops the program with an
// alert naming it instead of failing later in a view.
#include <cstdint>

// The status item of the start-up step that loads the icons.
constexpr std::int16_t kIconsStartUpStep = 13;

// False, after the start-up alert naming the model, when it cannot be read.
bool LoadIconBodyOrAlert(const char* name);
// The four models in order, stopping at the first that fails.
bool App_LoadIconBodies();
