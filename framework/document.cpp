#include "framework/document.h"

#include "framework/application.h"
#include "framework/window.h"

FWDocument::~FWDocument() {
  while (ListNode<FWWindow>* n = windows_.Head()) {
    FWWindow* window = n->item;
    windows_.Remove(n);
    window->DocumentDeleted(this);
  }
}

FWEventHandler* FWDocument::GetNextHandler(FWEvent*) { return FWHasApp() ? FWGetApp() : nullptr; }

void FWDocument::AddWindow(FWWindow* window) {
  window->AddToDocumentList(windows_);
  if (FWHasApp()) FWGetApp()->AddWindow(window);
}

void FWDocument::RemoveWindow(FWWindow* window) {
  window->RemoveFromDocumentList(windows_);
  if (FWHasApp()) FWGetApp()->RemoveWindow(window);
}
