#pragma once
// The library palettes' view preferences as the preferences file keeps them:
// each palette's arrangement and small flag, applied to the palettes after
// the file is read and taken back before it is written.
struct PreferencesRecord;

void LibraryViewPrefs_Apply(const PreferencesRecord& record);
void LibraryViewPrefs_Gather(PreferencesRecord& record);
// Puts the palettes behind the preferences' owner slot.
void LibraryViewPrefs_Install();
