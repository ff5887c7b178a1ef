#pragma once
// A project file the program saved, read back in the test's own process
// through the program's project reader on the headless window system.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace saved_project {

// The groups' positions (channel 1010), in the order the scene lists them;
// false, with the reason, when the reader refuses the file.
bool GroupPositions(const std::filesystem::path& project, std::vector<std::array<double, 3>>* out,
                    std::string* why);

}  // namespace saved_project
