#pragma once
// A shell command's output for the tests.
#include <string>

// The command's standard output and error; its wait status in `status`.
std::string Shell(const std::string& command, int* status = nullptr);
