#pragma once
// What the render hand-off asks of map records through the plug-in host:
// whether a map renders at a frame, its files, its projector tests and its
// blend value.
#include <cstdint>

#include "base/service_slot.h"
#include "base/files/fs_locator.h"

struct Element;
namespace Atlas {
struct ObjectNode;
}

class MapRecordServices {
 public:
  virtual ~MapRecordServices() = default;
  // Enabled and not marked as failed.
  virtual bool MapRecordEnabled(const Atlas::ObjectNode* map) = 0;
  // The frame lies at or after the map's start frame.
  virtual bool MapRecordStartedAt(const Atlas::ObjectNode* map, std::int32_t frame) = 0;
  // The image (or alpha image) file for an image frame (the frame's file of
  // a numbered sequence); false when the map names none.
  virtual bool MapRecordImageFile(const Atlas::ObjectNode* map, std::int32_t imageFrame,
                                  Atlas::FS_Locator* out) = 0;
  virtual bool MapRecordAltFile(const Atlas::ObjectNode* map, std::int32_t imageFrame, Atlas::FS_Locator* out) = 0;
  // Points the map at an image the renderer makes, or forgets its files.
  virtual void MapRecordSetFileRef(Atlas::ObjectNode* map, const Atlas::FS_Locator& file) = 0;
  virtual void MapRecordClearFileRefs(Atlas::ObjectNode* map) = 0;
  // Enabled, projection 6 with the projector switch on, and (not for the
  // candidate test) its image file exists.
  virtual bool MapRecordIsProjector(const Atlas::ObjectNode* map) = 0;
  virtual bool MapRecordIsProjectorCandidate(const Atlas::ObjectNode* map) = 0;
  // The 'ABLD' value of a map in a group.
  virtual std::uint32_t MapRecordBlendValue(const Atlas::ObjectNode* map, const Element* group) = 0;
};

using MapRecords = ServiceSlot<MapRecordServices>;
