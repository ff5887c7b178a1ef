#pragma once
// The Element Tools menu (133): the link tool, unlinking and relinking the
// selected full elements, and the model-axis dialog of the selected groups,
// each as its tools-palette button runs it; the children of the selected
// full elements hidden in the layout window or shown again, and the link
// dialog on the first of them, each enabled while its owner is installed.
#include <cstdint>

class FWUserOp;

constexpr std::int16_t kMenuElementTools = 133;

void ElementToolsMenu_Update(FWUserOp* item);
void ElementToolsMenu_Command(std::int16_t menu, std::int16_t item);
void ElementToolsMenu_Install();
