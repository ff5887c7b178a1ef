#pragma once
// Starting and stopping a framework program on the platform: the program's
// record, the interface scale, the resource file beside the executable and
// the main frame window.
#include <cstdint>
#include <string>

struct FWPlatform {
  // Reference number of the application resource file; -1 while none is open.
  int resourceFile = -1;
  // Set by the program's entry: the platform start then runs with the
  // application's construction.  An application made without the entry (a
  // test that installs its own window system) starts nothing of it.
  bool instance = false;
  // The long name: the main frame's title.
  std::string applicationName = "Framework Application";
  bool startMaximized = false;
  // The executable the resource file is looked for beside; empty: the
  // running one (/proc/self/exe).
  std::string executable;
  // Set when the platform start failed (no resource file): the program ends
  // with status 1.
  bool startFailed = false;
};

FWPlatform& FWGetPlatform();

// Pixels per inch of the screen, the larger of the two directions: pixels
// divided by whole inches of its reported size (mm / 25.38, truncated); a
// direction that reports less than one inch counts as 96.
int FWGetScreenDPI();
// The interface scale from the minimum-font-size preference: with its flag
// off, dpi x size / 648, taken only when above 1.
void FWApplyInterfaceScale();

// The global services: the movie services, the clipboard and the number
// grammars.  True even when the movie services did not start.
bool FWStartFramework();

// The resource file of an executable path: ".rsrc" in place of the file
// name's extension, or appended when the file name has none.
std::string FWResourceFilePathFor(const std::string& executable);
// The resource file of the executable (the platform record's, else the
// running one); true when it can be read.
bool FWFindResourceFile(std::string& path);

// Sets the region flag from the version resource 'vers' 1 of the open
// resource files: on when its region code is not the US one (0).  Without
// the resource the flag stays as it is.
void FWSetRegionFromVersion();

// The platform part of the application's construction and destruction.
void FWStartPlatformUI();
void FWStopPlatformUI();
// A start-up failure before any resource is open: the platform's own box,
// the same text on standard error.
void FWShowStartupFailure(const std::string& text);
