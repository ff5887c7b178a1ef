#pragma once
// The record of a camera's rotoscope layer (an image or image sequence the
// view through the camera shows behind or in front of the scene) and its
// list: the layers of kind 2 before those of kind 1, each kind in the order
// added.  The project files read and write it; its channels, placement and
// the layers added from files are rotoscope_layers.h.
#include <array>
#include <cstdint>

#include "animator/media/vid_file_locator.h"
#include "base/fw_rect.h"
#include "base/motion_record.h"
#include "base/object_list.h"

struct Channel;
struct Element;
class FWString;

constexpr std::uint16_t kRotoscopeLayerNodeKind = 14;

// Indexes into `channelIds`.
enum RotoscopeChannel : int {
  kRotoFolder = 0,
  kRotoOffsetX,
  kRotoOffsetY,
  kRotoScaleX,
  kRotoScaleY,
  kRotoOpacity,
  kRotoBlur,
  kRotoChannelCount
};

struct RotoscopeLayer : Atlas::ObjectNode {
  Element* camera = nullptr;
  std::int32_t layerKind = 0;  // 'type': 1 from the older background chunks, 2 otherwise
  std::uint8_t viewShown = 1;  // 'view' bit 0
  std::uint32_t flags = 3;     // 'flag'
  std::uint32_t scratch = 0;   // not copied, not kept
  VideoImage::Vid_FileLocator source;  // 'file'
  std::uint8_t viewOption = 0;         // 'view' bit 1
  std::int16_t mode = 0;               // 'mode'; 0 for movie and PICT sources
  std::int32_t wrap = 0;               // 'wrap'
  FWRect sourceRect;                   // 'rect', second: the part shown
  FWRect imageRect;                    // 'rect', first: the image's frame
  double blur = 1.0;                   // 'blur'
  double opacity = 1.0;                // 'opaq'
  std::int32_t sampling = 5;           // 'smpl'
  Atlas::MotionRecord sequence;        // 'mseq'
  double offsetX = 0, offsetY = 0;     // 'offs': fractions of the view's width and height
  double scaleX = 1, scaleY = 1;       // 'scle'
  std::array<std::int32_t, kRotoChannelCount> channelIds{};  // 'chnl'; 0 for none
  Channel* channelScratch = nullptr;

  RotoscopeLayer* Next() const { return static_cast<RotoscopeLayer*>(next); }
};

// The member-wise copy of an image source, as layers, cameras, maps and
// image inputs copy theirs.
void ImageFileSpecAssign(VideoImage::Vid_FileLocator& to, const VideoImage::Vid_FileLocator& from);

RotoscopeLayer* RotoscopeLayerCreate(Element* camera, std::int32_t layerKind);
// Every field but the node header, the camera and the scratch words; the
// channel ids only when asked.
void RotoscopeLayerCopy(const RotoscopeLayer* from, RotoscopeLayer* to, Element* camera, bool copyChannelIds);
// Right after `after` when given, else after the last layer of its kind;
// answers the new head.
RotoscopeLayer* RotoscopeLayerInsert(RotoscopeLayer* list, RotoscopeLayer* layer, RotoscopeLayer* after);
// Copies of every layer of the list for the camera, channel ids kept (a
// copied camera has the same channels); nothing is left on failure.
RotoscopeLayer* RotoscopeLayerCopyList(const RotoscopeLayer* head, Element* camera);
void RotoscopeLayerFree(RotoscopeLayer* layer);
void RotoscopeLayerFreeList(RotoscopeLayer* head);
// 'STR#' 25516 entry 2 (kind 2) or 1 with the source's display name; empty
// without a source.
void RotoscopeLayerDescription(RotoscopeLayer* layer, FWString& text);

