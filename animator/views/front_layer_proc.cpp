/*
 * Supplies the overlay base class with a Draw that does nothing.
 */
#include "animator/views/front_layer_proc.h"

FrontLayerProc::~FrontLayerProc() = default;

void FrontLayerProc::Draw(FWDrawContext*, const FWRect&) {}
