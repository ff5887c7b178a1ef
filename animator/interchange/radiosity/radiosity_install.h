#pragma once
#include "base/files/fs_locator.h"

// Puts the radiosity record's answers into the scene's, groups', files' and
// hand-off's slots, and starts the automatic read-back's idle process.
void Radiosity_Install();
// After the project was written at a place: the solution file follows it
// when it lies elsewhere.
void RadiosityAfterProjectWritten(const Atlas::FS_Locator& project);
// The dialog, made hidden at start-up; the teardown takes it and the idle
// process.
bool RadiosityStartUp();
void RadiosityTeardown();
// After a project was read: the entries bound, the solution at the output
// place taken over.
void RadiosityAfterProjectRead();
// A new scene: empty lists and the defaults.
void RadiosityNewScene();
// An element left the scene: the lists drop it (recorded for undo when
// asked); nothing when it is not listed.
struct Element;
void RadiosityForgetElement(Element* element, bool recordUndo);
// An element being freed: the same, unrecorded.
void RadiosityElementDeleted(const Element* element);
// A merge keeps the open project's radiosity record: set aside before the
// read, given back whole when the merge fails, and given back with the
// merged file's entries of merged elements added when it succeeds.
void RadiositySetAsideForMerge();
void RadiosityJoinAfterMerge();
void RadiosityRestoreAfterFailedMerge();
