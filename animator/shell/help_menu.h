#pragma once
// The Help menu's items: the user manual and the project's web pages, each
// handed to the desktop's opener (xdg-open), never opened by the program
// itself.  A missing opener or page ends silently.
#include <cstdint>

class FWUserOp;

std::int32_t Help_OpenManual(FWUserOp*);
std::int32_t Help_OpenHomePage(FWUserOp*);
std::int32_t Help_OpenForums(FWUserOp*);
std::int32_t Help_OpenVideoTutorials(FWUserOp*);
std::int32_t Help_OpenDownloads(FWUserOp*);
std::int32_t Help_OpenCustomerContact(FWUserOp*);
std::int32_t Help_OpenBugTracker(FWUserOp*);

// Appends the seven items to the Help menu (the menu bar is loaded).
void HelpMenu_Install();
