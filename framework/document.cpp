#include "framework/document.h"

#include "framework/application.h"

FWEventHandler* FWDocument::GetNextHandler(FWEvent*) { return FWHasApp() ? FWGetApp() : nullptr; }
