/*
 * Keeps a group's maps of one byte per vertex: it creates, copies, resizes, edits and frees the
 * entries, and works out the bytes of those that come from an image. A strength entry's bytes are
 * its own data, while a texture entry's bytes are derived from its map record, which the entry
 * owns. Changes to a texture entry set its changed mark; GroupMapEntryUpdate then projects the
 * vertices into the image, clears the mark and has the owner's deformation updated. The functions
 * that take a list node check its kind first, so nodes of other kinds are passed over.
 */
#include "animator/groups/group_map_entries.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "animator/display/drawing/projection_params.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/elements/records/effector_bone_maps.h"
#include "animator/groups/group_texture_set.h"
#include "animator/groups/mesh_accessors.h"
#include "animator/materials/maps/map_render_codes.h"
#include "animator/media/vid_file_info.h"
#include "animator/media/vid_load_image.h"
#include "animator/palettes/strength_palette_services.h"
#include "animator/scene/deformers_services.h"
#include "animator/scene/element.h"
#include "animator/scene/group_element.h"
#include "animator/scene/materials_services.h"
#include "animator/scene/scene_owner_services.h"
#include "framework/controls/color_button.h"
#include "framework/draw/image_buffer.h"

namespace {

constexpr std::int32_t kStrengthEntry = 1;
constexpr std::int32_t kTextureEntry = 2;

GroupMapEntry* EntryOf(Atlas::ObjectNode* node) {
  return node && Atlas::ObjectNodeKind(node) == kObjectGroupMapEntry ? static_cast<GroupMapEntry*>(node) : nullptr;
}

// Clearing the pointer lets this be called again on the same entry, as when a copy or a new record
// replaces the map.
void FreeMapRecord(GroupMapEntry* entry) {
  if (!entry->map) return;
  Materials::Require("materials").MapRecordListFree(entry->map);
  entry->map = nullptr;
}

}  // namespace

// Source and target must be different entries, because the target's map is freed before the source
// is read. The target keeps its own owner field; owner is only passed on for the new map record.
// Without a source map, or when no record can be created, the target's map stays null.
void GroupMapEntryCopy(const GroupMapEntry& source, GroupMapEntry* target, Element* owner) {
  FreeMapRecord(target);
  target->entryKind = source.entryKind;
  target->name = source.name;
  target->value = source.value;
  target->colour = source.colour;
  target->data = source.data;
  target->changed = source.changed;
  target->flags = source.flags;
  if (source.entryKind != kTextureEntry || !source.map) return;
  MaterialsServices& materials = Materials::Require("materials");
  auto* map = static_cast<MapRecord*>(materials.MapRecordCreateDefault(owner));
  if (!map) return;
  // The entry takes the record before it is filled, so if the copying throws, the record is
  // already attached to its owner.
  target->map = map;
  materials.MapRecordCopy(source.map, map);
  target->changed = true;
}

Atlas::ObjectNode* CopyGroupMapList(Atlas::ObjectNode* first, Element* owner) {
  GroupMapEntry* head = nullptr;
  GroupMapEntry* tail = nullptr;
  try {
    for (Atlas::ObjectNode* node = first; node; node = Atlas::ObjectNodeNext(node)) {
      const GroupMapEntry* source = EntryOf(node);
      if (!source) continue;
      // Held by the pointer while it is filled, since GroupMapEntryCopy can throw before the entry
      // is linked to the list.
      std::unique_ptr<GroupMapEntry> copy(NewGroupMapEntry(owner));
      GroupMapEntryCopy(*source, copy.get(), owner);
      GroupMapEntry* entry = copy.release();
      if (tail)
        Atlas::ObjectNodeInsertAfter(tail, entry);
      else
        head = entry;
      tail = entry;
    }
  } catch (...) {
    // The entries linked so far belong to nobody else yet, so they are freed before the exception
    // goes on.
    FreeGroupMapEntryList(head);
    throw;
  }
  return head;
}

