#pragma once
// The Element Tools menu (133): the link tool, unlinking and relinking the
// selected full elements, and the model-axis dialog of the selected groups,
// each as its tools-palette button runs it.  The layout's hide mark and the
// link dialog wait for their commands and keep the resource's state.
#include <cstdint>

class FWUserOp;

constexpr std::int16_t kMenuElementTools = 133;

void ElementToolsMenu_Update(FWUserOp* item);
void ElementToolsMenu_Command(std::int16_t menu, std::int16_t item);
void ElementToolsMenu_Install();
