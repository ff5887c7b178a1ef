#pragma once
// The whole operations on the open project: start a new one, open one,
// merge another project file into the scene and save.  Each runs behind a
// busy cursor and a status line and either completes or is undone whole.
#include <cstdint>

#include "base/files/fs_locator.h"
#include "base/fw_string.h"

struct Element;

// Alert items of string list 25102.
constexpr std::int16_t kAlertNoCamera = 41;
constexpr std::int16_t kAlertProjectReadFailed = 44;
constexpr std::int16_t kAlertNewProjectFailed = 83;
constexpr std::int16_t kAlertVolumeMissing = 174;
constexpr std::int16_t kAlertDiskFull = 175;
constexpr std::int16_t kAlertWriteFailed = 176;
constexpr std::int16_t kAlertSaveFailed = 177;
constexpr std::int16_t kAlertCurveTooLong = 178;
// String list 10001 item 30: a model file that is no object file.
constexpr std::int16_t kAlertInvalidModelFile = 30;

// A world, a light and a camera, and the project open on the file; false
// after a stop alert.
bool NewProject(const Atlas::FS_Locator& locator);
// Reads the project at the open project's locator and brings the scene up:
// references, model files, meshes, hierarchy.  False when cancelled or
// failed (after the alert that explains it); the caller closes the half-read
// scene.  A project saved without a camera gets the camera a new project
// gets, with a note.
bool OpenProject();
// Merges the elements of another project file into the scene, under
// `parent` when given.  A failure leaves the scene as it was.
bool MergeProjectFromFile(const Atlas::FS_Locator& locator, Element* parent);
// Writes the project to a file through a safe save: the old file is
// replaced only by a whole new one.  An error has been shown when the
// answer is kFailed.  The project's own state is not touched.
enum class ProjectWriteResult { kWritten, kCancelled, kFailed };
ProjectWriteResult WriteProjectFile(const Atlas::FS_Locator& target, const FWString& annotation);
// Writes the project to its file through a safe save: the old file is
// replaced only by a whole new one.  False after the alert of an error (the
// change count then stays) or when the user cancelled.
bool SaveProject(const FWString& annotation);
// False (cancel) without an open project; with `force` saves; otherwise
// asks when there are unsaved changes.
bool SaveProjectIfNeeded(bool force);
