/*
 * Ties a document to the application and to its windows. Construction makes it current and
 * registers it when an application exists; destruction unregisters it and deletes the windows
 * still in its list. In between, a closing message the document sends itself is passed on to each
 * window, or to the window's owner object where it has one.
 */
#include "framework/document.h"

#include "framework/application.h"
#include "framework/window.h"

FWDocument::FWDocument() {
  static std::uint64_t lastSerial = 0;
  serial_ = ++lastSerial;
  if (!FWHasApp()) return;
  application_ = FWGetApp();
  application_->SetCurrentDocument(this);
  application_->AddDocument(this);
}

FWDocument::~FWDocument() {
  if (application_ && FWHasApp()) application_->RemoveDocument(this);
  // Each window is unlinked before it is deleted, and the head is read afresh every time, so no
  // pointer into the list outlives a deletion.
  while (ListNode<FWWindow>* n = windows_.Head()) {
    FWWindow* window = n->item;
    windows_.Remove(n);
    window->DocumentDeleted(this);
    // A window that belongs to an owner object goes with its owner.
    if (FWWindowOwner* owner = window->GetOwner())
      delete owner;
    else
      delete window;
  }
}

bool FWDocument::Update(Dependable* sender, std::int32_t message) {
  Dependable::Update(sender, message);
  if (message == kClosingMessage && sender == this) {
    ListTraversal<FWWindow> walk(&windows_);
    // The targets are collected first, because one that reacts by closing could change windows_ in
    // the middle of the walk.
    std::vector<Dependable*> told;
    for (FWWindow* w = walk.First(); w; w = walk.Next())
      told.push_back(w->GetOwner() ? static_cast<Dependable*>(w->GetOwner()) : static_cast<Dependable*>(w));
    for (Dependable* d : told) Dependable::Changed(d, kClosingMessage);
  }
  return true;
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

void FWDocument::GetName(FWString& out) const {
  if (FWFileExists(path_))
    path_.GetFileName(out);
  else
    out = "Untitled";
}

bool FWDocument::NotifyWindows(FWWindow* except) {
  bool any = false;
  ListTraversal<FWWindow> walk(&windows_);
  // There is no early exit: the remaining windows are told even after one has answered true.
  for (FWWindow* w = walk.First(); w; w = walk.Next())
    if (w != except && w->DocumentChanged()) any = true;
  return any;
}
