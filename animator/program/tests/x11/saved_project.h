#pragma once
// The program's services started headless in a test's own process, and a
// project file the program saved read back through its project reader.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace saved_project {

// The program's services over an empty scene on the headless window system,
// its element kinds, folders and file types, as its start makes them.
void StartHeadlessProgram();

// The groups' positions (channel 1010), in the order the scene lists them;
// false, with the reason, when the reader refuses the file.
bool GroupPositions(const std::filesystem::path& project, std::vector<std::array<double, 3>>* out,
                    std::string* why);

}  // namespace saved_project
