#pragma once
// The system clipboard that other programs share, behind one small
// interface: the owner offers its data under target names ("UTF8_STRING",
// "STRING", "text/plain;charset=utf-8", "image/png"); a reader asks for one
// target at a time.  The X11 backend uses the CLIPBOARD selection; the
// in-memory one stands for it in tests and headless programs.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct FWClipboardOffer {
  std::string target;
  std::vector<std::uint8_t> bytes;
};

class FWSystemClipboard {
 public:
  virtual ~FWSystemClipboard() = default;
  // Takes the clipboard with these offers; with none, the program owns it and
  // offers nothing.
  virtual void Publish(std::vector<FWClipboardOffer> offers) = 0;
  // The bytes the owner gives for a target; none when it offers no such
  // target, does not answer, or would send more than `limit` bytes.
  virtual std::optional<std::vector<std::uint8_t>> Fetch(const std::string& target, std::size_t limit) = 0;
};

// Holds the offers itself: what this program or a test (standing for
// another program) published last.
class FWMemorySystemClipboard : public FWSystemClipboard {
 public:
  void Publish(std::vector<FWClipboardOffer> offers) override { offers_ = std::move(offers); }
  std::optional<std::vector<std::uint8_t>> Fetch(const std::string& target, std::size_t limit) override;
  const std::vector<FWClipboardOffer>& Offers() const { return offers_; }

 private:
  std::vector<FWClipboardOffer> offers_;
};

// The program's system clipboard; an in-memory one until a backend sets its own.
void FWSetSystemClipboard(std::unique_ptr<FWSystemClipboard> clipboard);
FWSystemClipboard& FWGetSystemClipboard();
