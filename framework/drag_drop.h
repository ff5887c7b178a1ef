#pragma once
// Dragging typed data between the views of this program.  The view that
// starts a drag packs a bundle (one scrap per type, and a preview if it
// likes) and calls FWDoDragDrop; the drag runs its own loop until the button
// is released, telling the receivers under the pointer (drop_areas.h) when
// it enters, moves within and leaves them and handing the bundle to the one
// under the release.  The bundle never leaves the program: it is known only
// for the length of the drag that made it.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/fourcc.h"
#include "base/fw_rect.h"
#include "framework/drop_areas.h"

class FWWindow;
class ImageBuffer;
struct FWEvent;

// One typed piece of dragged data, owned by its bundle.
class FWDragScrap {
 public:
  virtual ~FWDragScrap() = default;
  virtual Atlas::FourCC GetType() const = 0;
  virtual void GetData(const void** bytes, std::uint32_t* length) const = 0;
};

class FWDragBundle {
 public:
  FWDragBundle();
  ~FWDragBundle();
  FWDragBundle(const FWDragBundle&) = delete;
  FWDragBundle& operator=(const FWDragBundle&) = delete;

  void Init();
  // Takes the scrap over; a scrap of the same type goes, the new one is
  // appended at the end.
  void AddScrap(FWDragScrap* scrap);
  FWDragScrap* FindScrap(Atlas::FourCC type) const;
  bool HasScrap(Atlas::FourCC type) const { return FindScrap(type) != nullptr; }
  std::size_t Count() const { return items_.size(); }
  FWDragScrap* At(std::size_t i) const { return items_[i].get(); }
  // A copy of the image (its rectangle and depth) becomes the preview; null
  // removes it.
  void SetDragImage(const ImageBuffer* image);
  ImageBuffer* GetDragImage() const { return preview_.get(); }
  void Clear();

 private:
  std::vector<std::unique_ptr<FWDragScrap>> items_;
  std::unique_ptr<ImageBuffer> preview_;
};

// Runs the drag; 2 when it ended in a drop, 0 otherwise.  The event and the
// window are passed on and not used.
std::int32_t FWDoDragDrop(FWEvent* event, FWWindow* window, FWDragBundle* bundle);
// The drag loop: a drop is a release over a framework window that has a drop
// area while the drop effect is copy.  Escape does not cancel.  False without
// a drag source or a bundle.
bool FWRunDragDrop(FWEvent* event, FWWindow* window, FWDragBundle* bundle);

// The drag source lives from the application's construction to its end.
void FWCreateDragSource();
void FWDeleteDragSource();
bool FWHasDragSource();

// The hover step: leaves the receiver hovered so far and enters `receiver`
// when they differ, else tells the hovered one the pointer moved within it.
void FWTrackDropHover(FWDragReceiver* receiver, FWPoint point, FWDragBundle* bundle);
// What the running drag holds; both null outside a drag.
FWDragBundle* FWCurrentDragBundle();
FWDragReceiver* FWCurrentDropHover();
// A receiver that unregisters is never called again by the running drag.
void FWForgetDropReceiver(FWDragReceiver* receiver);

// The drop cursor: an arrow with a plus and a dotted box, 32 x 32, hot spot
// (16, 8).
struct FWCursorImage;
FWCursorImage FWDropCursorImage();
