// The one thing the PDF parser needs from a PDF file: the content text of
// its first page, decoded.  qpdf reads the file (cross-reference tables and
// streams, object streams, incremental updates, the standard filters).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace VUZ {

// A small stream can inflate to gigabytes: past this much decoded content a
// page's stream does not decode.
inline constexpr std::size_t kMaxPageContent = std::size_t(256) << 20;

// The first page's content: the streams of a Contents array joined without
// separator in their order, a stream that does not decode left out; nothing
// when the file does not open, has no page, the page no Contents, or no
// stream decodes.
std::optional<std::string> readPageContent(const std::string& path, std::size_t cap = kMaxPageContent);
std::optional<std::string> extractPageContent(const char* buffer, std::size_t length,
                                              std::size_t cap = kMaxPageContent);

}  // namespace VUZ
