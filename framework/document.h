#pragma once
#include <cstdint>
// The framework's document: in the handler chain after its windows and
// before the application, with the list of its windows, its file path and
// its modified flag.  The application's document commands drive it.

#include "base/fw_string.h"
#include "framework/dependable.h"
#include "framework/event_handler.h"
#include "framework/fw_list.h"
#include "framework/path_string.h"

class FWApp;
class FWWindow;

class FWDocument : public Dependable, public FWEventHandler {
 public:
  // Becomes the application's current document and joins its documents.
  FWDocument();
  // Leaves the application, then deletes its windows (through their owner
  // objects where they have one).
  ~FWDocument() override;

  // Closing of the document itself closes each of its windows.
  bool Update(Dependable* sender, std::int32_t message) override;

  virtual void DoNewFile() {}
  virtual void SetUpNew() {}
  virtual void SetUpOpen() {}
  // Told when the document stops or starts being the current one.
  virtual void Activate(bool) {}
  virtual void WriteTo(const FWString& path) { (void)path; }
  virtual void ReadFrom(const FWString& path) { (void)path; }
  FWEventHandler* GetNextHandler(FWEvent*) override;

  // The window joins (or leaves) the document's list, then the application's.
  void AddWindow(FWWindow* window);
  void RemoveWindow(FWWindow* window);
  FWList<FWWindow>& Windows() { return windows_; }

  // The file name of the path when the file exists, else "Untitled".
  void GetName(FWString& out) const;
  // Tells every window but one that the document changed; true when any
  // of them answered true.
  bool NotifyWindows(FWWindow* except);

  const FWPathString& GetPath() const { return path_; }
  void SetPath(const FWString& path) { path_.Set(path.Data(), path.Length()); }
  bool IsModified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }
  // Differs between every two documents of a run, also when a new one takes
  // a deleted one's address.
  std::uint64_t Serial() const { return serial_; }

 private:
  std::uint64_t serial_;
  FWList<FWWindow> windows_;
  FWApp* application_ = nullptr;
  bool modified_ = false;
  FWPathString path_;
};
