#pragma once
// The layout window's rows as the import commands add to them.  While
// nothing is installed there is no layout window and it has no rows.
#include <cstdint>

#include "base/service_slot.h"

struct Element;

class LayoutRowServices {
 public:
  virtual ~LayoutRowServices() = default;
  // Adds the rows of a model file's groups.
  virtual void Layout_AddModelRows(Element* modelFile) = 0;
  virtual std::int32_t Layout_RowCount() = 0;
  virtual void Layout_RedrawAll() = 0;
  // Rebuilds every row from the scene.
  virtual void Layout_RefreshAll() = 0;
};

using LayoutRows = ServiceSlot<LayoutRowServices>;
