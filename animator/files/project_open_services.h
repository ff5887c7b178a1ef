#pragma once
// What opening, merging and starting a project ask of the subsystems that
// own the windows, views, plug-ins, render settings, sounds, radiosity and
// simulations.  Each step does nothing (or agrees) until its owner installs
// the service.
#include <cstdint>
#include <vector>

#include "base/files/fs_locator.h"
#include "base/service_slot.h"

struct Element;

class ProjectOpenServices {
 public:
  virtual ~ProjectOpenServices() = default;

  // A new project.
  virtual void MakeViewCamera(Element* /*camera*/) {}
  virtual void UpdateCameraFromWorld() {}
  virtual void ResetRenderSettings() {}
  // New and Open start from the radiosity export's defaults: its lists,
  // export folder and job name are the project's own.
  virtual void ResetRadiosity() {}
  virtual void ResetMovieCompressor() {}
  virtual void ApplyDefaultWorldSettings(Element* /*world*/) {}

  // Opening and merging, in the order they run.
  virtual std::int32_t ReferencedFileCount() { return 0; }
  // Finds or asks for every file the project refers to; false cancels.
  virtual bool CheckReferencedFiles() { return true; }
  virtual std::int32_t PlugInInstanceCount() { return 0; }
  virtual void ReattachPlugIns() {}
  // The loaded model files are acceptable; false cancels.
  virtual bool CheckLoadedModelFiles() { return true; }
  virtual void RefreshDeformations(Element* /*element*/) {}
  virtual void LoadSoundFiles() {}
  virtual void RereadRadiosity() {}
  // Windows, dialogs and palettes take the stored screen geometry and come
  // back onto this screen when it differs.
  virtual void FitWindowsToScreen(bool /*geometryDiffers*/) {}
  // Groups compare their stored boxes with their models.
  virtual void CheckGroupBoxes() {}
  // Texture maps of files older than version 252 get their file type.
  virtual void FixOldTextureTypes() {}
  // The first group with neither a model nor deformation links gets the
  // unmatched-model dialog; false cancels.
  virtual bool ConfirmGroupsWithoutModel() { return true; }
  virtual void RestoreViewCamera(std::int16_t /*version*/) {}
  virtual void RefreshEffectSettings() {}
  // Reloads and revalidates every plug-in instance after the references
  // are resolved; removed ones are freed.
  virtual void RevalidatePlugIns() {}

  // After a project was loaded or made.
  // The layout window redrawn when it carries its deferred-rebuild mark
  // (the mark is cleared): true; false when its rows are to be rebuilt, in
  // LayoutRebuildSteps steps.
  virtual bool RedrawDeferredLayout() { return false; }
  virtual std::int32_t LayoutRebuildSteps() { return 0; }
  virtual void LayoutRebuildStep(std::int32_t /*step*/) {}
  virtual void RefreshToolsPalette() {}
  // Every window and palette marked as needing a redraw gets it.
  virtual void RedrawMarkedWindows() {}
  virtual void SavePaletteState() {}
  // The project file was written at the place (the files it names beside it
  // may follow).
  virtual void ProjectWritten(const Atlas::FS_Locator& /*project*/) {}
  virtual void AddToRecentFiles(const Atlas::FS_Locator& /*project*/) {}
  // Every window but the layout and path windows is marked for a redraw.
  virtual void MarkViewWindowsForRedraw() {}
  // A fresh project's windows in their standard places, the views shown.
  virtual void SetUpWindowsForNewProject() {}
  virtual void EvaluateConstraints() {}
  virtual void ComputeSceneBounds() {}
  virtual void RefreshViewDrawingState() {}
  // The box the 3-D views of kinds 1 and 2 show (minimum x, y, z, maximum
  // x, y, z); false when there is none.
  virtual bool VisibleExtents(double /*box*/[6]) { return false; }

  // Merging: the lists other subsystems own (plug-in instances,
  // constraints, rigid-body sessions, camera-light sets, the layout state)
  // are set aside before the other file is read, joined with the merged
  // ones when it succeeds and given back, the merged ones dropped, when it
  // fails.
  virtual void SetAsideForMerge() {}
  virtual void JoinAfterMerge(const std::vector<Element*>& /*merged*/) {}
  virtual void RestoreAfterFailedMerge() {}
};

using ProjectOpen = ServiceSlot<ProjectOpenServices>;
