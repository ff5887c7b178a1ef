#pragma once
// Texture, reflection and shader maps as the renderer reads them: inside a
// group's records ('TMMN', 'RMMN', 'SHAD' with their option records, the
// bodies pooled while they do not change), and in the map lists of cameras,
// the world and lights (always inline).  The renderer's reading is its group
// override reader (ReadOverrideTexture, ReadOverrideReflection,
// ReadOverrideTWShader).
#include <cstdint>
#include <string>
#include <vector>

#include "animator/handoff/control_words.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_stream.h"

struct Element;
struct MapRecordBody;
struct RenderPass;
namespace Atlas {
struct Matrix4;
struct ObjectNode;
}  // namespace Atlas

// The scene cannot be written as it stands; the text says why.  The render
// does not start (a user's cancel is User_KeyCancelX, never this).
class SceneRecordX : public HandOffErrorX {
 public:
  using HandOffErrorX::HandOffErrorX;
};

// A map's image could not be found or prepared.
class MapImageMissingX : public SceneRecordX {
 public:
  explicit MapImageMissingX(const Atlas::FS_Locator& file);
  const Atlas::FS_Locator& File() const { return file_; }

 private:
  Atlas::FS_Locator file_;
};

// Map switch word bits (option word 4).
enum MapSwitchBit : std::uint32_t {
  kSwitchTextureMaps = 1u << 0,
  kSwitchReflectionMaps = 1u << 1,
  kSwitchShaderMaps = 1u << 2,
};

// The group forms; each writes nothing when its switch bit is clear or the
// map is disabled or has not started by the frame.
void WriteTextureMap(Atlas::Strm_Stream& stream, const Element* group, const Atlas::ObjectNode* map,
                     std::uint32_t mapSwitches, std::int32_t frame, double time);
void WriteReflectionMap(Atlas::Strm_Stream& stream, const Element* group, const Atlas::ObjectNode* map,
                        std::uint32_t mapSwitches, std::int32_t frame, double time);
void WriteShaderMap(Atlas::Strm_Stream& stream, const Element* group, const Atlas::ObjectNode* map,
                    std::uint32_t mapSwitches, std::int32_t frame, double time);
// The group's effective maps, from the last to the first.
void WriteGroupMaps(Atlas::Strm_Stream& stream, const Element* master, const Element* group,
                    std::uint32_t mapSwitches, std::int32_t frame, double time, std::int32_t passKind);

// The image frame of the map at the scene frame, its frame total taken from
// the job's frame counts.
std::int32_t MapImageFrame(const Atlas::ObjectNode* map, std::int32_t frame, double time);

// The list form: 'SHAD' for shader maps, 'RMMN' otherwise.  `pass` gives a
// camera map's target size.
void WriteListMap(Atlas::Strm_Stream& stream, const Atlas::ObjectNode* map, std::int32_t frame, double time,
                  const RenderPass* pass);

// Before a job writes anything: the image of every switched-on reflection
// map among `maps` suits the map's environment projection; else one alert
// names them all and the job is cancelled (User_KeyCancelX).
void CheckReflectionImageShapes(const std::vector<const Atlas::ObjectNode*>& maps);

// The maps a group renders with: projector maps of cameras that cover it,
// the master's maps with inheritance expanded, the world's maps of type 11.
bool BuildEffectiveMapList(const Element* master, const Element* group, std::int32_t passKind,
                           std::vector<const Atlas::ObjectNode*>* list);
// The map record for the frame, with the image's file index stored in it.
void BuildMapRecord(const Element* owner, const Atlas::ObjectNode* map, const Atlas::Matrix4* relative,
                    const Atlas::Matrix4* view, std::int32_t fileIndex, MapRecordBody* out, double time);
// The 33 bytes of 'HDRI' after its code.
void WriteMapHDRBlock(Atlas::Strm_Stream& stream, const Atlas::ObjectNode* map, double time);
// The placement of a camera's or light's flat image map (projection 1,
// types 21 to 23), and whether a map is one.
bool IsFlatImageMap(const Atlas::ObjectNode* map);
void PlaceFlatImage(const Atlas::ObjectNode* map, const Element* owner, const RenderPass* pass, double time,
                    MapRecordBody* record);
