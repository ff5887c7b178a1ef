#pragma once
// The snapshots waiting to be shown: the names a render reported, the files
// to open once the front end has finished with them, the list of shown
// snapshots by view with the indicator that blinks while the front end
// runs, and the idle work that opens the files.
#include <cstdint>
#include <vector>

#include "base/files/fs_locator.h"

class FWString;

// A written snapshot file's name, shown at the next ShowSnapshotsWindow.
void SnapshotAddRendered(const FWString& name);
// Forgets the reported names and the files waiting to open.
void SnapshotListClear();
// Moves the reported names to the list (for the view of that window kind)
// and to the files to open, typed by the output kind (`formatCode`); the
// display starts 120 ticks later, once the front end program that renders
// them has ended.  The deadline, 0 when nothing was reported.
std::uint32_t ShowSnapshotsWindow(std::int16_t formatCode, std::int32_t windowKind,
                                  const Atlas::FS_Locator& frontEnd);
// The 1-based place of the name in the list (letter case aside), 0 when absent.
std::int32_t SnapshotFind(const FWString& name);
// A listed name is touched now and lights its view's indicator.
void SnapshotTouch(const FWString& name);
void SnapshotRemove(const FWString& name);
// The files waiting to open, in order.
const std::vector<Atlas::FS_Locator>& SnapshotPendingFiles();
// Every idle pass: blinks the camera window's indicator while that front
// end runs and lets the indicators of snapshots older than 10 s go out; opens
// the waiting files once the front end has ended, each later one 16 pixels
// further right and down.
void SnapshotIdleIndicator();
void SnapshotIdleDisplay();
// Empties the list, the names, the files and the deadlines (tests, a new run).
void SnapshotList_Reset();
