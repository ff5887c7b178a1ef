#pragma once
// A double of the light kind, which the program installs from a folder above
// the import: light records without channels, so that the reader's ambient
// light and lights are records of their kind.
void LightKindDouble_Install();
void LightKindDouble_Uninstall();
