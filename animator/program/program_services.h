#pragma once
// Installs the services of every animator library into the slots through
// which earlier libraries reach them.
void InstallProgramServices();
