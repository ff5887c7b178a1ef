#pragma once
// Shared by the layer output's tests: what a layered PSD holds, as the
// psd-tools summary prints it.
#include <string>

#include "shell_command.h"

// The summary of the PSD: canvas, layer tree, then the pixel of every
// layer at each "x,y" point.
std::string PsdSummary(const std::string& psd, const std::string& points = "");
