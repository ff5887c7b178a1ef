#pragma once
// Progressive redraws of a view while elements are dragged.  Built with the
// redraw jobs; callers skip it while the slot is empty.
#include <cstdint>
#include <vector>

#include "base/service_slot.h"

struct Element;
struct ViewRedrawJob;
struct DependencyRecord;

class ViewRedrawJobServices {
 public:
  virtual ~ViewRedrawJobServices() = default;
  // Starts a progressive redraw of a window kind while the elements of the
  // list are dragged; null when it cannot.
  virtual ViewRedrawJob* ViewRedrawJob_Start(std::int32_t windowKind, const std::vector<DependencyRecord>& list) = 0;
  // Adds the element to what the running jobs of the window kind redraw.
  virtual void ViewRedrawJob_AddElement(std::int32_t windowKind, Element* element) = 0;
  // The same while one element is dragged: it and what depends on it.
  virtual ViewRedrawJob* ViewRedrawJob_StartFor(std::int32_t windowKind, Element* element);
};

using ViewRedrawJobs = ServiceSlot<ViewRedrawJobServices>;
