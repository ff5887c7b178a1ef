#pragma once
// The group dialog's material box (control 1001): a swatch of the shown
// group's material as the renderer gets it (its 'GATR' record) over the
// scene's light colour, opening the material dialog when clicked and taking
// material files dropped from the materials palette ('MAT%').
#include <cstdint>

#include "framework/drop_areas.h"
#include "framework/view.h"

struct Element;
class FWWindow;

constexpr std::int32_t kGroupMaterialBox = 1001;

class GroupMaterialBox : public FWView {
 public:
  explicit GroupMaterialBox(Element* const* shown) : shown_(shown) {}
  void Draw(FWDrawContext* context) override;
  // A press is the control's use: the dialog opens the material dialog.
  bool DoMouseDown(FWEvent* event) override;

 private:
  Element* const* shown_;
};

// Takes a 'MAT%' drag while the box is shown and hands its file to the
// material dialog's library loader; other drags are refused.
class GroupMaterialLibraryDrop : public FWDragReceiver {
 public:
  GroupMaterialLibraryDrop(FWWindow* dialog, GroupMaterialBox* box);
  ~GroupMaterialLibraryDrop() override;
  void Drop(FWDragBundle* bundle) override;
  // Whether a drop of the bundle would be taken.
  bool Accepts(FWDragBundle* bundle) const;

 private:
  FWWindow* dialog_;
  GroupMaterialBox* box_;
};

// The light colour of the swatch (alpha, red, green, blue): black, or the
// world's channel 2410 colour when the world has option 2, every zero
// colour component raised to 1.
std::uint32_t GroupMaterialBoxLight();
// The material of the group's material box: the linked material element
// under link mode 1, else the group.
Element* GroupMaterialSource(Element* group);
