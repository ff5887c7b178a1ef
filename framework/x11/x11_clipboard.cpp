/*
 * Serves and fetches the CLIPBOARD selection through one small window that is never mapped; it
 * owns the selection, receives requests and holds fetched answers. Publish stores the offers, and
 * HandleEvent then answers requests from them, so the event loop must pass it the display's
 * events. ServeRequest starts a large answer as an entry in transfers_, and each deletion of the
 * property by the requestor moves that entry one piece on. Fetch works the other way and blocks:
 * it polls for its own answer and leaves unrelated events queued for the loop. Both directions
 * depend on owned_, which follows the server's view of the owner.
 */
#include "framework/x11/x11_clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "framework/x11/x11_properties.h"

namespace {
// Offers larger than this go in pieces of this size (INCR).
constexpr std::size_t kChunk = 64 * 1024;
// Bounds one wait, not a whole fetch: each wait for an INCR piece starts a fresh 1000 ms.
constexpr int kWaitMs = 1000;
}  // namespace

FWX11Clipboard::FWX11Clipboard(Display* display) : display_(display) {
  window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
  // Without this mask the server would not report the property changes that WaitFor looks for
  // during an INCR fetch.
  XSelectInput(display_, window_, PropertyChangeMask);
  clipboard_ = Intern("CLIPBOARD");
  targets_ = Intern("TARGETS");
  incr_ = Intern("INCR");
  property_ = Intern("FW_CLIPBOARD");
}

// The server gives up a selection by itself when the window that owns it is destroyed.
FWX11Clipboard::~FWX11Clipboard() { XDestroyWindow(display_, window_); }

unsigned long FWX11Clipboard::Intern(const char* name) { return XInternAtom(display_, name, False); }

void FWX11Clipboard::Publish(std::vector<FWClipboardOffer> offers) {
  offers_ = std::move(offers);
  XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
  // XSetSelectionOwner reports no failure, so the server is asked who owns the selection now.
  owned_ = XGetSelectionOwner(display_, clipboard_) == window_;
  XFlush(display_);
}

namespace {
// The atom counts for PropertyNotify alone; Fetch passes 0 when it waits for SelectionNotify.
struct Waiting {
  Window window;
  int type;
  ::Atom atom;
};

// Only our window's answer of the kind waited for; everything else stays queued.
Bool IsAnswer(Display*, XEvent* e, XPointer arg) {
  // Xlib calls this while it searches its queue, so it may only look at the event and must not
  // call Xlib itself.
  const auto* w = reinterpret_cast<const Waiting*>(arg);
  if (e->type != w->type || e->xany.window != w->window) return False;
  if (e->type == PropertyNotify) return e->xproperty.atom == w->atom && e->xproperty.state == PropertyNewValue;
  return True;
}
}  // namespace

bool FWX11Clipboard::WaitFor(int type, unsigned long atom, XEvent& out, int ms) {
  Waiting w{window_, type, atom};
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    XFlush(display_);
    if (XCheckIfEvent(display_, &out, IsAnswer, reinterpret_cast<XPointer>(&w))) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fd{ConnectionNumber(display_), POLLIN, 0};
    // An event already read into Xlib's queue does not wake poll, so the sleep is capped and the
    // queue is looked at again: with 1000 ms left it sleeps at most 50, with 20 left at most 20.
    poll(&fd, 1, int(std::min<long long>(left.count(), 50)));
  }
}

// The answer's type names the target, or for text one of the text types
// (an owner may answer STRING for UTF8_STRING, or the reverse).
bool FWX11Clipboard::AnswersTarget(unsigned long type, unsigned long wanted) {
  // None comes from an INCR answer that ended before any piece with data, so there is no type to
  // compare.
  if (type == wanted || type == None) return true;
  const auto text = [&](unsigned long atom) {
    return atom == XA_STRING || atom == Intern("UTF8_STRING") || atom == Intern("TEXT") ||
           atom == Intern("COMPOUND_TEXT");
  };
  return text(type) && text(wanted);
}

std::optional<std::vector<std::uint8_t>> FWX11Clipboard::Fetch(const std::string& target, std::size_t limit) {
  // The server is asked too, because a SelectionClear may still be queued unread. Answering from
  // offers_ also avoids a request to ourselves, which could not be served while this call blocks.
  if (owned_ && XGetSelectionOwner(display_, clipboard_) == window_) {
    for (const FWClipboardOffer& o : offers_)
      if (o.target == target) return o.bytes.size() <= limit ? std::optional(o.bytes) : std::nullopt;
    return std::nullopt;
  }
  owned_ = false;
  if (XGetSelectionOwner(display_, clipboard_) == None) return std::nullopt;
  const ::Atom wanted = Intern(target.c_str());
  // A value left over from an earlier fetch must not be taken for this answer.
  XDeleteProperty(display_, window_, property_);
  XConvertSelection(display_, clipboard_, wanted, property_, window_, CurrentTime);
  XEvent ev;
  if (!WaitFor(SelectionNotify, 0, ev, kWaitMs) || ev.xselection.property == None) return std::nullopt;
  // Reads the whole property and deletes it; nothing when the whole would pass the limit.
  std::vector<std::uint8_t> out;
  const auto readProperty = [&](::Atom& type) {
    return FWX11TakeProperty(display_, window_, property_, limit > out.size() ? limit - out.size() : 0, type, out);
  };
  ::Atom type = None;
  if (!readProperty(type) || type == None) return std::nullopt;
  ::Atom dataType = type;
  if (type == incr_) {
    // The announcement holds a size, not data, and its type is INCR; the real type is taken from
    // the first piece that has bytes.
    out.clear();
    dataType = None;
    for (;;) {
      if (!WaitFor(PropertyNotify, property_, ev, kWaitMs)) return std::nullopt;
      const std::optional<std::size_t> got = readProperty(type);
      if (!got) return std::nullopt;
      if (*got == 0) break;
      if (dataType == None) dataType = type;
    }
  }
  // Some owners (xclip among them) answer every target with their one
  // kind of data, typed as that kind: a picture is no text.
  if (!AnswersTarget(dataType, wanted)) return std::nullopt;
  return out;
}