void FreeGroupMapEntry(Atlas::ObjectNode* node) {
  GroupMapEntry* entry = EntryOf(node);
  if (!entry) return;
  // However the map goes (deleted from the list, its group deleted, the
  // project closed), neither the texture dialog on its image map, nor the
  // strength palette, whose brush paints its current map, nor a bone may
  // keep its address, which a new map can be given.
  if (entry->map) SceneViewer_CloseIfShowing(kViewerTextureDialog, entry->map);
  if (StrengthPaletteServices* palette = StrengthPalette::Get(); palette && palette->StrengthPalette_CurrentMap() == entry)
    palette->StrengthPalette_SetCurrentMap(nullptr);
  Effectors_ForgetStrengthMap(entry);
  // Comes after the texture dialog check, which needs the record's address that this call clears.
  FreeMapRecord(entry);
  delete entry;
}

void FreeGroupMapEntryList(Atlas::ObjectNode* first) {
  for (Atlas::ObjectNode* node = first; node;) {
    // Read before the entry is deleted, as the link lies in the node itself.
    Atlas::ObjectNode* next = Atlas::ObjectNodeNext(node);
    FreeGroupMapEntry(node);
    node = next;
  }
}

// A strength map going from 4 to 6 vertices keeps its four bytes and gains two of 255; going to 3
// it loses the last.
void GroupMapEntryResize(Atlas::ObjectNode* node, std::int32_t vertexCount) {
  GroupMapEntry* entry = EntryOf(node);
  if (!entry) return;
  const std::size_t count = std::size_t(std::max(vertexCount, 0));
  if (entry->data.size() == count) return;
  if (entry->entryKind == kStrengthEntry) {
    entry->data.resize(count, 255);
    return;
  }
  // Old texture bytes mean nothing for a new vertex count, so all start at 0 and are recomputed at
  // once. The zeros remain if the image cannot be read. An entry of neither kind is only zeroed,
  // since the two calls below ignore it.
  entry->data.assign(count, 0);
  GroupMapEntryMarkDirty(entry);
  GroupMapEntryUpdate(entry);
}

namespace {

// The map's image, first frame, at its own size; null when it cannot be read.
std::unique_ptr<ImageBuffer> ReadWholeImage(const MapRecord& map) {
  std::unique_ptr<ImageBuffer> image;
  try {
    FWRect bounds;
    const Atlas::FS_Locator file = map.imageFile.Locator();
    if (!VideoImage::Vid_GetLocatorInfo(file, &bounds, nullptr, nullptr, nullptr, nullptr, nullptr)) return nullptr;
    // Moved to the origin, so that the rectangle asked for is the whole image at its own size.
    bounds.Offset(-bounds.left, -bounds.top);
    if (bounds.IsEmpty() || !VideoImage::Vid_LoadImageBuffer(file, 0, bounds, nullptr, image)) return nullptr;
  } catch (...) {
    return nullptr;
  }
  // The pixels are later read as 32-bit words, so an image of another depth counts as unreadable.
  return image && image->HasPixels() && image->GetBytesPerPixel() == 4 ? std::move(image) : nullptr;
}

// 0 leaves nothing outside the image; 1 clamp, 2 repeat, 3 mirror.
std::int32_t WrapMode(std::int16_t repeat) { return repeat >= 1 && repeat <= 3 ? repeat : 0; }

}  // namespace

