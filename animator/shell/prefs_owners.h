#pragma once
// The owners of preference settings that exist so far: number fields'
// decimals, the control-notice delay, the undo ring's depth, the search
// paths, the animation preference words, the tool-tip switch and the
// render preferences the render hand-off reads.
#include "animator/shell/render_preferences.h"
#include "base/service_slot.h"

struct PreferencesRecord;
struct PrefsIcons;

// Hands the record's values to the owners.
void Prefs_ApplyRecord();
// Takes the owners' current values back into the record.
void Prefs_GatherRecord();

// The render preferences a record gives: the 'rend' value, real and option
// bits, and the output folder choices.
RenderPreferences Prefs_RenderPreferences(const PreferencesRecord& record);
// Puts the program's record behind the render hand-off's slot.
void Prefs_InstallRenderPreferences();

// The handles and element icons whose sizes the 'icon' block carries: the
// manipulators' common set and their own (groups 1 to 4), the light icon
// (group 5), the camera icon (group 6) and the effector icon (group 7: its
// size first, its line width last).  Their owners stand on the shell
// and put them behind this slot; a missing owner is skipped.
class PrefsIconOwnerServices {
 public:
  virtual ~PrefsIconOwnerServices() = default;
  // The owner's four sizes for an 'icon' group from 1, or null.
  virtual float* IconSizes(int group) = 0;
  // Through the owner's getters and setters (the manipulators, groups 1 to
  // 4, rebuild their handles); these defaults go through IconSizes.  Get
  // answers false for a group without an owner.
  virtual bool GetIconSizes(int group, float out[4]) {
    const float* sizes = IconSizes(group);
    if (!sizes) return false;
    for (int i = 0; i < 4; ++i) out[i] = sizes[i];
    return true;
  }
  virtual void SetIconSizes(int group, const float in[4]) {
    if (float* sizes = IconSizes(group))
      for (int i = 0; i < 4; ++i) sizes[i] = in[i];
  }
};
using PrefsIconOwners = ServiceSlot<PrefsIconOwnerServices>;
// Hands the icon groups of the built owners to them.
void Prefs_ApplyIconSizes(const PrefsIcons& icons);

// The view display block ('dtad') and the display colours ('colr'): the
// views own them and put them behind this slot; without an owner the record
// keeps its values.
class PrefsViewDisplayOwnerServices {
 public:
  virtual ~PrefsViewDisplayOwnerServices() = default;
  virtual void ApplyViewDisplay(const PreferencesRecord& record) = 0;
  virtual void GatherViewDisplay(PreferencesRecord& record) = 0;
};
using PrefsViewDisplayOwners = ServiceSlot<PrefsViewDisplayOwnerServices>;

// The library palettes' view preferences (the second 'skin' block): the
// palettes own them and put them behind this slot; without an owner the
// record keeps its values.
class PrefsPaletteViewOwnerServices {
 public:
  virtual ~PrefsPaletteViewOwnerServices() = default;
  virtual void ApplyPaletteViews(const PreferencesRecord& record) = 0;
  virtual void GatherPaletteViews(PreferencesRecord& record) = 0;
};
using PrefsPaletteViewOwners = ServiceSlot<PrefsPaletteViewOwnerServices>;
