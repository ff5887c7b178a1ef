/*
 * Looks through a file line by line for a signature and hands the path to the parser of that kind,
 * which does the real work. If the file cannot be opened or no signature turns up, no parser is
 * set and an issue is recorded instead. The progress callback and two string helpers live here
 * too.
 */
#include "animator/vectorart/art_parser.h"

#include <fstream>
#include <iostream>

#include "animator/vectorart/parsers/ai7_parser.h"
#include "animator/vectorart/parsers/pdf_parser.h"

namespace VUZ {

std::function<bool(std::int32_t, std::uint32_t)> progressCallback;

namespace STU {

// In place: a line of the parse is stripped without a copy.
void strip(std::string& text) {
  // The write position never passes the read position, so nothing unread is overwritten; "  a  b "
  // becomes "a b".
  std::size_t out = 0;
  bool space = true;  // drops leading spaces
  for (char c : text) {
    if (c == ' ' && space) continue;
    space = c == ' ';
    text[out++] = c;
  }
  if (out > 0 && text[out - 1] == ' ') --out;
  text.resize(out);
}

std::string stripFilename(const std::string& path) {
  auto slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash == path.size() - 1 ? slash : slash + 1);
  // Only the last extension goes: "art/a.b.ai" gives "a.b".
  const auto dot = name.find_last_of('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace STU

// ---- Parser

Parser::Parser(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in.good()) {
    issues_.push_back("Unable to open file for reading: " + path);
    return;
  }
  for (std::string line; std::getline(in, line);) {
    if (line.find("%PDF-") != std::string::npos) {
      std::cerr << path << " is a PDF file" << std::endl;
      parser_ = std::make_unique<PdfParser>(path, issues_);
      return;
    }
    if (line.find("%!PS-Adobe") != std::string::npos) {
      std::cerr << path << " is a " << (line.find("EPSF") != std::string::npos ? "EPS" : "AI") << " file "
                << std::endl;
      parser_ = std::make_unique<AI7Parser>(path, issues_);
      return;
    }
  }
  issues_.push_back("Unrecognized file format");
}

Parser::Parser(Parser& other) : issues_(other.issues_), parser_(std::move(other.parser_)), fallback_(other.fallback_) {
  // The parser was built with the issue list of the object it came from, so it must be pointed at
  // this one.
  if (parser_) parser_->reportInto(issues_);
}

Parser& Parser::operator=(Parser& other) {
  if (this == &other) return *this;
  issues_ = other.issues_;
  fallback_ = other.fallback_;
  parser_ = std::move(other.parser_);
  if (parser_) parser_->reportInto(issues_);
  return *this;
}

}  // namespace VUZ
