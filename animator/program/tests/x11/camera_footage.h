#pragma once
// The camera dialog's footage in the running program's tests: numbered
// plates of one colour written beside the project, and the dialog with its
// Images... file dialog brought up.
#include <string>

#include "animator/program/tests/x11/program_process.h"

namespace program_test {

// The plates' one colour, as PixelAt reads it.
inline const std::string kPlateColour = "32,192,64";

// `count` PNG frames of width x height, plate0001.png on.
bool WritePlates(const fs::path& folder, int width, int height, int count);

// "Camera 1"'s editor, opened from the main frame with every element
// selected and brought up over the light's; empty when it never showed.
std::string OpenCameraDialog(ProgramProcess& program, const std::string& frame);
// The tracking page's Images... button clicked until "Open an image:"
// shows; its window, empty when it never did.
std::string OpenFootageChooser(const std::string& dialog);

// Items of the camera dialog's tracking page, in the dialog's window
// (inside its frame of 3 and title bar of 25).
inline constexpr int kFootageImagesButton[] = {3 + 662, 25 + 62}, kFootagePreview[] = {3 + 682, 25 + 123},
                     kTrackAddButton[] = {3 + 845, 25 + 184};

}  // namespace program_test
