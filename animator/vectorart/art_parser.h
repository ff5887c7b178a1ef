// The front door of art file reading: detection picks the parser of the
// file's kind (PDF, or PostScript-based art: Illustrator and EPS), which
// builds a parsed document and records its issues and statistics.
#pragma once

#include <memory>
#include <string>

#include "animator/vectorart/import_stats.h"
#include "animator/vectorart/parsed_art.h"
#include "animator/vectorart/progress_hook.h"

namespace VUZ {

namespace STU {
// Leading and trailing spaces go; every inner run of spaces becomes one.
void strip(std::string& text);
// The file name without folders and without its last extension.
std::string stripFilename(const std::string& path);
}  // namespace STU

class Parser {
 public:
  explicit Parser(const std::string& path);
  virtual ~Parser() = default;
  // Taking a parser over: the source is left without one and parses nothing.
  Parser(Parser& other);
  Parser& operator=(Parser& other);
  Parser(Parser&& other) : Parser(other) {}

  Id<DObject> parse(const ParseOptions& options) { return parser_ ? parser_->parse(options) : Id<DObject>::NullId; }
  const ImportStats& stats() const { return parser_ ? parser_->stats() : fallback_; }
  const IssueList& issues() const { return issues_; }

 private:
  IssueList issues_;
  std::unique_ptr<ParserBase> parser_;
  ImportStats fallback_;
};

}  // namespace VUZ