void GroupMapEntryFromImage(GroupMapEntry* entry, MapRecord* map) {
  if (!entry || !map || entry->data.empty() || !MapRecordHasImageFile(map)) return;
  auto* group = static_cast<Element*>(entry->owner);
  GroupDisplayMesh* mesh = Group_GetModel(group);
  VertexList* points = Group_MapUVList(group, map);
  VertexList* normals = nullptr;
  // Normals are fetched only with the mesh's own vertices. Points from a coordinate set therefore
  // never use the box faces below.
  if (!points) {
    points = MeshGetVertices(mesh);
    normals = MeshGetVertexNormals(mesh);
  }
  if (!points) return;
  const std::unique_ptr<ImageBuffer> image = ReadWholeImage(*map);
  if (!image) return;
  const bool inverted = map->options & (1u << 7);
  // The crop, held to the image on each side; no crop is the whole image.
  const FWRect crop = map->cropRect.IsEmpty() ? FWRect(0, 0, image->Width(), image->Height()) : map->cropRect;
  const int top = std::clamp<int>(crop.top, 0, image->Height()), left = std::clamp<int>(crop.left, 0, image->Width());
  // The lower bound is top and not 0, so the height cannot be negative. In an image 100 high, a
  // crop from 20 to 150 becomes 20 to 100.
  const int bottom = std::clamp<int>(crop.bottom, top, image->Height());
  const int right = std::clamp<int>(crop.right, left, image->Width());
  // These are the offsets of the last column and row, not sizes: a crop of rows 20 to 100 gives h
  // = 79. One pixel gives 0, which is valid, and an empty crop gives -1.
  const int w = right - left - 1, h = bottom - top - 1;
  if (w < 0 || h < 0) return;
  ProjectionParams projection;
  MapRecordPlacement(group, *map, &projection);
  const bool cubic = projection.kind == 4 && normals;
  const std::int32_t wrapU = WrapMode(map->repeatH), wrapV = WrapMode(map->repeatV);
  // Neither the bytes nor the points may be overrun; bytes beyond the last point keep their value.
  const std::int32_t n = std::min(std::int32_t(entry->data.size()), points->Count());
  // Vertices beyond the last normal are projected with face 0.
  const std::int32_t withNormals = cubic ? std::min(n, normals->Count()) : 0;
  for (std::int32_t i = 0; i < n; ++i) {
    std::int32_t face = 0;
    if (i < withNormals) {
      double normal[4];
      normals->Get(i, normal);
      face = ProjectionBoxFace(projection, normal, false);
    }
    float p[3];
    points->GetFloat3(i, p);
    projection.TextureCoordinatesFloat(face, p[0], p[1], p[2]);
    // Stays for a vertex outside the image, and is inverted like a pixel's grey, giving 0 when the
    // map is inverted.
    std::int32_t grey = 255;
    if (WrapTextureCoordinate(&p[1], wrapV) && WrapTextureCoordinate(&p[0], wrapU)) {
      // The coordinates are in 0 to 1, so the products stay inside the crop.
      const int row = top + int(float(h) - float(h) * p[1]), column = left + int(float(w) * p[0]);
      // V runs upward: with top = 20 and h = 79, a V of 0 reads row 99, 0.5 row 59 and 1 row 20.
      const std::uint32_t pixel = image->Row32(row)[column];
      grey = RGBToGray(std::int32_t(pixel >> 16 & 0xFF), std::int32_t(pixel >> 8 & 0xFF), std::int32_t(pixel & 0xFF));
    }
    grey = std::clamp(grey, 0, 255);
    entry->data[std::size_t(i)] = std::uint8_t(inverted ? 255 - grey : grey);
  }
}

void GroupMapEntryUpdate(GroupMapEntry* entry) {
  if (!entry || entry->entryKind != kTextureEntry || !entry->changed) return;
  GroupMapEntryFromImage(entry, entry->map);
  // Cleared even when the image could not be read, so a missing file is not tried again until the
  // entry is next marked.
  entry->changed = false;
  auto* owner = static_cast<Element*>(entry->owner);
  if (DeformersServices* deformers = Deformers::Get(); deformers && owner) deformers->UpdateDeformedElement(owner);
}

GroupMapEntry* NewGroupMapEntryWithBytes(Element* owner, std::uint32_t colour, std::int32_t value,
                                         std::int32_t count) {
  std::unique_ptr<GroupMapEntry> entry(NewGroupMapEntry(owner));
  entry->colour = colour;
  entry->value = value;
  // The vector sets the bytes it adds to 0.
  entry->data.resize(std::size_t(std::max(count, 0)));
  return entry.release();
}

GroupMapEntry* NewStrengthMap(Element* owner, const FWString& name, std::uint32_t colour, std::int32_t value,
                              std::int32_t count) {
  GroupMapEntry* entry = NewGroupMapEntryWithBytes(owner, colour, value, count);
  entry->entryKind = kStrengthEntry;
  entry->name = name;
  return entry;
}

