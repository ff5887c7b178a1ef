#pragma once
// Tools for looking at a window's view tree: one debug line per view, and
// the tree written out as the code that would build it again.
#include <string>

#include "base/files/fs_locator.h"

class FWView;
class FWWindow;

// "0x<view>, <item id> <class name>, parent 0x<parent>, prev = 0x<prev>,
// next = 0x<next>, validation = <1 when its parent lists it among its
// children, or it has no parent>\n".
std::string FWViewDebugLine(FWView* view);
// The window's views in preorder, numbered from 0: a function head, each
// view's construction code, then its SetID and AppendChild lines when its
// parent is in the tree.
std::string FWViewTreeSource(FWWindow* window);
// Writes the source into "TextFileSerialize" in the folder through the
// safe-save path; raises when that fails.
void FWWriteViewTreeSource(FWWindow* window, const Atlas::FS_Locator& folder);
