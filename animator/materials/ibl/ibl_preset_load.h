#pragma once
// Loading an image-based-lighting preset into the scene: its image
// sections become environment maps of the environment dialog's camera and
// of the world, its light sections lights under the IBL light set and its
// GI sections the world's settings, all in one undo step.  A preset this
// program saved carries a companion ".twl" with the exact maps, lights and
// GI channels, used in place of the text when it reads whole.
#include <cstdint>
#include <vector>

#include "animator/materials/ibl/ibl_records.h"

namespace Atlas {
class Strm_Stream;
}

class CFileIBL;
class ImageBuffer;
struct Element;
struct MapRecord;

// The camera whose maps the environment dialog shows; null until it picks
// one.
Element* EnvironmentDialogCamera();
void SetEnvironmentDialogCamera(Element* camera);

// Prepares the map entries, shows the load dialog and applies the choices;
// true after a completed load.
bool LoadIBLPreset(CFileIBL& preset, ImageBuffer* icon);

// The owner's environment maps removed with undo; nothing for null.
void RemoveEnvironmentMaps(Element* owner);
// The last background map (else the last foreground map) becomes the view
// background of the view camera that owns it.
void PickViewBackgroundMap(const std::vector<MapRecord*>& maps);
// The chosen entry whose section's "TW_ID" is n, null when none or when it
// has its map already.
IBLMapEntry* FindMapEntryById(IBLLoadOptions& options, std::int32_t n);

// Reads the stream as a companion for the chosen entries into records of
// its own and frees them: true when it reads whole.  Neither the scene nor
// the entries change, whatever the bytes.
bool CheckIBLCompanion(Atlas::Strm_Stream& s, IBLLoadOptions& options);