// Setting the record the entry already holds keeps it and just marks the entry changed. With a
// null entry nothing takes the record, so it stays with the caller.
void GroupMapEntrySetMapRecord(GroupMapEntry* entry, MapRecord* map) {
  if (!entry) return;
  if (entry->map != map) FreeMapRecord(entry);
  entry->map = map;
  entry->changed = true;
  entry->entryKind = map ? kTextureEntry : kStrengthEntry;
}

void GroupMapEntryMarkDirty(GroupMapEntry* entry) {
  if (entry && entry->entryKind == kTextureEntry) entry->changed = true;
}

std::int32_t GroupMapEntryKind(const GroupMapEntry* entry) { return entry ? entry->entryKind : 0; }

void GroupMapEntryGetName(const GroupMapEntry* entry, FWString& out) {
  if (entry) out = entry->name;
}

void GroupMapEntrySetName(GroupMapEntry* entry, const FWString& name) {
  if (entry) entry->name = name;
}

// The pointer holds only until the bytes are next resized or the entry is freed.
std::uint8_t* GroupMapEntryBytes(GroupMapEntry* entry) {
  return entry && !entry->data.empty() ? entry->data.data() : nullptr;
}

std::int32_t GroupMapEntryCount(const GroupMapEntry* entry) { return entry ? std::int32_t(entry->data.size()) : 0; }

bool GroupMapEntryIsEnabled(const GroupMapEntry* entry) { return entry && (entry->flags & 1u); }

void GroupMapEntrySetEnabled(GroupMapEntry* entry, bool on) {
  if (entry) entry->flags = on ? entry->flags | 1u : entry->flags & ~1u;
}

std::uint32_t GroupMapEntryGetColour(const GroupMapEntry* entry) { return entry ? entry->colour : 0; }

void GroupMapEntrySetColour(GroupMapEntry* entry, std::uint32_t colour) {
  if (entry) entry->colour = colour;
}

void GroupMapEntryFill(GroupMapEntry* entry, float v) {
  if (!entry) return;
  // A value that is no number fills nothing rather than an undefined byte.
  if (std::isnan(v)) return;
  // The fraction is cut off, not rounded: 0.5 gives 127, and 255 needs a full 1. The range tests
  // come first because a float too large for an int has no defined conversion.
  const std::uint8_t b = v < 0 ? 0 : v > 1 ? 255 : std::uint8_t(int(v * 255.0f));
  std::fill(entry->data.begin(), entry->data.end(), b);
}

// A second call restores the bytes. On a texture entry the result lasts until the image is next
// projected.
void GroupMapEntryInvert(GroupMapEntry* entry) {
  if (!entry) return;
  for (std::uint8_t& b : entry->data) b = std::uint8_t(255 - b);
}

bool WrapTextureCoordinate(float* value, std::int32_t mode) {
  float v = *value;
  // Both ends count as inside, so in repeat mode a 1 stays 1 and is not wrapped to 0.
  if (v >= 0 && v <= 1) return true;
  if (!std::isfinite(v)) return false;  // no mode brings it into range
  switch (mode) {
    case 0: return false;
    case 1: *value = v < 0 ? 0.0f : 1.0f; return true;
    case 2: {
      // trunc goes towards zero, so a negative value leaves a negative fraction: 2.25 gives 0.25,
      // while -0.25 becomes 0.75 after the 1 is added.
      float f = v - std::trunc(v);
      if (f < 0) f += 1;
      *value = f;
      return true;
    }
    case 3: {
      const float whole = std::trunc(v);
      float f = v - whole;
      if (f < 0) f += 1;
      // fmod keeps the sign of its argument; without fabs an odd negative whole would give -1 and
      // miss the test.
      const bool odd = std::fmod(std::fabs(whole), 2.0f) == 1.0f;
      // The direction flips in every other unit: 1.25 gives 0.75 and 2.25 gives 0.25. Below zero
      // the fraction already runs backwards after the 1 was added, so the even units are flipped
      // instead: -0.25 gives 0.25 and -1.25 gives 0.75.
      if ((v > 0 && odd) || (v <= 0 && !odd)) f = 1 - f;
      *value = f;
      return true;
    }
    // The value is left as it was, outside the range. GroupMapEntryFromImage never gets here, as
    // WrapMode gives only 0 to 3.
    default: return true;
  }
}
