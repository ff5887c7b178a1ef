#pragma once
// Readers of clipboard data that the Edit menu pastes onto the selected
// elements: a material ('TWMA'), texture maps ('TWMP') and camera settings
// ('TWRS').  Each is installed by the subsystem that owns the data's stream
// format; while one is missing its paste is not offered.
#include <cstdint>

#include "base/service_slot.h"
#include "framework/program_clipboard.h"

struct Element;
struct Channel;
namespace Atlas {
struct ObjectNode;
}

class SelectionPasteServices {
 public:
  virtual ~SelectionPasteServices() = default;
  // Reads and checks the whole payload before anything changes; false when
  // it is short, oversized or damaged.
  virtual bool SelectionPaste_Read(const ClipboardSnapshot& data) = 0;
  // Applies what was read to one element, inside the command's undo step.
  // For texture maps `slotGroup` is the element's map slot group.
  virtual void SelectionPaste_Apply(Element* element, std::int32_t slotGroup) = 0;
  // Frees what was read.
  virtual void SelectionPaste_Done() = 0;
};

// What a pasted material's maps do to the maps an element has.
enum class MaterialMapsPaste { kReplace, kJoin, kLeaveOut };

class MaterialPasteServices : public SelectionPasteServices {
 public:
  // After a read: whether the payload carries maps besides the surface.
  virtual bool MaterialPaste_CarriesMaps() { return false; }
  // How the applications after this read take those maps.
  virtual void MaterialPaste_TakeMaps(MaterialMapsPaste how) { (void)how; }
};
class TextureMapPasteServices : public SelectionPasteServices {
 public:
  // After a read: the maps and their channels it holds (still its own, freed
  // by SelectionPaste_Done); false when it holds none.
  virtual bool TextureMapPaste_ReadMaps(Atlas::ObjectNode*& maps, Channel*& channels) {
    (void)maps;
    (void)channels;
    return false;
  }
};
class CameraSettingsPasteServices : public SelectionPasteServices {};

using MaterialPaste = ServiceSlot<MaterialPasteServices>;
using TextureMapPaste = ServiceSlot<TextureMapPasteServices>;
using CameraSettingsPaste = ServiceSlot<CameraSettingsPasteServices>;
