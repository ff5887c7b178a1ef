#pragma once
// The custom bounding box of a map: a small modal dialog next to the
// texture dialog that edits the box a map uses in place of its owner's
// bounds (map flag 22).  Every edit refits the map at once, so the views
// follow; Reset puts the owner's own box back; Cancel undoes everything,
// the flag included.
#include <cstdint>
#include <utility>
#include <vector>

#include "animator/scene/map_record.h"
#include "framework/dialogs.h"

constexpr std::int32_t kCustomBoundsDialogId = 440;
constexpr std::int32_t kCustomBoundsReset = 14;

// The two corners coincide (compared in 32-bit reals).
bool MapBoundsIsEmpty(const MapBounds& bounds);

// Runs the dialog for the map with its right edge at screen x and its top
// at y; true when the user confirmed.  A declined keying question opens
// no dialog and undoes the flag.
bool MapRecordEditCustomAlignment(MapRecord* map, std::int32_t x, std::int32_t y);

class DFWDialogAlignCustom : public FWModalDialog {
 public:
  // `keyMode` refits the map as the first fit did.
  DFWDialogAlignCustom(MapRecord* map, std::int32_t keyMode) : map_(map), keyMode_(keyMode) {}
  // Makes the window at (x - width, y), kept on the screen that holds the
  // point, and fills an empty box with the owner's; false when the layout
  // cannot be made.
  bool Open(std::int32_t x, std::int32_t y);

  void HandleControl(FWView* view) override;
  bool DoControl(FWEventHandler* control) override;

  // The owner's own box: first corner x, y, z, then the second's.
  const float* DefaultBox() const { return defaultBox_; }

 private:
  void BindFields();
  void ComputeDefaultBox();
  void ShowValues();
  void Refit();

  MapRecord* map_;
  std::int32_t keyMode_;
  float defaultBox_[6] = {};
  std::vector<std::pair<std::int32_t, float*>> bindings_;
};
