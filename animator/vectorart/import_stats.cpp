/*
 * Records what a parse took in and left out, and formats its issues. A push appends the entry to a
 * list that only grows until cleared and puts its position on a stack; a pop takes off the
 * position alone, so the finished entry stays in the list. Between the two, the top entry can
 * still be edited in place. Imported entries are also counted by type, and those counts number the
 * default names.
 */
#include "animator/vectorart/import_stats.h"

#include <boost/format.hpp>

namespace VUZ {

ImportedEntry::ImportedEntry(const std::string& name_, ObjectType<DObject>::Types type_, std::int32_t childCount_,
                             const std::string& note_)
    : name(name_), type(type_), typeName(ObjectType<DObject>::typeToName(type_)),
      container(ObjectType<DObject>::isContainer(type_)), childCount(childCount_), note(note_) {}

std::int32_t ImportStats::numObjects(const ObjectType<DObject>::Types& type) const {
  switch (type) {
    case ObjectType<DObject>::kPath: return paths_;
    case ObjectType<DObject>::kGroup: return groups_;
    case ObjectType<DObject>::kLayer: return layers_;
    case ObjectType<DObject>::kCompoundPath: return compounds_;
    case ObjectType<DObject>::kClippingMask: return clippingMasks_;
    // Plain objects and documents are not counted.
    default: return 0;
  }
}

void ImportStats::incrementObjectCounters(const ObjectType<DObject>::Types& type) {
  switch (type) {
    case ObjectType<DObject>::kPath: ++paths_; break;
    case ObjectType<DObject>::kGroup: ++groups_; break;
    case ObjectType<DObject>::kLayer: ++layers_; break;
    case ObjectType<DObject>::kCompoundPath: ++compounds_; break;
    case ObjectType<DObject>::kClippingMask: ++clippingMasks_; break;
    default: break;
  }
}

ImportedEntry ImportStats::generateImportedEntry(ObjectType<DObject>::Types type) const {
  // Nothing is counted here, only in the push: after two pushed paths the name ends in 3, and
  // asking again before a push gives 3 again.
  const std::string name = std::string(ObjectType<DObject>::typeToName(type)) + " " + std::to_string(numObjects(type) + 1);
  return ImportedEntry(name, type, 0, "");
}

void ImportStats::pushImportedEntry(const ImportedEntry& entry) {
  incrementObjectCounters(entry.type);
  imported_.push_back(entry);
  // A position stays good when the vector grows and moves its entries; a pointer would not.
  importedStack_.push_back(static_cast<unsigned>(imported_.size() - 1));
}

void ImportStats::popImportedEntry() {
  if (!importedStack_.empty()) importedStack_.pop_back();
}

void ImportStats::pushIgnoredEntry(const IgnoredEntry& entry) {
  ignored_.push_back(entry);
  ignoredStack_.push_back(static_cast<unsigned>(ignored_.size() - 1));
}

void ImportStats::popIgnoredEntry() {
  if (!ignoredStack_.empty()) ignoredStack_.pop_back();
}

void ParserBase::addIssue(std::string text) { issues_->push_back(std::move(text)); }

void ParserBase::addIssue(unsigned line, const std::string& text) {
  issues_->push_back((boost::format("line %d: %s") % line % text).str());
}

}  // namespace VUZ
