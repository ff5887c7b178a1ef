/*
 * Paints the swatch of a group's material and passes dropped material files to the material
 * library. Each drawing reads the shown group, its material at the current project time and the
 * world's light colour again, so the box stores no colours and only needs to be invalidated after
 * a change. The drop receiver is a separate object that works on the same box and dialog, both of
 * which must outlive it.
 */
#include "animator/groups/group_material_box.h"

#include <algorithm>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/groups/group_record_conversions.h"
#include "animator/materials/material_drag_data.h"
#include "animator/materials/material_library_services.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/fact_records.h"
#include "animator/scene/group_element.h"
#include "animator/scene/world_record.h"
#include "framework/draw/fw_color.h"
#include "framework/draw_context.h"
#include "framework/window.h"

namespace {

constexpr std::int32_t kWorldColourChannel = 2410;
constexpr int kBands = 8;

std::uint8_t Scaled(std::uint8_t v, double k) { return std::uint8_t(std::clamp(v * k, 0.0, 255.0)); }

}  // namespace

std::uint32_t GroupMaterialBoxLight() {
  std::uint8_t argb[4] = {255, 0, 0, 0};
  auto* world = static_cast<WorldElement*>(Element_FirstOfKind(kKindWorld));
  if (world && (world->optionWord >> 2 & 1)) {
    std::uint8_t c[4] = {0, 0, 0, 0};
    // Read into c first, so that a missing channel or a failed read leaves the light black.
    if (Channel* channel = Channel_FindById(Element_GetChannels(world), kWorldColourChannel))
      if (Channel_GetColor(channel, c)) std::copy(c, c + 4, argb);
  }
  // Alpha is skipped. Black becomes 0xFF010101.
  for (int i = 1; i < 4; ++i) argb[i] = std::max<std::uint8_t>(argb[i], 1);
  return std::uint32_t(argb[0]) << 24 | std::uint32_t(argb[1]) << 16 | std::uint32_t(argb[2]) << 8 | argb[3];
}

// Null when the element is no group. A linked material counts only under link mode 1; otherwise
// the group itself is returned.
Element* GroupMaterialSource(Element* group) {
  GroupElement* g = Group_Record(group);
  if (!g) return nullptr;
  return g->linkedMaterial && g->materialLinkMode == 1 ? g->linkedMaterial : group;
}

// A ball in the material's colour, lit from the upper left, in bands from
// its rim to its highlight, over the light colour.
void GroupMaterialBox::Draw(FWDrawContext* context) {
  const FWRect f = GetFrame();
  context->PaintRectWithColor(&f, FWColor::FromWord(GroupMaterialBoxLight()));
  Element* group = shown_ ? *shown_ : nullptr;
  // With no group shown, only the light colour and the frame are drawn.
  if (Group_Record(group)) {
    MaterialAttributes attributes;
    Group_MakeGATR(group, &attributes, nullptr, gProjectTime.currentTime);
    const Atlas::ColorARGB& c = attributes.colour1;
    // Leaves a margin of 3 on each side; a frame too small for that gives a size of 0 or less, and
    // the loop draws nothing.
    const int size = std::min(f.Width(), f.Height()) - 6;
    for (int band = 0; band < kBands && size > 0; ++band) {
      // Each band is painted over the one before, smaller by inset on every side and moved up and
      // left by half of that, so it stays inside the first ball. With size = 64 the last band has
      // inset 28 and shift 14, an oval 8 wide.
      const int inset = band * size / (2 * kBands);
      const int shift = band * size / (4 * kBands);
      const FWRect ball(std::int16_t(f.left + 3 + inset - shift), std::int16_t(f.top + 3 + inset - shift),
                        std::int16_t(f.left + 3 + size - inset - shift), std::int16_t(f.top + 3 + size - inset - shift));
      // Brightness rises from 0.35 at the rim, band 0, to 1 at the highlight, band 7.
      const double k = 0.35 + 0.65 * band / (kBands - 1);
      FWForeColorSaver saver(context);
      context->SetForeColorRGB(Scaled(c.red, k), Scaled(c.green, k), Scaled(c.blue, k));
      context->PaintOvalWithPen(ball);
    }
  }
  context->DrawSunkenFrame(f, true);
}

bool GroupMaterialBox::DoMouseDown(FWEvent*) {
  NotifyControl(0);
  return true;
}

GroupMaterialLibraryDrop::GroupMaterialLibraryDrop(FWWindow* dialog, GroupMaterialBox* box)
    : dialog_(dialog), box_(box) {
  // The area is the box's frame at this moment and stays registered while the box is hidden, which
  // is why Accepts tests for visibility.
  FWRegisterDropArea(this, dialog_, box_->GetFrame());
}

// The registration holds this object's address, so it must end with the object.
GroupMaterialLibraryDrop::~GroupMaterialLibraryDrop() { FWUnregisterDropArea(this); }

bool GroupMaterialLibraryDrop::Accepts(FWDragBundle* bundle) const {
  return bundle && box_->IsVisible() && bundle->HasScrap(kMaterialDragType);
}

void GroupMaterialLibraryDrop::Drop(FWDragBundle* bundle) {
  // Also makes sure that the scrap looked up below is there.
  if (!Accepts(bundle)) return;
  const void* bytes = nullptr;
  std::uint32_t length = 0;
  bundle->FindScrap(kMaterialDragType)->GetData(&bytes, &length);
  MaterialDropData data;
  if (!data.Read(bytes, length)) return;
  Atlas::FS_Locator file;
  data.GetLocation(file);
  if (MaterialLibraryServices* library = MaterialLibrary::Get()) library->LoadLibraryMaterial(file);
  const FWRect frame = box_->GetFrame();
  // The box is redrawn even when there was no library to load the file.
  dialog_->InvalidateRect(&frame);
}
