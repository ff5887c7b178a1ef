#pragma once
// A click of a view on the deformation dialog's regions and its current
// deformer's handles, with the view's own mouse and redraws.
#include "base/fw_rect.h"

class TWWindowView;
struct DeformerContext;

// False without the dialog's context; the dialog shows the selection the
// click leaves.
bool DeformDialogViewClick(TWWindowView* view, FWPoint point, DeformerContext* context);
