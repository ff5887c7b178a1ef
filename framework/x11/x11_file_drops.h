#pragma once
// Files dropped from other programs on X11: the target side of the XDND
// protocol (version 5).  A window that accepts drops is marked XdndAware; a
// drag that offers text/uri-list is accepted with the copy action, anything
// else is refused, and a drop fetches the list from the source's selection
// and answers it finished.
#include <cstdint>
#include <functional>
#include <set>
#include <string>

struct _XDisplay;
union _XEvent;

class FWX11FileDrops {
 public:
  // `dropped` gets the window dropped on and the text/uri-list of each drop.
  FWX11FileDrops(_XDisplay* display, std::function<void(unsigned long window, std::string list)> dropped);

  void Accept(unsigned long window, bool accept);
  // The XDND messages to accepting windows and the answers to their
  // fetches; true when the event was the drop's.
  bool HandleEvent(_XEvent& event);

  // The largest list taken; a larger drop, or one sent in pieces, is refused.
  static constexpr std::size_t kMaxList = 1 << 20;

 private:
  void Enter(const _XEvent& event);
  void Position(const _XEvent& event);
  void Drop(const _XEvent& event);
  void Fetched(const _XEvent& event);
  void Send(unsigned long to, unsigned long type, long l1, long l2, long l3, long l4);
  void Finish(bool accepted);
  void Forget();

  _XDisplay* display_;
  std::function<void(unsigned long, std::string)> dropped_;
  std::set<unsigned long> accepting_;
  unsigned long aware_ = 0, enter_ = 0, position_ = 0, status_ = 0, leave_ = 0, drop_ = 0, finished_ = 0,
                selection_ = 0, typeList_ = 0, actionCopy_ = 0, uriList_ = 0, property_ = 0, incr_ = 0;
  // The drag over one of our windows: its source and what it offers.
  unsigned long source_ = 0, target_ = 0;
  int version_ = 0;
  bool offersFiles_ = false;
  bool fetching_ = false;
};
