/*
 * Stores motions as lists of tracks and the scene as palettes whose ids are plain indexes. Entries
 * are appended and not removed, so an id stays valid for the scene's life. An entry is made in two
 * steps: Add reserves the name and id, then SetResource hands over the object.
 */
#include "animator/interchange/u3d/u3d_scene.h"

#include <new>

namespace U3D {

std::uint32_t Motion::AddTrack(const std::string& name) {
  tracks_.push_back(Track{name, {}});
  return std::uint32_t(tracks_.size() - 1);
}

Result Motion::FindTrack(const std::string& name, std::uint32_t* index) const {
  for (std::uint32_t i = 0; i < tracks_.size(); ++i)
    if (tracks_[i].name == name) {
      *index = i;
      return kOk;
    }
  return Failure(kCodeNotFound);
}

Result Motion::InsertKeys(std::uint32_t track, const std::vector<Key>& keys) {
  // All keys are checked before the first is stored, so a refused call leaves the track unchanged.
  // Accepted keys go at the end in the order given, without sorting by time.
  if (track >= tracks_.size()) return Failure(kCodeInvalidRange);
  // A key that is not finite has no quantised difference to any other.
  for (const Key& k : keys)
    if (!Finite(&k.time, 1) || !Finite(k.displacement, 3) || !Finite(k.rotation, 4) || !Finite(k.scale, 3))
      return Failure(kCodeInvalidRange);
  tracks_[track].keys.insert(tracks_[track].keys.end(), keys.begin(), keys.end());
  return kOk;
}

Scene::Scene() {
  // Made before any Add can run, which is what gives the root id 0.
  palettes_[kNodePalette].push_back(Entry{kRootName, std::make_unique<Node>(NodeKind::kGroup)});
}

Result Scene::Add(Palette palette, const std::string& name, std::uint32_t* id) {
  if (palette < 0 || palette >= kPaletteCount) return Failure(kCodeInvalidRange);
  try {
    palettes_[palette].push_back(Entry{name, nullptr});
  } catch (const std::bad_alloc&) {
    return Failure(kCodeOutOfMemory);
  }
  *id = std::uint32_t(palettes_[palette].size() - 1);
  return kOk;
}

Result Scene::Find(Palette palette, const std::string& name, std::uint32_t* id) const {
  if (palette < 0 || palette >= kPaletteCount) return Failure(kCodeInvalidRange);
  // A linear search from the front, so the earliest duplicate wins; id is left alone when nothing
  // matches.
  const std::vector<Entry>& entries = palettes_[palette];
  for (std::uint32_t i = 0; i < entries.size(); ++i)
    if (entries[i].name == name) {
      *id = i;
      return kOk;
    }
  return Failure(kCodeNotFound);
}

Result Scene::SetResource(Palette palette, std::uint32_t id, std::unique_ptr<Object> object) {
  if (palette < 0 || palette >= kPaletteCount || id >= palettes_[palette].size()) return Failure(kCodeInvalidRange);
  // The scene takes ownership and destroys any object the entry held, so earlier pointers to that
  // object dangle.
  palettes_[palette][id].object = std::move(object);
  return kOk;
}

// Null means either a bad id or an entry whose object is not set yet. The scene keeps ownership.
Object* Scene::Resource(Palette palette, std::uint32_t id) const {
  if (palette < 0 || palette >= kPaletteCount || id >= palettes_[palette].size()) return nullptr;
  return palettes_[palette][id].object.get();
}

}  // namespace U3D
