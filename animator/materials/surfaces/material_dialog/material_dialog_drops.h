#pragma once
// How maps and materials enter and leave the material dialog: the drop
// target of the fifteen slot lists (texture maps and shader plug-ins), the
// material box's drop target (material files from the materials palette),
// the reflection maps of projection 4 and 5, pasted maps and materials, and
// material files saved, dragged and applied.
#include <cstdint>
#include <string>

#include "animator/files/material_files.h"
#include "animator/materials/map_list_services.h"
#include "framework/controls/list_box.h"
#include "framework/controls/material_box.h"

class DFWDialogMaterial;
struct Element;
struct MapRecord;
struct Channel;
namespace Atlas {
class FS_Locator;
struct ObjectNode;
}

// The slot lists' drop target: texture maps from any list and shader
// plug-ins (read by the texture lists) join the element with the role and
// map type of the list they land on, in one undo step; the selected rows
// drag out as texture maps.
class MaterialSlotDrop final : public CTextureDrop {
 public:
  MaterialSlotDrop(DFWDialogMaterial* owner, Element* const* element);
  void AddMaps(Atlas::ObjectNode* maps, Channel* channels, std::int32_t list) override;

 private:
  DFWDialogMaterial* owner_;
};

class MaterialLibraryDrop : public FWMaterialBoxDrop {
 public:
  explicit MaterialLibraryDrop(DFWDialogMaterial* owner) : owner_(owner) {}
  bool CanAccept(FWDragBundle* bundle) override;
  bool Drop(FWDragBundle* bundle, FWView* box) override;

 private:
  DFWDialogMaterial* owner_;
};

// The centre new maps are placed at: a group's bounds centre, an effector's
// region box centre, else the origin.
void MaterialPlacementCentre(Element* element, double out[3]);
// The element's role-2 map of the projection, or null.
MapRecord* MaterialReflectionMap(Element* element, std::int16_t projection);
MapRecord* AddReflectionMap(Element* element, std::int16_t projection);
// The slot's add button; the new map or null.
MapRecord* AddMapFromFile(DFWDialogMaterial* dialog, std::int16_t role, std::int16_t mapType);
// Paste modes: 1 adds, 2 and 3 first remove the maps without the keep mark.
void AddPastedMaps(std::int32_t mode, DFWDialogMaterial* dialog, Element* element, Atlas::ObjectNode* maps,
                   Channel* channels);
void PasteMaterialIntoDialog(const struct MaterialRecord& record, Channel* channels, Atlas::ObjectNode* maps,
                             std::int32_t mode);
// Pasted maps take the selected slot's role and map type (their own with
// no slot selected) in one undo step; false when the paste failed and was
// taken back.
bool PasteMapsIntoMaterialDialogSlot(Atlas::ObjectNode* maps, Channel* channels);
// Reads the file into the current element as one undo step; a file whose
// maps were dropped leaves the element's maps and says so.
void ApplyMaterialFile(const Atlas::FS_Locator& file, DFWDialogMaterial* dialog, FWDrawContext* context);
// The same with the way the maps' images are found (the program's search
// folders above).
void ApplyMaterialFile(const Atlas::FS_Locator& file, DFWDialogMaterial* dialog, FWDrawContext* context,
                       const MaterialMapImageResolver& resolve);
void ApplyMaterialFileToDialogElement(const Atlas::FS_Locator& file);
// Button 267: asks where, then writes through the safe save; a failure is
// reported and leaves any old file as it was.
void SaveMaterialFile(DFWDialogMaterial* dialog);
// The write of the chosen file, reported when it fails; the materials
// palettes rebuild after one that succeeded.
bool SaveMaterialFileTo(DFWDialogMaterial* dialog, const Atlas::FS_Locator& file);
// Writes the current material to a file of its own in the "Temp" folder
// for a drag; older drag files are removed.  False (with an alert) when it
// could not be written.
bool WriteDragFile(DFWDialogMaterial* dialog, Atlas::FS_Locator& out);
// The drag of the file ended (its drop read it): the next drag removes it.
void MaterialDragFileDone(const Atlas::FS_Locator& file);
// The material file of the dialog's current element to a location.
bool WriteMaterialFileFromDialog(DFWDialogMaterial* dialog, const Atlas::FS_Locator& file, std::string* error);
