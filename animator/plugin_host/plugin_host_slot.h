#pragma once
// The plug-in host's answers to the scene (PluginHostServices) and its notice
// passes for the shell (PlugInUpdateServices), installed
// by the program at start-up.

// Installs the plug-in host into the scene's slot; removing it again
// (nullptr install) is the caller's at the end.
void PlugInHost_Install();
void PlugInHost_Remove();
