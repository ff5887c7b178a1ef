#pragma once
// Camera settings pasted from the clipboard ('TWRS'): another camera's
// rotoscope layers with their channels, read whole first; each selected
// camera then gets copies of them with channels of its own, as creations
// of the Edit menu's undo step.
class CameraSettingsPasteServices;

CameraSettingsPasteServices& CameraSettingsClipboardPaste();
// Installs the reader the Edit menu pastes with; Uninstall takes it out.
void CameraSettingsClipboardPaste_Install();
void CameraSettingsClipboardPaste_Uninstall();
