#pragma once
// The File menu (129) and its recent-projects sub-menu (301): the project
// life cycle.  A project always has a file: New names and writes it at once,
// and a scene of another format becomes a project by being written to a new
// project file.
#include <cstdint>

#include "base/files/fs_locator.h"
#include "base/fourcc.h"

class FWUserOp;

// Installs the menus' rules and the recent-projects builder into the menu
// dispatch.
void FileMenu_Install();
void FileMenu_Update(FWUserOp* item);
void FileMenu_Command(std::int16_t menu, std::int16_t item);

// Forgets the project, empties the scene and asks for the menus and windows
// of no project.
void App_CloseProjectSequence();
// Opens the file as the project; a failed read leaves no project and an
// empty scene.
bool App_OpenAsProject(const Atlas::FS_Locator& file);
// The scene file becomes a project written to a file the user names; false
// when cancelled or failed (then no project is open).
bool ImportSceneAsProject(const Atlas::FS_Locator& scene);
void BuildRecentProjectsMenu();
// The project save dialog with the default name; false when cancelled.
bool App_RunProjectSaveDialog(const FWString& defaultName, Atlas::FS_Locator& chosen);
// The type of a chosen file: the registered one for its extension, and when
// that gives none the contents decide (object file, project file).
std::uint32_t App_ResolveFileType(const Atlas::FS_Locator& file);

// File types the project commands tell apart.
constexpr std::uint32_t kFileTypeProject = Atlas::MakeFourCC("AMSU");
constexpr std::uint32_t kFileTypeProjectOld = Atlas::MakeFourCC("AMED");
constexpr std::uint32_t kFileTypeText = Atlas::MakeFourCC("TEXT");
constexpr std::uint32_t kFileTypeFbx = Atlas::MakeFourCC("FBX ");
constexpr std::uint32_t kFileTypeLightWave = Atlas::MakeFourCC("LWSC");
constexpr std::uint32_t kFileTypeObject = Atlas::MakeFourCC("FACT");
constexpr std::uint32_t kFileTypeUnknown = Atlas::MakeFourCC("????");

// String lists of the File menu.
constexpr std::int16_t kSaveDialogTitles = 25115;
constexpr std::int16_t kDefaultFileNames = 30000;
constexpr std::int16_t kNewProjectName = 10;
constexpr std::int16_t kCopyName = 13;
constexpr std::int16_t kQuestionList = 25103;
constexpr std::int16_t kImportAnnotation = 12;
constexpr std::int16_t kMenuTexts = 25200;
constexpr std::int16_t kNoRecentProjects = 3;
constexpr std::int16_t kSaveAsWords = 25201;
constexpr std::int16_t kAlertImagesNotShown = 186;
