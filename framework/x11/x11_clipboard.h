#pragma once
// The system clipboard on X11: the CLIPBOARD selection.  Publishing takes
// the selection and serves TARGETS and the offered targets, large ones
// through INCR; fetching asks the owner (our own offers directly while we
// own it) and waits about a second at most, handling no other events.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "framework/system_clipboard.h"

struct _XDisplay;
union _XEvent;

class FWX11Clipboard : public FWSystemClipboard {
 public:
  explicit FWX11Clipboard(_XDisplay* display);
  ~FWX11Clipboard() override;

  void Publish(std::vector<FWClipboardOffer> offers) override;
  std::optional<std::vector<std::uint8_t>> Fetch(const std::string& target, std::size_t limit) override;
  // Selection requests, losses and INCR progress; true when the event was the clipboard's.
  bool HandleEvent(_XEvent& event);
  // Large offers still being sent in pieces.
  std::size_t TransfersRunning() const { return transfers_.size(); }

 private:
  struct Transfer {
    unsigned long requestor = 0;
    unsigned long property = 0;
    unsigned long type = 0;
    std::vector<std::uint8_t> bytes;
    std::size_t sent = 0;
  };
  void ServeRequest(_XEvent& event);
  bool WaitFor(int type, unsigned long atom, _XEvent& out, int ms);
  unsigned long Intern(const char* name);
  bool AnswersTarget(unsigned long type, unsigned long wanted);

  _XDisplay* display_;
  unsigned long window_ = 0;
  unsigned long clipboard_ = 0, targets_ = 0, incr_ = 0, property_ = 0;
  bool owned_ = false;
  std::vector<FWClipboardOffer> offers_;
  std::vector<Transfer> transfers_;
};
