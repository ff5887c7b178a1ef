#include "animator/vectorart/parsers/pdf_reader.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <vector>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace VUZ {
namespace {

struct CapReached : std::exception {
  const char* what() const noexcept override { return "decoded content past its cap"; }
};

// Collects one stream's decoded bytes and stops the decoding, by throwing
// from every write, once the page's content would pass its cap.  The bytes
// go into pieces of a fixed size, joined once the stream decoded whole, so
// a growing buffer never holds its old and new copies together.
class CappedBuffer : public Pipeline {
 public:
  static constexpr std::size_t kPiece = std::size_t(1) << 20;

  explicit CappedBuffer(std::size_t room) : Pipeline("capped content", nullptr), room_(room) {}
  void write(unsigned char const* data, size_t len) override {
    if (over_ || len > room_ - size_) {
      over_ = true;
      throw CapReached();
    }
    size_ += len;
    while (len > 0) {
      if (pieces_.empty() || pieces_.back().size() == kPiece) pieces_.emplace_back().reserve(kPiece);
      const std::size_t take = std::min(len, kPiece - pieces_.back().size());
      pieces_.back().append(reinterpret_cast<const char*>(data), take);
      data += take;
      len -= take;
    }
  }
  void finish() override {}
  bool over() const { return over_; }
  void appendTo(std::string& out) {
    out.reserve(out.size() + size_);
    for (std::string& piece : pieces_) {
      out += piece;
      piece = std::string();
    }
  }

 private:
  std::size_t room_;
  std::size_t size_ = 0;
  std::vector<std::string> pieces_;
  bool over_ = false;
};

// Appends the stream decoded whole within the room left; false when it
// does not decode.
bool decodeStream(QPDFObjectHandle stream, std::size_t room, std::string& content) {
  CappedBuffer out(room);
  bool filtered = false;
  bool ok = false;
  try {
    ok = stream.pipeStreamData(&out, &filtered, 0, qpdf_dl_generalized, true, false);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok || !filtered || out.over()) return false;
  out.appendTo(content);
  return true;
}

std::optional<std::string> firstPageContent(const std::function<void(QPDF&)>& open, std::size_t cap) {
  try {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.setAttemptRecovery(true);
    open(pdf);
    // The first page in document order: empty Pages nodes ahead of it do
    // not hide it.
    const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
    if (pages.empty()) return std::nullopt;
    QPDFPageObjectHelper page = pages.front();
    QPDFObjectHandle contents = page.getObjectHandle().getKey("/Contents");
    std::vector<QPDFObjectHandle> streams;
    if (contents.isStream()) {
      streams.push_back(contents);
    } else if (contents.isArray()) {
      for (int i = 0, n = contents.getArrayNItems(); i < n; ++i) {
        QPDFObjectHandle item = contents.getArrayItem(i);
        if (!item.isStream()) break;
        streams.push_back(item);
      }
    }
    std::string content;
    bool decoded = false;
    for (QPDFObjectHandle& stream : streams)
      decoded = decodeStream(stream, cap - content.size(), content) || decoded;
    if (!decoded) return std::nullopt;
    return content;
  } catch (const std::exception&) {
    // QPDFExc and qpdf's runtime errors: a file qpdf cannot read has no content.
    return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> readPageContent(const std::string& path, std::size_t cap) {
  return firstPageContent([&](QPDF& pdf) { pdf.processFile(path.c_str()); }, cap);
}

std::optional<std::string> extractPageContent(const char* buffer, std::size_t length, std::size_t cap) {
  return firstPageContent([&](QPDF& pdf) { pdf.processMemoryFile("content", buffer, length); }, cap);
}

}  // namespace VUZ
