#include "animator/vectorart/parsers/pdf_reader.h"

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
// from every write, once the page's content would pass its cap.
class CappedBuffer : public Pipeline {
 public:
  explicit CappedBuffer(std::size_t room) : Pipeline("capped content", nullptr), room_(room) {}
  void write(unsigned char const* data, size_t len) override {
    if (over_ || len > room_ - text_.size()) {
      over_ = true;
      throw CapReached();
    }
    text_.append(reinterpret_cast<const char*>(data), len);
  }
  void finish() override {}
  bool over() const { return over_; }
  std::string& text() { return text_; }

 private:
  std::size_t room_;
  std::string text_;
  bool over_ = false;
};

// The stream decoded whole within the room left, or nothing.
std::optional<std::string> decodeStream(QPDFObjectHandle stream, std::size_t room) {
  CappedBuffer out(room);
  bool filtered = false;
  bool ok = false;
  try {
    ok = stream.pipeStreamData(&out, &filtered, 0, qpdf_dl_generalized, true, false);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok || !filtered || out.over()) return std::nullopt;
  return std::move(out.text());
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
    std::optional<std::string> content;
    for (QPDFObjectHandle& stream : streams) {
      const std::size_t used = content ? content->size() : 0;
      if (std::optional<std::string> text = decodeStream(stream, cap - used)) {
        if (!content) content.emplace();
        content->append(*text);
      }
    }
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
