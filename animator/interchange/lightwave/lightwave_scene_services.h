#pragma once
// Puts the LightWave scene import into the File menu's scene import slot.
void LightWaveScene_Install();
void LightWaveScene_Uninstall();
