/*
 * Checks the bookkeeping of an import. An entry is first generated, which names it from the
 * current counters, and then pushed, which adds it to the list, to its type's counter and to the
 * stack. Popping moves only the stack, while clearing resets all three. A minimal parser
 * separately shows that issues land in the list handed to its constructor.
 */
#include <gtest/gtest.h>

#include "animator/vectorart/import_stats.h"

namespace VUZ {
namespace {

using Types = ObjectType<DObject>;

// Parses nothing; it is concrete only so that addIssue can be called from a test.
class IssueWriter : public ParserBase {
 public:
  explicit IssueWriter(IssueList& issues) : ParserBase(issues) {}
  using ParserBase::addIssue;
  Id<DObject> parse(const ParseOptions&) override { return Id<DObject>::NullId; }
  const ImportStats& stats() const override { return stats_; }

 private:
  ImportStats stats_;
};

// Each entry is generated right before its push, because its name depends on what was pushed
// earlier: the two groups get numbers 1 and 2.
void pushSome(ImportStats& stats) {
  for (Types::Types t : {Types::kLayer, Types::kGroup, Types::kGroup, Types::kPath})
    stats.pushImportedEntry(stats.generateImportedEntry(t));
}

TEST(VectorArtImportStats, CountersAndNames) {
  ImportStats stats;
  pushSome(stats);
  EXPECT_EQ(stats.numLayers(), 1);
  EXPECT_EQ(stats.numGroups(), 2);
  EXPECT_EQ(stats.numPaths(), 1);
  EXPECT_EQ(stats.numCompounds(), 0);
  EXPECT_EQ(stats.numClippingMasks(), 0);
  EXPECT_EQ(stats.numImportedEntries(), 4u);
  const ImportedEntry next = stats.generateImportedEntry(Types::kGroup);
  EXPECT_EQ(next.name, "Group 3");
  EXPECT_EQ(next.typeName, "Group");
  EXPECT_TRUE(next.container);
  EXPECT_EQ(stats.numGroups(), 2);
  EXPECT_EQ(stats.generateImportedEntry(Types::kDocument).name, "Document 1");
  // Documents have no running count, so the generated name stays at 1 even after a push.
  stats.pushImportedEntry(stats.generateImportedEntry(Types::kDocument));
  EXPECT_EQ(stats.generateImportedEntry(Types::kDocument).name, "Document 1");
  EXPECT_EQ(stats.numObjects(Types::kObject), 0);
}

TEST(VectorArtImportStats, StacksKeepTheLists) {
  ImportStats stats;
  stats.pushImportedEntry(ImportedEntry("first", Types::kLayer, 0, ""));
  stats.pushImportedEntry(ImportedEntry("second", Types::kGroup, 0, ""));
  stats.popImportedEntry();
  EXPECT_EQ(stats.topImportedEntry().name, "first");
  EXPECT_EQ(stats.importedStats().size(), 2u);
  stats.popImportedEntry();
  stats.popImportedEntry();  // nothing left: nothing happens
  IgnoredEntry text;
  text.kind = "Text Object";
  text.reason = "Unsupported";
  stats.pushIgnoredEntry(text);
  // The top is a reference into the list, so the line written here shows up in ignoredStats().
  stats.topIgnoredEntry().endLine = 9;
  EXPECT_EQ(stats.ignoredStats()[0].endLine, 9);
  EXPECT_EQ(stats.numIgnoredEntries(), 1u);
  // Both entries were popped, yet the counters keep them.
  EXPECT_EQ(stats.numLayers(), 1);
  EXPECT_EQ(stats.numGroups(), 1);
}

TEST(VectorArtImportStats, ClearAndCopies) {
  ImportStats stats;
  pushSome(stats);
  ImportStats copy = stats;
  copy.pushImportedEntry(copy.generateImportedEntry(Types::kPath));
  EXPECT_EQ(stats.numPaths(), 1);
  EXPECT_EQ(copy.numPaths(), 2);
  stats.clear();
  const ImportStats fresh;
  EXPECT_EQ(stats.numImportedEntries(), fresh.numImportedEntries());
  EXPECT_EQ(stats.numLayers(), 0);
  EXPECT_EQ(stats.generateImportedEntry(Types::kLayer).name, "Layer 1");
  // Cleared stacks: a push lands on top again.
  stats.pushImportedEntry(ImportedEntry("only", Types::kPath, 0, ""));
  EXPECT_EQ(stats.topImportedEntry().name, "only");
}

TEST(VectorArtImportStats, IssuesGoToTheParsersList) {
  IssueList issues;
  IssueWriter writer(issues);
  // A copied parser still writes to the same IssueList, so both issues arrive there in call order.
  IssueWriter copy = writer;
  writer.addIssue(12, "t");
  copy.addIssue("plain");
  ASSERT_EQ(issues.size(), 2u);
  EXPECT_EQ(issues.front(), "line 12: t");
  EXPECT_EQ(issues.back(), "plain");
}

}  // namespace
}  // namespace VUZ
