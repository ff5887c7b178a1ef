/*
 * Holds the process's one clipboard behind Slot(), made in memory at the first get unless one was
 * set before, and serves a fetch from the first offer with that target.
 */
#include "framework/system_clipboard.h"

std::optional<std::vector<std::uint8_t>> FWMemorySystemClipboard::Fetch(const std::string& target,
                                                                        std::size_t limit) {
  for (const FWClipboardOffer& offer : offers_)
    if (offer.target == target) {
      if (offer.bytes.size() > limit) return std::nullopt;
      return offer.bytes;
    }
  return std::nullopt;
}

namespace {
std::unique_ptr<FWSystemClipboard>& Slot() {
  static std::unique_ptr<FWSystemClipboard> clipboard;
  return clipboard;
}
}  // namespace

// Destroys the clipboard set before, so references from FWGetSystemClipboard must not be kept
// across this.
void FWSetSystemClipboard(std::unique_ptr<FWSystemClipboard> clipboard) { Slot() = std::move(clipboard); }

FWSystemClipboard& FWGetSystemClipboard() {
  if (!Slot()) Slot() = std::make_unique<FWMemorySystemClipboard>();
  return *Slot();
}
