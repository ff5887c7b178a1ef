// What one parse imported and left out, with the line ranges, and the issue
// list the parsers write into.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "animator/vectorart/parsed_object.h"

namespace VUZ {

struct ImportedEntry {
  std::int32_t startLine = 0;
  std::int32_t endLine = 0;
  std::string name;
  ObjectType<DObject>::Types type = ObjectType<DObject>::kObject;
  std::string typeName;
  bool container = false;
  std::int32_t childCount = 0;
  std::string note;

  ImportedEntry() = default;
  ImportedEntry(const std::string& name, ObjectType<DObject>::Types type, std::int32_t childCount,
                const std::string& note);
};

struct IgnoredEntry {
  std::int32_t startLine = 0;
  std::int32_t endLine = 0;
  std::string kind;
  std::string reason;
  std::string note;
};

class ImportStats {
 public:
  ImportStats() = default;
  ImportStats(const ImportStats&) = default;
  ImportStats& operator=(const ImportStats&) = default;
  virtual ~ImportStats() = default;

  void clear() { *this = ImportStats(); }

  std::int32_t numLayers() const { return layers_; }
  std::int32_t numGroups() const { return groups_; }
  std::int32_t numCompounds() const { return compounds_; }
  std::int32_t numPaths() const { return paths_; }
  std::int32_t numClippingMasks() const { return clippingMasks_; }
  std::int32_t numObjects(const ObjectType<DObject>::Types& type) const;

  ImportedEntry generateImportedEntry(ObjectType<DObject>::Types type) const;
  void pushImportedEntry(const ImportedEntry& entry);
  void popImportedEntry();
  // The top entries exist only while these hold.
  bool hasOpenImportedEntry() const { return !importedStack_.empty(); }
  bool hasOpenIgnoredEntry() const { return !ignoredStack_.empty(); }
  ImportedEntry& topImportedEntry() { return imported_[importedStack_.back()]; }
  const ImportedEntry& topImportedEntry() const { return imported_[importedStack_.back()]; }
  void pushIgnoredEntry(const IgnoredEntry& entry);
  void popIgnoredEntry();
  IgnoredEntry& topIgnoredEntry() { return ignored_[ignoredStack_.back()]; }

  std::uint32_t numImportedEntries() const { return static_cast<std::uint32_t>(imported_.size()); }
  std::uint32_t numIgnoredEntries() const { return static_cast<std::uint32_t>(ignored_.size()); }
  const std::vector<ImportedEntry>& importedStats() const { return imported_; }
  const std::vector<IgnoredEntry>& ignoredStats() const { return ignored_; }

 private:
  void incrementObjectCounters(const ObjectType<DObject>::Types& type);

  std::int32_t layers_ = 0;
  std::int32_t groups_ = 0;
  std::int32_t compounds_ = 0;
  std::int32_t paths_ = 0;
  std::int32_t clippingMasks_ = 0;
  std::vector<unsigned> importedStack_;
  std::vector<unsigned> ignoredStack_;
  std::vector<ImportedEntry> imported_;
  std::vector<IgnoredEntry> ignored_;
};

// The translator's statistics: the problems one translation met.
class TranslationStats {
 public:
  TranslationStats() = default;
  TranslationStats(const TranslationStats&) {}
  TranslationStats& operator=(const TranslationStats&) { return *this; }
  virtual ~TranslationStats() = default;
  void addIssue(std::string text) { issues_.push_back(std::move(text)); }
  const std::vector<std::string>& issues() const { return issues_; }

 private:
  std::vector<std::string> issues_;
};

// The issue texts of one parse; the parser owns the list.
using IssueList = std::list<std::string>;

// Passed to every parse; no parser reads a member yet.
struct ParseOptions {};

// What every concrete parser is: it reads its whole file into a document
// and writes its issues into the list of the front door that holds it.
class ParserBase {
 public:
  virtual ~ParserBase() = default;
  virtual Id<DObject> parse(const ParseOptions& options) = 0;
  virtual const ImportStats& stats() const = 0;

  // The front door that takes the parser over takes its reporting too.
  void reportInto(IssueList& issues) { issues_ = &issues; }

 protected:
  explicit ParserBase(IssueList& issues) : issues_(&issues) {}
  ParserBase(const ParserBase&) = default;

  void addIssue(std::string text);
  void addIssue(unsigned line, const std::string& text);

 private:
  IssueList* issues_;
};

}  // namespace VUZ
