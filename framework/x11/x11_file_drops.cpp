/*
 * Follows one drag at a time over the windows in accepting_, from the source's client messages to
 * the delivery of the dropped list. Enter records the source, the target and whether files are
 * offered; Position and Drop answer only messages that match that record. A drop of files starts
 * an asynchronous selection request and sets fetching_, and the SelectionNotify that HandleEvent
 * later receives leads through Fetched to Finish. Forget returns to the idle state, in which
 * source_ and target_ are 0.
 */
#include "framework/x11/x11_file_drops.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <vector>

#include "framework/x11/x11_properties.h"

namespace {
// Both the version announced on our windows and the highest one accepted from a source.
constexpr long kVersion = 5;
// Sources that offer more than three types list them in a property; more
// than this many are not read.
constexpr long kMaxTypes = 1024;
}  // namespace

FWX11FileDrops::FWX11FileDrops(Display* display, std::function<void(unsigned long, std::string)> dropped)
    : display_(display), dropped_(std::move(dropped)) {
  // The order must match the indices used below; asking for all names in one call saves a round
  // trip for each.
  const char* names[] = {"XdndAware",         "XdndEnter",     "XdndPosition",   "XdndStatus",
                         "XdndLeave",         "XdndDrop",      "XdndFinished",   "XdndSelection",
                         "XdndTypeList",      "XdndActionCopy", "text/uri-list", "FW_XDND_DROP",
                         "INCR"};
  ::Atom atoms[13] = {};
  XInternAtoms(display_, const_cast<char**>(names), 13, False, atoms);
  aware_ = atoms[0], enter_ = atoms[1], position_ = atoms[2], status_ = atoms[3], leave_ = atoms[4],
  drop_ = atoms[5], finished_ = atoms[6], selection_ = atoms[7], typeList_ = atoms[8], actionCopy_ = atoms[9],
  uriList_ = atoms[10], property_ = atoms[11], incr_ = atoms[12];
}

void FWX11FileDrops::Accept(unsigned long window, bool accept) {
  if (!window) return;
  if (accept) {
    ::Atom version = kVersion;
    XChangeProperty(display_, window, aware_, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&version),
                    1);
    accepting_.insert(window);
  } else {
    XDeleteProperty(display_, window, aware_);
    accepting_.erase(window);
    // Withdrawing the window under the current drag ends that drag here; with fetching_ cleared, a
    // late SelectionNotify is passed over.
    if (target_ == window) Forget();
  }
  XFlush(display_);
}

void FWX11FileDrops::Forget() {
  source_ = target_ = 0;
  version_ = 0;
  offersFiles_ = fetching_ = false;
}

// The first data word is always target_, by which the source knows who answers, so this must run
// before Forget clears it.
void FWX11FileDrops::Send(unsigned long to, unsigned long type, long l1, long l2, long l3, long l4) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = to;
  ev.xclient.message_type = type;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = long(target_);
  ev.xclient.data.l[1] = l1;
  ev.xclient.data.l[2] = l2;
  ev.xclient.data.l[3] = l3;
  ev.xclient.data.l[4] = l4;
  XSendEvent(display_, to, False, NoEventMask, &ev);
  XFlush(display_);
}

void FWX11FileDrops::Enter(const XEvent& event) {
  const long* l = event.xclient.data.l;
  Forget();
  // The top byte holds the version and bit 0 marks a longer type list: 0x05000001 means version 5
  // with the types in a property.
  const int version = int(static_cast<unsigned long>(l[1]) >> 24);
  // A source newer than the window's mark is not talked to.
  if (version > kVersion || !l[0]) return;
  source_ = static_cast<unsigned long>(l[0]);
  target_ = event.xclient.window;
  version_ = version;
  std::vector<::Atom> types;
  if (l[1] & 1) {
    ::Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Read without deleting, since the property belongs to the source. The length counts 32-bit
    // units, which is one per atom.
    if (XGetWindowProperty(display_, source_, typeList_, 0, kMaxTypes, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data && type == XA_ATOM && format == 32) {
      const auto* atoms = reinterpret_cast<const ::Atom*>(data);
      types.assign(atoms, atoms + count);
    }
    if (data) XFree(data);
  } else {
    // Up to three types travel in the message itself; a zero word is an unused place.
    for (int i = 2; i < 5; ++i)
      if (l[i]) types.push_back(static_cast<::Atom>(l[i]));
  }
  offersFiles_ = std::find(types.begin(), types.end(), uriList_) != types.end();
}

// The status word is made of bits: 1 accepts the drop and 2 asks for further positions, so files
// get 3 and anything else gets 2.
void FWX11FileDrops::Position(const XEvent& event) {
  // Only the drag that entered is answered, and not while its drop is fetched.
  if (static_cast<unsigned long>(event.xclient.data.l[0]) != source_ || event.xclient.window != target_ || fetching_)
    return;
  // Accepted anywhere on the window, so no rectangle is named and every
  // move is reported.
  Send(source_, status_, offersFiles_ ? 3 : 2, 0, 0, offersFiles_ ? long(actionCopy_) : long(None));
}

void FWX11FileDrops::Drop(const XEvent& event) {
  if (static_cast<unsigned long>(event.xclient.data.l[0]) != source_ || event.xclient.window != target_ || fetching_)
    return;
  // A refused drop is answered too, so that the source can end its drag.
  if (!offersFiles_) {
    Finish(false);
    return;
  }
  XDeleteProperty(display_, target_, property_);
  // The drop's own timestamp goes with the request; version 0 messages carry none, hence
  // CurrentTime.
  XConvertSelection(display_, selection_, uriList_, property_, target_,
                    version_ >= 1 ? static_cast<Time>(event.xclient.data.l[2]) : CurrentTime);
  XFlush(display_);
  fetching_ = true;
}

void FWX11FileDrops::Fetched(const XEvent& event) {
  std::vector<std::uint8_t> bytes;
  unsigned long type = None;
  const bool got = event.xselection.property != None &&
                   FWX11TakeProperty(display_, target_, property_, kMaxList, type, bytes) && type != None &&
                   type != incr_;
  // Copied because Finish clears target_. The callback comes last, when the source has its answer
  // and the state is idle again.
  const unsigned long window = target_;
  Finish(got);
  if (got) dropped_(window, std::string(bytes.begin(), bytes.end()));
}

void FWX11FileDrops::Finish(bool accepted) {
  // The source learns whether its data was taken (version 5), then the drag
  // is over.
  Send(source_, finished_, accepted ? 1 : 0, accepted ? long(actionCopy_) : long(None), 0, 0);
  Forget();
}

bool FWX11FileDrops::HandleEvent(XEvent& event) {
  if (event.type == SelectionNotify) {
    // Other SelectionNotify events, such as a clipboard answer, are not ours and are passed on.
    if (!fetching_ || event.xselection.requestor != target_ || event.xselection.selection != selection_) return false;
    Fetched(event);
    return true;
  }
  if (event.type != ClientMessage || event.xclient.format != 32 || !accepting_.count(event.xclient.window))
    return false;
  const unsigned long type = event.xclient.message_type;
  if (type == enter_) Enter(event);
  else if (type == position_) Position(event);
  else if (type == drop_) Drop(event);
  else if (type == leave_) {
    // A leave during a fetch is ignored, as clearing the state would lose the list on its way.
    if (static_cast<unsigned long>(event.xclient.data.l[0]) == source_ && !fetching_) Forget();
  } else {
    return false;
  }
  return true;
}
