#pragma once
// The project's render settings the render hand-off reads.  The render
// settings FORM of the project file carries the render layer sets (FORM
// 'layr', written and read by the hand-off's LayerSetList::Serialize).
#include <cstdint>

#include "base/files/fs_locator.h"
#include "base/service_slot.h"

class ProjectRenderServices {
 public:
  virtual ~ProjectRenderServices() = default;
  // The render-effects flag word: bit 10 and bit 11 add the world's map
  // lists of types 20 and 19 to the global-illumination record.
  virtual std::uint32_t ProjectRenderEffects() = 0;
  // The render settings word: bit 14 names the second field's layer files
  // "_b" (else "_a").
  virtual std::uint32_t ProjectRenderSettingsWord() = 0;
  // The project file; empty while the project has none.
  virtual Atlas::FS_Locator ProjectFile() = 0;
};

using ProjectRender = ServiceSlot<ProjectRenderServices>;

// Installs the open project's answers (the program does, at start-up).
void ProjectRender_Install();
