#pragma once
// The passes of the missing-file check over the scene's references beyond
// model files, sounds and plug-ins: each visits its references in turn,
// gives a kept one its new place and takes a removed one out of its owner.
#include <cstdint>

#include "base/files/fs_locator.h"
#include "base/object_list.h"

class MissingFileCheck;

// Takes the node out of the list from `head` by the next links alone (not
// every list keeps its previous links); answers the head afterwards.
inline Atlas::ObjectNode* MissingFile_Unlink(Atlas::ObjectNode* head, Atlas::ObjectNode* node) {
  Atlas::ObjectNode** link = &head;
  while (*link && *link != node) link = &(*link)->next;
  if (!*link) return head;
  *link = node->next;
  if (node->next && node->next->previous == node) node->next->previous = node->previous;
  node->next = node->previous = nullptr;
  return head;
}

// A regular file whose picture the program reads.
bool MissingFile_IsPicture(const Atlas::FS_Locator& file);
// A library with a main entry: what plug-ins and shader maps are.
bool MissingFile_IsPlugInLibrary(const Atlas::FS_Locator& file);

void CheckMorphTargetFiles(MissingFileCheck& check, const Atlas::FS_Locator& project);
// The image files of every element's maps, then those of the groups' map
// entries.
void CheckSceneMapFiles(MissingFileCheck& check, const Atlas::FS_Locator& project);
void CheckGroupMapEntryFiles(MissingFileCheck& check, const Atlas::FS_Locator& project);
// The cameras' rotoscope layers, then each camera's background map.
void CheckCameraImageFiles(MissingFileCheck& check, const Atlas::FS_Locator& project);
void CheckLightingStageImages(MissingFileCheck& check, const Atlas::FS_Locator& project);
// The photon-map files of lights whose folder is gone: found by name, or
// else given a place in the render output's photon-map folder.
void CheckPhotonMapFiles(MissingFileCheck& check, const Atlas::FS_Locator& project);
// The libraries of the render layer sets' shaders, each file once: a file
// that moved moves every shader of it, a removed one takes them out of
// their sets.
void CheckLayerShaderFiles(MissingFileCheck& check, const Atlas::FS_Locator& project);

// The references the passes above visit.
std::int32_t CountMorphTargetFiles();
std::int32_t CountMapFiles();
std::int32_t CountCameraImageFiles();
std::int32_t CountLightingStageImages();
std::int32_t CountPhotonMapFiles();
std::int32_t CountLayerShaderFiles();
