#pragma once
// Names of the renderer front end that other programs (the render slave and
// manager, the animation program) meet too.
namespace Radeda {

// The program file; the renderer process lies beside it.
constexpr const char* kProgramName = "Radeda";
// The control file in the renderer folder that a render slave writes and the
// front end renders when it starts.
constexpr const char* kControlFileName = "Radeda.ccn";
// The title of the front end's window and its application name.
constexpr const char* kApplicationName = "Orvane Radeda";
// The settings file in the front end's "Preferences" folder.
constexpr const char* kSettingsFileName = "Doroda Rozudidurir";
// The plug-in folder, looked up in the renderer folder, then beside the programs.
constexpr const char* kPluginFolderName = "TW Sockets";

}  // namespace Radeda
