#pragma once
// The curve view's commands behind the path window's strip: the list
// command menu, the channel dialog and the adding of an element's channels, the curve colour and grid dialogs, the display menu
// and the key menus.  Each answers whether it changed the curves.  They come
// with the curve view and the channel list; until then the slot is empty
// and the buttons do nothing.
#include <cstdint>
#include <string>

#include "animator/channels/fcurve_view.h"
#include "base/service_slot.h"

struct Channel;
struct Element;

class PathWindowCommandServices {
 public:
  virtual ~PathWindowCommandServices() = default;
  // Menu 553 at the global point.
  virtual bool PathList_CommandMenu(FCurveView& view, FWPoint at) = 0;
  // The channel dialog on the path options word; false on Cancel.
  virtual bool PathChannels_AddDialog(std::uint32_t& options) = 0;
  // Adds the element's chosen channels to the list, into the folder of that
  // name (empty: the list's top level); replacing the rows it has.  True
  // when any was added.
  virtual bool PathWindow_AddElementChannels(FCurveView& view, Element* element, std::uint32_t options, bool replace,
                                             const std::string& folder) = 0;
  // Adds one channel, or the channels of a folder, at the list's top level,
  // with the replace flag as above.  True when any was added; nothing while
  // the window is closed.
  virtual bool PathWindow_AddChannel(Channel* channel, bool replace) = 0;
  virtual bool PathCurves_ColorDialog(FCurveView& view) = 0;
  // Menu 551.
  virtual bool PathView_OptionsMenu(FCurveView& view, FWPoint at) = 0;
  virtual bool PathView_GridDialog(FCurveView& view) = 0;
  // Menus 559, 556 and 557 with the focus part.
  virtual bool PathKeys_Menu559(FCurveView& view, std::int32_t focus, FWPoint at) = 0;
  virtual void PathView_Menu556(FCurveView& view, FWPoint at) = 0;
  virtual bool PathKeys_Menu557(FCurveView& view, std::int32_t focus, FWPoint at) = 0;
  // Redraws the path window after a key command.
  virtual void PathWindow_Refresh() = 0;
};

using PathWindowCommands = ServiceSlot<PathWindowCommandServices>;