void FWX11Clipboard::ServeRequest(XEvent& event) {
  const XSelectionRequestEvent& r = event.xselectionrequest;
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = r.display;
  reply.xselection.requestor = r.requestor;
  reply.xselection.selection = r.selection;
  reply.xselection.target = r.target;
  reply.xselection.time = r.time;
  // None tells the requestor it was refused; it stays unless a branch below has written the
  // property.
  reply.xselection.property = None;
  // Old clients name no property: the target's name is used.
  const ::Atom property = r.property != None ? r.property : r.target;
  if (r.selection == clipboard_ && owned_) {
    if (r.target == targets_) {
      std::vector<::Atom> atoms{targets_};
      for (const FWClipboardOffer& o : offers_) atoms.push_back(Intern(o.target.c_str()));
      XChangeProperty(display_, r.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(atoms.data()), int(atoms.size()));
      reply.xselection.property = property;
    } else {
      for (const FWClipboardOffer& o : offers_) {
        if (Intern(o.target.c_str()) != r.target) continue;
        if (o.bytes.size() > kChunk) {
          // Announce the size, then send a piece each time the requestor
          // deletes the property.
          long size = long(o.bytes.size());
          // A new request on the same property supersedes the old one; the
          // requestor's end (a program killed mid-paste) ends its transfers.
          std::erase_if(transfers_, [&](const Transfer& t) { return t.requestor == r.requestor && t.property == property; });
          // Selected before the reply goes out, since the requestor's deletions drive the transfer
          // and its DestroyNotify ends it. Event masks are kept per client, so the requestor's own
          // mask is not touched.
          XSelectInput(display_, r.requestor, PropertyChangeMask | StructureNotifyMask);
          XChangeProperty(display_, r.requestor, property, incr_, 32, PropModeReplace,
                          reinterpret_cast<unsigned char*>(&size), 1);
          // The transfer keeps its own copy of the bytes, so a later Publish does not change what
          // is being sent.
          transfers_.push_back({r.requestor, property, r.target, o.bytes, 0});
        } else {
          XChangeProperty(display_, r.requestor, property, r.target, 8, PropModeReplace, o.bytes.data(),
                          int(o.bytes.size()));
        }
        reply.xselection.property = property;
        break;
      }
    }
  }
  // Sent for refusals as well, so that the requestor does not wait for an answer in vain.
  XSendEvent(display_, r.requestor, False, NoEventMask, &reply);
  XFlush(display_);
}

bool FWX11Clipboard::HandleEvent(XEvent& event) {
  switch (event.type) {
    case SelectionRequest:
      if (event.xselectionrequest.owner != window_) return false;
      ServeRequest(event);
      return true;
    case SelectionClear:
      if (event.xselectionclear.window != window_) return false;
      if (event.xselectionclear.selection == clipboard_) owned_ = false;
      return true;
    case DestroyNotify: {
      const unsigned long gone = event.xdestroywindow.window;
      return std::erase_if(transfers_, [gone](const Transfer& t) { return t.requestor == gone; }) != 0;
    }
    case PropertyNotify: {
      // New values on our own window are swallowed here; those on other windows are left to the
      // other handlers.
      if (event.xproperty.state != PropertyDelete) return event.xproperty.window == window_;
      auto t = std::find_if(transfers_.begin(), transfers_.end(), [&](const Transfer& x) {
        return x.requestor == event.xproperty.window && x.property == event.xproperty.atom;
      });
      if (t == transfers_.end()) return event.xproperty.window == window_;
      // An offer of 150000 bytes goes out as 65536, 65536 and 18928 bytes, and the next deletion
      // finds 0 left.
      const std::size_t n = std::min(kChunk, t->bytes.size() - t->sent);
      XChangeProperty(display_, t->requestor, t->property, t->type, 8, PropModeReplace, t->bytes.data() + t->sent,
                      int(n));
      t->sent += n;
      // The empty piece ends the transfer.
      if (n == 0) {
        XSelectInput(display_, t->requestor, NoEventMask);
        transfers_.erase(t);
      }
      XFlush(display_);
      return true;
    }
    default:
      return false;
  }
}
