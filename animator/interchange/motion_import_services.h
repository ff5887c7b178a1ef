#pragma once
// The motion import's passes, for the import command above the interchange
// until the interchange builds them; while nothing is installed the command
// is not offered.
#include <cstdint>

#include "base/files/fs_locator.h"
#include "base/service_slot.h"

struct Element;
struct MotionImportState;

class MotionImportServices {
 public:
  virtual ~MotionImportServices() = default;
  virtual void MotionImport_Reset(MotionImportState& state) = 0;
  virtual void MotionImport_SetFile(MotionImportState& state, const Atlas::FS_Locator& file, std::int16_t kind) = 0;
  // 0 for a file of no known kind.
  virtual std::int16_t MotionImport_DetectFormat(const Atlas::FS_Locator& file) = 0;
  virtual bool MotionImport_Scan(MotionImportState& state) = 0;
  // Every track matched to an element and bound to its channels.
  virtual bool MotionImport_MatchElements(MotionImportState& state) = 0;
  // False, after saying why, when the elements of the unmatched tracks
  // cannot be made: asked before the questions about making them.
  virtual bool MotionImport_CanCreateElements(const MotionImportState& /*state*/) { return true; }
  // Elements for the unmatched tracks under a new root, given back.
  virtual bool MotionImport_CreateElements(MotionImportState& state, double scale, Element*& root) = 0;
  virtual bool MotionImport_Read(MotionImportState& state, Element* root) = 0;
  // Takes the elements made for the tracks, and the root, out of the scene
  // again: an import abandoned after they were made leaves none.
  virtual void MotionImport_DeleteElements(MotionImportState& /*state*/, Element* /*root*/) {}
  virtual void MotionImport_Release(MotionImportState& state) = 0;
};

using MotionImports = ServiceSlot<MotionImportServices>;
