#pragma once
// Shared by the layer output's tests: a command's output, and what a
// layered PSD holds as the psd-tools summary prints it.
#include <string>

// The command's standard output and error; its wait status in `status`.
std::string Shell(const std::string& command, int* status = nullptr);
// The summary of the PSD: canvas, layer tree, then the pixel of every
// layer at each "x,y" point.
std::string PsdSummary(const std::string& psd, const std::string& points = "");
