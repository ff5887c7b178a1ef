#pragma once
// What the views ask of a group before drawing it: the display tests that
// decide its box, culling, colours and fog.  While no implementation is
// installed every test answers false.
#include "base/service_slot.h"

struct Element;

struct GroupDisplayTests {
  bool backFaceCulling = false;  // the group asks for back faces culled
  bool vertexColours = false;    // its vertex colours are shown
  bool colourFlag = false;       // colour tracking stays on with a colour source
  bool normalsOff = false;       // its normals are switched off
  bool displayOverride = false;  // something else draws the group
  bool fogged = false;           // engine fog applies to it
  bool displayBox = false;       // it asks for its display box
};

class GroupDisplayTestServices {
 public:
  virtual ~GroupDisplayTestServices() = default;
  virtual GroupDisplayTests Group_DisplayTests(const Element* group) = 0;
};

using GroupDisplayTesting = ServiceSlot<GroupDisplayTestServices>;
