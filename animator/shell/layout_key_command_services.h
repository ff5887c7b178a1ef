#pragma once
// The layout window's key operations the Animation menu runs: the key
// operation on the rows with selected keys, and curve fitting.  The layout
// installs them; while an interface is not installed the items that need it
// are disabled.
#include <cstdint>

#include "base/service_slot.h"

struct Element;

class LayoutKeyOperationServices {
 public:
  virtual ~LayoutKeyOperationServices() = default;
  // True when a key changed.
  virtual bool Layout_RunKeyOperation() = 0;
};
using LayoutKeyOperations = ServiceSlot<LayoutKeyOperationServices>;

class CurveFitServices {
 public:
  virtual ~CurveFitServices() = default;
  // The layout window's frame range.
  virtual void Layout_FrameRange(std::int32_t* first, std::int32_t* last) = 0;
  // The curve-fit question over the range and tolerance; false when
  // cancelled.
  virtual bool CurveFit_Ask(std::int32_t* first, std::int32_t* last, double* tolerance) = 0;
  // The channels behind the layout's selected keys; true when a key changed.
  virtual bool Layout_CurveFitSelectedKeys(std::int32_t first, std::int32_t last, double tolerance) = 0;
  virtual void Element_CurveFitChannels(Element* element, std::int32_t first, std::int32_t last,
                                        double tolerance) = 0;
};
using CurveFits = ServiceSlot<CurveFitServices>;
