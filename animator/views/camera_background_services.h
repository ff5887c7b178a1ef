#pragma once
// What a camera shows behind the scene in its window: the rectangle of its
// background source's image and where that rectangle lies in the window's
// image frame, and the tracking points of a match-moved camera.
#include <array>
#include <cstdint>
#include <vector>

#include "animator/media/vid_file_locator.h"
#include "base/fw_rect.h"
#include "base/fw_string.h"
#include "base/math/matrix4.h"
#include "base/service_slot.h"

struct Element;
struct MapBackdrop;
struct MatchMoveRecord;
struct RotoscopeLayer;

// Background source kinds: a map record, a rotoscope layer, a match-move
// record.
inline constexpr std::int32_t kBackgroundMap = 12;
inline constexpr std::int32_t kBackgroundLayer = 14;
inline constexpr std::int32_t kBackgroundMatchMove = 28;

// One source the view element's window can show behind the scene, as its
// rotoscope menu lists it: the menu text's entry of 'STR#' 25519 and the
// name put in it, whether it is the one shown and whether it is a map with
// a shader.
struct RotoscopeSourceChoice {
  std::int32_t textEntry = 0;
  FWDynamicString name;
  bool shown = false;
  bool shader = false;
};

class CameraBackgroundServices {
 public:
  virtual ~CameraBackgroundServices() = default;
  // The kind of the camera's background source (0 for none, the rectangles
  // then untouched), its image's rectangle in pixels, and where that
  // rectangle lies at the time when `frame` shows the camera's image.
  virtual std::int32_t CameraBackgroundRects(const Element* camera, double time, const FWRect& frame, FWRect* image,
                                             FWRect* placed) = 0;
  // The camera's match-move record (its tracking points) while its footage
  // is what the camera shows; null otherwise.
  virtual const MatchMoveRecord* CameraMatchMove(const Element* camera) = 0;
  // The rotoscope layer the camera shows; null when it shows none.
  virtual const RotoscopeLayer* CameraRotoscopeLayer(const Element* camera) = 0;
  // The sources the element can show, in its menu's order; false for an
  // element that has no choice of source.
  virtual bool RotoscopeSources(const Element*, std::vector<RotoscopeSourceChoice>* /*out*/) { return false; }
  // Shows the `index`-th (1-based) of those sources, or none for 0; false,
  // with nothing changed, for an index past them.
  virtual bool ChooseRotoscopeSource(Element*, std::int32_t /*index*/) { return false; }
  // Whether the background is drawn for the view through it (a map
  // projected from the camera), so that a moved camera or a changed lens
  // draws it again.  Layers and match-moved footage are not.
  virtual bool CameraBackgroundViewDependent(const Element*) { return false; }
  // The placement of a view-drawn background at the time: the centre of its
  // image and its two half-axes (towards the image's right and top edges),
  // in the world.  False when it has none.
  virtual bool CameraBackgroundPlacement(const Element*, double, std::array<double, 9>*) { return false; }
  // A view-drawn background projected from the camera itself: seen through
  // the camera it fills the frame, wherever the camera is.
  virtual bool CameraBackgroundFillsFrame(const Element*) { return false; }
  // The map record behind the view element: a camera's background map or
  // the map a light looked through projects; its image file, the element's
  // rotoscope mode and whether it is drawn for the view.  False without one.
  virtual bool ViewElementMap(const Element*, VideoImage::Vid_FileLocator* /*file*/, std::int32_t* /*mode*/,
                              bool* /*viewDependent*/) {
    return false;
  }
  // That map when it is looked up by direction (cylindrical, spherical,
  // hemisphere, probe or cube cross): its projection as the backdrop of a
  // view of world-to-view matrix `view` and lens `lens` over a frame
  // `width` x `height` at the time.  False for any other source.
  virtual bool ViewElementMapBackdrop(const Element*, double /*time*/, const Atlas::Matrix4& /*view*/,
                                      double /*lens*/, std::int32_t /*width*/, std::int32_t /*height*/,
                                      MapBackdrop* /*out*/) {
    return false;
  }
  // The 0-based image frame that map shows at the 0-based scene frame, by
  // its own frame rule over `frameCount` frames.  False without a map.
  virtual bool ViewElementMapFrame(const Element*, std::int32_t /*sceneFrame*/, std::int32_t /*frameCount*/,
                                   std::int32_t* /*imageFrame*/) {
    return false;
  }
  // The view element's rotoscope display mode: 0 the footage as it is, 1
  // and 2 its alpha over the backdrop or over black.  False for an element
  // that has none (anything but a camera), or for a mode outside 0-2.
  virtual bool RotoscopeMode(const Element*, std::int32_t* /*mode*/) { return false; }
  virtual bool SetRotoscopeMode(Element*, std::int32_t /*mode*/) { return false; }
  // Whether the record is the camera's background map record or its
  // match-move record, whose frames the camera window shows.
  virtual bool CameraBackgroundSourceIs(const Element*, const void* /*record*/) { return false; }
};

using CameraBackgrounds = ServiceSlot<CameraBackgroundServices>;
