// Render layer sets: their project form, the clipboard, relinking, and the
// layer blocks the control file carries for them.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "animator/files/project_chunk_services.h"
#include "animator/files/scratch_file.h"
#include "animator/files/render_settings_chunks.h"
#include "animator/handoff/layer_sets.h"
#include "animator/handoff/network_render_settings.h"
#include "animator/handoff/render_settings_undo.h"
#include "animator/handoff/render_layer_state.h"
#include "animator/scene/selection_set_services.h"
#include "animator/scene/undo_services.h"
#include "animator/scene/undo_setting_records.h"
#include "animator/shell/glow_layers.h"
#include "animator/shell/snapshot_services.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"
#include "framework/clipboard_services.h"
#include "project_chunks_double.h"
#include "writer_test_support.h"

namespace {

using namespace handoff_test;
using Atlas::MakeFourCC;

// Stands in for the project's selection sets. Positions count from 1 and 0 means none: with the
// default ids, 503 is at position 3 and 777 at 0. Tests edit ids to delete a set, and members to
// put an element into one.
class SelectionSetsDouble : public SelectionSetServices {
 public:
  std::int32_t SelectionSet_IdAt(std::int32_t n) override {
    return n >= 1 && std::size_t(n) <= ids.size() ? ids[std::size_t(n) - 1] : 0;
  }
  std::int32_t SelectionSet_PositionOf(std::int32_t id) override {
    for (std::size_t i = 0; i < ids.size(); ++i)
      if (ids[i] == id) return std::int32_t(i + 1);
    return 0;
  }
  bool SelectionSet_GetName(std::int32_t id, FWString& out) override {
    // An id that is not in ids has no name, and out is left untouched; the tests of missing sets
    // depend on this.
    if (!SelectionSet_PositionOf(id)) return false;
    out = ("Set " + std::to_string(id)).c_str();
    return true;
  }
  bool SelectionSet_Holds(std::int32_t id, const Element* e) override { return members.count({id, e}); }
  std::vector<std::int32_t> ids{501, 502, 503};
  std::set<std::pair<std::int32_t, const Element*>> members;
};

class ClipboardDouble : public ClipboardServices {
 public:
  // Indexing the map adds an empty entry for a kind never put there, so an unknown kind answers no
  // bytes.
  std::vector<std::uint8_t> ClipboardData(Atlas::FourCC kind) override { return held[kind]; }
  void PutClipboardData(Atlas::FourCC kind, const void* bytes, std::uint32_t n) override {
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    held[kind] = std::vector<std::uint8_t>(p, p + n);
  }
  std::map<Atlas::FourCC, std::vector<std::uint8_t>> held;
};

// The array reference takes exactly four characters and the terminator, so a kind of the wrong
// length does not compile.
ShaderParameter Whole(const char (&kind)[5], std::int32_t value, std::int32_t low = 0, std::int32_t high = 0) {
  // Nameless, as the project chunks double keeps them.
  ShaderParameter e = ShaderParameterOf(MakeFourCC(kind), "");
  e.whole = {value, low, high};
  return e;
}

ShaderParameter Real(double value, double low = 0, double high = 0) {
  ShaderParameter e = ShaderParameterOf(MakeFourCC("REAL"), "");
  e.real = {value, low, high};
  return e;
}

class TemplatesDouble : public ShaderTemplateServices {
 public:
  bool ReadShaderTemplate(const Atlas::FS_Locator& file, ShaderParameterSet* out) override {
    // Compare is true on a match here, so the double knows two leaf names, whatever their folder,
    // and fails for others such as Unknown.plm.
    if (!file.Leaf().Compare("Toon.plm") && !file.Leaf().Compare("Ink.plm")) return false;
    *out = model;
    return true;
  }
  // Headers 7 and 8 differ from the 3 and 4 that Shader() sets, so a test can tell parameters
  // taken from the template from the ones a shader started with.
  ShaderParameterSet model{7, 8, {Real(1)}};
};

// Keeps the layer sets each undo record of kind 42 holds.
class UndoDouble : public UndoServices {
 public:
  void Undo_RecordKeyChange(Element*, std::int32_t, std::int16_t, std::int32_t) override {}
  void Undo_RecordChannel(Element*, std::int32_t) override {}
  void Undo_RecordChannelKeys(Element*, std::int32_t) override {}
  void Undo_RecordChannelCurrentValue(Element*, std::int32_t) override {}
  void Undo_RecordChannelFlags(Element*, std::int32_t) override {}
  void Undo_RecordChannelTree(Channel*, std::int16_t, std::int16_t) override {}
  void Undo_RecordWholeChannel(Element*, std::int32_t) override {}
  bool Undo_IsRecording() override { return true; }
  void Undo_BeginStep() override {}
  void Undo_EndStep() override {}
  void Undo_MarkUnavailable() override {}
  void Undo_RecordCreation(Atlas::ObjectNode*) override {}
  // The sets are serialized during the call, so the record holds their state at that moment and
  // later edits to the list do not reach it.
  void Undo_RecordLayerSets(UndoSerializable& sets) override {
    Atlas::Strm_MemoryStream s;
    sets.Serialize(s, true);
    records.emplace_back(s.Data(), s.Data() + s.Size());
  }
  std::vector<std::vector<std::uint8_t>> records;
};

class SnapshotDouble : public SnapshotServices {
 public:
  void SnapshotListClear() override { ++cleared; }
  void SnapshotOfRender(FWString& name, const Element*) override { name = "Snapshot 1"; }
  int cleared = 0;
};

// Shaders made here share the same two parameters; a test that must tell them apart changes one
// afterwards.
LayerShader Shader(const char* path, std::uint32_t flags = 0) {
  LayerShader s;
  s.flags = flags;
  s.file = Loc(path, MakeFourCC("PLUG"));
  s.parameters = {3, 4, {Whole("BOOL", 1), Whole("SINT", 42)}};
  return s;
}

// The project form as bytes. Comparing two of these compares whatever the form stores, without a
// field by field check.
std::vector<std::uint8_t> Written(const LayerSetList& list) {
  Atlas::Strm_MemoryStream s;
  list.Write(s);
  return std::vector<std::uint8_t>(s.Data(), s.Data() + s.Size());
}

class LayerSetsTest : public WriterTest {
 protected:
  // The base fixture goes first because its reset clears shared slots; the doubles of this suite
  // are installed on top of it.
  void SetUp() override {
    WriterTest::SetUp();
    ProjectChunks::Install(&chunks);
    SelectionSets::Install(&selection);
    Clipboard::Install(&clipboard);
    ShaderTemplates::Install(&templates);
    Snapshots::Install(&snapshots);
    NetworkRenderSettings_Install();
  }
  void TearDown() override {
    RenderSettingsOwner::Install(nullptr);
    Undo_SetLayerSets(nullptr);
    // The unary plus turns each lambda into a plain function pointer. Without it the lambdas have
    // different types and the braced list has no common element type to loop over.
    for (auto uninstall : {+[] { ProjectChunks::Install(nullptr); }, +[] { SelectionSets::Install(nullptr); },
                           +[] { Clipboard::Install(nullptr); }, +[] { ShaderTemplates::Install(nullptr); },
                           +[] { Snapshots::Install(nullptr); }})
      uninstall();
    WriterTest::TearDown();
  }
  // An undo record of the render settings put back, as the undo replay does.
  static void Replay(const std::vector<std::uint8_t>& record) {
    Atlas::Strm_MemoryStream s;
    s.SetContents(record.data(), std::uint32_t(record.size()));
    // A failed ASSERT leaves Replay but not the test that called it, so the checks after the call
    // still run.
    ASSERT_NE(Undo_LayerSets(), nullptr);
    Undo_LayerSets()->Serialize(s, false);
    EXPECT_EQ(s.GetPosition(), record.size()) << "the record is read to its end";
  }
  // A list read back from bytes.
  static LayerSetList ReadBack(const std::vector<std::uint8_t>& bytes) {
    // The stream takes the whole vector, and what the list does not understand is for Serialize to
    // deal with; the test of a damaged block relies on that.
    Atlas::Strm_MemoryStream s;
    s.SetContents(bytes.data(), std::uint32_t(bytes.size()));
    LayerSetList list;
    list.Serialize(s, false);
    return list;
  }

  // The doubles are members of the fixture, so they outlive TearDown, which takes their addresses
  // out of the slots.
  ProjectChunksDouble chunks;
  SelectionSetsDouble selection;
  ClipboardDouble clipboard;
  TemplatesDouble templates;
  SnapshotDouble snapshots;
};

TEST_F(LayerSetsTest, AFreshProjectWritesOneEmptySetForAllObjects) {
  LayerSetList list;
  // The sizes leave out the 8 bytes of id and length. The inner FORM is 4 for its type, 12 for
  // flag and 12 for iset, which makes 28 or 0x1C. The outer one is 4 plus 12 plus the inner 36,
  // which makes 52 or 0x34.
  const std::vector<std::uint8_t> expected = {
      'F', 'O', 'R', 'M', 0, 0, 0, 0x34, 'l', 'a', 'y', 'r', 'f', 'l', 'a', 'g', 0, 0, 0, 4, 0, 0, 0, 0,
      'F', 'O', 'R', 'M', 0, 0, 0, 0x1C, 'l', 's', 'e', 't', 'f', 'l', 'a', 'g', 0, 0, 0, 4, 0, 0, 0, 0,
      'i', 's', 'e', 't', 0, 0, 0, 4, 0, 0, 0, 0};
  EXPECT_EQ(Written(list), expected);
}

TEST_F(LayerSetsTest, AListComesBackFromTheProjectFormUnchanged) {
  LayerSetList list;
  list.flags = kLayerOff;
  list.sets[0].shaders = {Shader("/shaders/Toon.plm", kLayerSelected), Shader("/shaders/Ink.plm", kLayerOff)};
  // Both ids get a set, the missing one too, so the list now has three with the first set for all
  // objects.
  list.AddForSelectionSets({503, 777});  // 777: a set that is gone
  list.sets[1].flags = kLayerWithoutShaders | kLayerSelected;
  list.sets[1].shaders = {Shader("/shaders/Edge.plm")};
  // One shader has no parameters at all, so the empty case makes the round trip as well.
  list.sets[1].shaders[0].parameters.entries.clear();
  const std::vector<std::uint8_t> bytes = Written(list);
  const LayerSetList back = ReadBack(bytes);
  // Writing the list that was read must give the same bytes; the checks below then name single
  // values, which makes a failure easier to place.
  EXPECT_EQ(Written(back), bytes);
  ASSERT_EQ(back.sets.size(), 3u);
  EXPECT_EQ(back.flags, kLayerOff);
  EXPECT_EQ(back.sets[1].selectionSet, 503);
  EXPECT_EQ(back.sets[2].selectionSet, 777) << "a missing set keeps its id";
  ASSERT_EQ(back.sets[0].shaders.size(), 2u);
  EXPECT_TRUE(back.sets[0].shaders[1].file.Equals(Loc("/shaders/Ink.plm")));
  EXPECT_EQ(back.sets[0].shaders[0].parameters, list.sets[0].shaders[0].parameters);

  // Deleting the second selection set moves the third to position 2.
  selection.ids = {501, 503};
  const std::vector<std::uint8_t> after = Written(list);
  // The iset chunk holds the set's position and not its id. 503 was third and is now second in
  // ids, so a chunk with the value 2 has to appear although the list itself was not touched.
  const std::vector<std::uint8_t> iset = {'i', 's', 'e', 't', 0, 0, 0, 4, 0, 0, 0, 2};
  EXPECT_NE(std::search(after.begin(), after.end(), iset.begin(), iset.end()), after.end());
}

// Damage is confined to the block it hits: the shader entry and its file survive while its
// parameters are dropped.
TEST_F(LayerSetsTest, ADamagedParameterBlockLeavesTheShaderWithoutParameters) {
  LayerSetList list;
  list.sets[0].shaders = {Shader("/shaders/Toon.plm")};
  std::vector<std::uint8_t> bytes = Written(list);
  const std::vector<std::uint8_t> head = {'H', 'E', 'A', 'D'};
  auto at = std::search(bytes.begin(), bytes.end(), head.begin(), head.end());
  ASSERT_NE(at, bytes.end());
  // Changes HEAD to HEAX. The chunk id no longer matches, but the lengths around it stay right, so
  // the reader can still find its way past the block.
  at[3] = 'X';
  const LayerSetList back = ReadBack(bytes);
  ASSERT_EQ(back.sets[0].shaders.size(), 1u);
  EXPECT_TRUE(back.sets[0].shaders[0].parameters.entries.empty());
  EXPECT_TRUE(back.sets[0].shaders[0].file.Equals(Loc("/shaders/Toon.plm")));
}

TEST_F(LayerSetsTest, DerivedValues) {
  LayerSetList list;
  // This flag lets a set be rendered without shaders of its own, but it does not count until some
  // set in the list has an enabled shader.
  list.sets[0].flags = kLayerWithoutShaders;
  EXPECT_TRUE(list.sets[0].IsRendered());
  EXPECT_EQ(list.CountRenderedSets(), 0) << "no enabled shader anywhere";
  list.AddForSelectionSets({502});
  list.sets[1].shaders = {Shader("/s/Toon.plm"), Shader("/s/Ink.plm", kLayerOff)};
  // The one enabled shader in the second set makes both sets count: the second through its shader,
  // the first through its flag. Ink.plm is off and adds nothing.
  EXPECT_EQ(list.CountRenderedSets(), 2);
  EXPECT_EQ(list.sets[1].EnabledShaderCount(), 1);
  // Turning the second set off takes its shader out of account. No enabled shader is left, so the
  // first set stops counting too and the result drops from 2 to 0.
  list.sets[1].flags = kLayerOff;
  EXPECT_EQ(list.CountRenderedSets(), 0);

  FWStr<255> name;
  list.sets[0].GetName(name);
  EXPECT_STREQ(name.CString(), "All Objects");
  list.sets[1].GetName(name);
  EXPECT_STREQ(name.CString(), "Set 502");
  // 999 is not among the ids of the double, so the name lookup fails and the placeholder text is
  // used.
  list.sets[1].selectionSet = 999;
  list.sets[1].GetName(name);
  EXPECT_STREQ(name.CString(), "<missed set>");

  list.sets[0].flags |= kLayerSelected;
  EXPECT_EQ(list.CurrentSet(), &list.sets[0]);
  list.sets[1].flags |= kLayerSelected;
  EXPECT_EQ(list.CurrentSet(), nullptr) << "two selected sets: none is current";
  EXPECT_FALSE(LayerShadersCopy(kLayerShaderScrap));

  // The answer tells whether a set was removed, so a second call with the same id is false.
  EXPECT_TRUE(list.RemoveForSelectionSet(999));
  EXPECT_EQ(list.FindBySelectionSet(999), -1);
  EXPECT_FALSE(list.RemoveForSelectionSet(999));
}

TEST_F(LayerSetsTest, CopiedShadersArePastedIntoAnotherSetWithTheirFilesAndParameters) {
  // Copy and paste take no list; they work on the project's own, so the test fills that one
  // through a reference.
  LayerSetList& list = ProjectLayerSets();
  list.sets[0].flags = kLayerSelected;
  // Two of three shaders are selected, with an unselected one between them, so a copy that took
  // neighbours or the whole set would show.
  list.sets[0].shaders = {Shader("/s/Toon.plm", kLayerSelected), Shader("/s/Other.plm"),
                          Shader("/s/Ink.plm", kLayerSelected)};
  // Entry 1 is the SINT that Shader() sets to 42. With 7 the third shader differs from the first,
  // and swapped parameters would be noticed.
  list.sets[0].shaders[2].parameters.entries[1].whole[0] = 7;
  ASSERT_TRUE(LayerShadersCopy(kLayerShaderScrap));
  EXPECT_FALSE(ProjectChunksDouble::ScratchFileExists()) << "the scratch file is deleted";
  EXPECT_FALSE(LayerShadersCopy(MakeFourCC("TEXT")));

  list.AddForSelectionSets({501});
  // The selection moves to the new set, because a paste goes into the current set and two selected
  // sets would leave none current.
  list.sets[0].flags = 0;
  list.sets[1].flags = kLayerSelected;
  UndoDouble undo;
  Undo::Install(&undo);
  // Taken after the new set is added and selected, since this is the state the undo record has to
  // bring back.
  const std::vector<std::uint8_t> before = Written(list);
  const bool pasted = LayerShadersPaste(kLayerShaderScrap);
  // The double lives on this test's stack, so it leaves the slot before the first ASSERT that
  // could end the test.
  Undo::Install(nullptr);
  ASSERT_TRUE(pasted);
  // Two shaders arrive but the paste is one undo step, so one record is expected.
  ASSERT_EQ(undo.records.size(), 1u);
  ASSERT_EQ(list.sets[1].shaders.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    // The pasted shaders keep their order: the first comes from source 0 and the second from
    // source 2, as source 1 was not selected.
    const LayerShader& from = list.sets[0].shaders[i == 0 ? 0 : 2];
    const LayerShader& to = list.sets[1].shaders[std::size_t(i)];
    EXPECT_TRUE(to.file.Equals(from.file)) << i;
    EXPECT_EQ(to.parameters, from.parameters) << i;
  }

  // Pasting stops at the first chunk that is not a shader.
  std::vector<std::uint8_t>& held = clipboard.held[kLayerShaderScrap];
  // The length at offset 4 leaves out the 8 bytes of id and length, so adding 8 gives the end of
  // the first shader's chunk.
  const std::vector<std::uint8_t> one(held.begin(), held.begin() + std::ptrdiff_t(Word(held, 4) + 8));
  held = one;
  held.insert(held.end(), {'J', 'U', 'N', 'K', 0, 0, 0, 0});
  // A valid shader follows the foreign chunk. A paste that skipped the chunk instead of stopping
  // would add two shaders, and the count below would be 4.
  held.insert(held.end(), one.begin(), one.end());
  ASSERT_TRUE(LayerShadersPaste(kLayerShaderScrap));
  EXPECT_EQ(list.sets[1].shaders.size(), 3u);
  // The record was made before the first paste changed the list, so one replay takes away the
  // shaders of both pastes.
  Replay(undo.records[0]);
  EXPECT_EQ(Written(ProjectLayerSets()), before) << "undo puts the list back as it was before the first paste";
}

TEST_F(LayerSetsTest, RelinkingReplacesOrRemovesShaderFilesIgnoringCase) {
  LayerSetList list;
  // Gone.plm appears in two spellings, which gives four shaders but three files.
  list.sets[0].shaders = {Shader("/s/Old.plm"), Shader("/s/Gone.plm"), Shader("/s/GONE.plm"), Shader("/s/Keep.plm")};
  std::vector<ShaderFileRelink> relinks;
  list.CollectShaderFiles(relinks);
  EXPECT_EQ(relinks.size(), 3u) << "one record per file, compared without case";
  // Old.plm is found under another spelling and gets the new path. The empty locator removes both
  // spellings of Gone.plm, so two of the four shaders remain.
  list.RelinkShaderFiles({{1, Loc("/s/old.plm"), Loc("/t/Toon.plm")}, {2, Loc("/s/gone.plm"), {}}});
  ASSERT_EQ(list.sets[0].shaders.size(), 2u);
  EXPECT_TRUE(list.sets[0].shaders[0].file.Equals(Loc("/t/Toon.plm")));
  EXPECT_EQ(list.sets[0].shaders[0].parameters, templates.model) << "the new library's template replaces them";
  EXPECT_TRUE(list.sets[0].shaders[1].file.Equals(Loc("/s/Keep.plm")));
}

TEST_F(LayerSetsTest, ParametersMatchingTheTemplateAreKept) {
  LayerShader shader = Shader("/s/Toon.plm");
  // Headers and parameter kind agree with the template and just the value differs, 2 against 1.
  // The reload must keep the user's 2.
  shader.parameters = {7, 8, {Real(2)}};
  EXPECT_TRUE(shader.ReloadTemplate());
  EXPECT_EQ(shader.parameters.entries[0].real[0], 2.0);
  // One differing header word is enough: the parameters no longer fit the template and are
  // replaced as a whole, so the value 2 is lost too.
  shader.parameters.header2 = 9;
  EXPECT_TRUE(shader.ReloadTemplate());
  EXPECT_EQ(shader.parameters, templates.model);
  // With no template to read, the reload reports failure and the parameters stay empty.
  shader.file = Loc("/s/Unknown.plm");
  shader.parameters = {};
  EXPECT_FALSE(shader.ReloadTemplate());
  EXPECT_TRUE(shader.parameters.entries.empty());
}

TEST_F(LayerSetsTest, FindFileInTreeLooksInSubFoldersOnly) {
  const std::string root = Scratch() + "lib/";
  std::filesystem::create_directories(root + "a/deep");
  std::filesystem::create_directories(root + "b");
  // Three candidates: one directly in the start folder, one two levels down and one that differs
  // in case. The search must answer with the folder of the second.
  std::ofstream(root + "TW_Layers.shl") << "top";
  std::ofstream(root + "a/deep/TW_Layers.shl") << "deep";
  std::ofstream(root + "b/tw_layers.shl") << "case";
  Atlas::FS_Locator folder = Loc(root);
  // The locator is input and output: it names the start folder and, after a find, the folder that
  // holds the file.
  ASSERT_TRUE(FindFileInTree(FWDynamicString("TW_Layers.shl"), folder));
  EXPECT_EQ(folder.PathString(), root + "a/deep");
  // The start folder holds a file of nearly that name but has no sub-folders. The search fails and
  // must leave the locator as it was.
  Atlas::FS_Locator none = Loc(root + "b");
  EXPECT_FALSE(FindFileInTree(FWDynamicString("TW_Layers.shl"), none));
  EXPECT_EQ(none.PathString(), root + "b");
}

// --- The control file's layer blocks ------------------------------------------

class LayerBlocksTest : public LayerSetsTest {
 protected:
  // Prepares two groups and two sets. The first set, for all objects, has one enabled shader,
  // which switches layer rendering on; the second covers other_ alone and renders without shaders.
  void SetUp() override {
    LayerSetsTest::SetUp();
    group_ = Make(kKindGroup);
    other_ = Make(kKindGroup);
    selection.members.insert({502, other_});
    LayerSetList& list = ProjectLayerSets();
    list.sets[0].shaders = {Shader("/s/Toon.plm"), Shader("/s/Ink.plm", kLayerOff)};
    list.AddForSelectionSets({502});
    list.sets[1].flags = kLayerWithoutShaders;
  }
  Element* group_ = nullptr;
  Element* other_ = nullptr;
};

TEST_F(LayerBlocksTest, AFrameCarriesTheRenderedSetsAndEachGroupItsSets) {
  const DecodedControlFile f = Local(true);
  const auto mains = f.Of("MAIN");
  ASSERT_EQ(mains.size(), 3u);
  const SceneRecord& s = mains[0]->scene;
  EXPECT_EQ(s.layerKind, 3);
  // layerFile is an index into the control file's table of files, so the decoder looks the path up
  // there.
  EXPECT_EQ(f.Path(s.layerFile), Scratch() + "out/Shot_0000.psd");
  EXPECT_EQ(f.table[std::size_t(s.layerFile)].usage, kUsageLayerFile);
  ASSERT_EQ(s.layerSets.size(), 2u);
  EXPECT_EQ(s.layerSets[0].first, "All Objects");
  EXPECT_EQ(s.layerSets[0].second.size(), 1u) << "the enabled shader only";
  // The sum is 64 plus five words of 4 plus 12 for each of the two parameters, 108 bytes in all.
  EXPECT_EQ(s.layerSets[0].second[0], 64 + 4 + 4 + 4 + 4 + 4 + 2 * 12) << "a value field a parameter";
  EXPECT_EQ(s.layerSets[1].first, "Set 502");
  EXPECT_TRUE(s.layerSets[1].second.empty());
  EXPECT_EQ(f.Path(mains[2]->scene.layerFile), Scratch() + "out/Shot_0002.psd");
  // other_ was made after group_ and so is objects[0]. It belongs to selection set 502, and its
  // entry is therefore one word longer than that of group_.
  ASSERT_EQ(s.objects.size(), 2u);
  // The hierarchy walk takes the roots off a stack: the later root comes first.
  EXPECT_EQ(s.objects[0].layers, (std::vector<std::int32_t>{1, 0, 1})) << "both; one renders without shaders";
  EXPECT_EQ(s.objects[1].layers, (std::vector<std::int32_t>{0, 0})) << "all objects only";
}

TEST_F(LayerBlocksTest, NoBlocksWithoutAnEnabledShaderOrWithLayerRenderingOff) {
  for (int run = 0; run < 2; ++run) {
    LayerSetList& list = ProjectLayerSets();
    if (run == 0) list.flags = kLayerOff;
    else list.sets[0].shaders[0].flags = kLayerOff;
    const DecodedControlFile f = Local(true);
    for (const CommandRecord* c : f.Of("MAIN")) {
      // A decoded scene without a layer block has layerKind -1; the tests below use the same mark.
      EXPECT_EQ(c->scene.layerKind, -1) << run;
      for (const ObjectRecord& o : c->scene.objects) EXPECT_TRUE(o.layers.empty()) << run;
    }
  }
}

TEST_F(LayerBlocksTest, AGlowSequenceOpensWithTheBaseImageAndClosesAfterTheLastStep) {
  groups.effect.insert(group_);
  GlowLayers_Append(GlowLayer_New(nullptr, 2, 1));
  // kOutputGlow is a bit number, not a mask, hence the shift.
  ChangeDefault([](ImageOutputSpec& s) { s.outputFlags |= 1u << kOutputGlow; });
  // One frame keeps the expected list of commands short.
  SetRange(1, 1);
  const DecodedControlFile f = Local(true);
  std::vector<std::string> seen;
  for (const CommandRecord& c : f.commands) {
    seen.push_back(c.code);
    // The layer kind is noted right after the command that carries it, so the list shows both the
    // order of commands and where the layers sit.
    if (c.scene.layerKind >= 0) seen.push_back("layr " + std::to_string(c.scene.layerKind));
  }
  // BTMP carries kind 2 and GLOW kind 1. GTMP between them and the closing DELT commands carry no
  // layer block.
  EXPECT_EQ(seen, (std::vector<std::string>{"INIT", "BTMP", "layr 2", "GTMP", "GLOW", "layr 1", "DELT", "DELT",
                                             "QUIT"}));
}

TEST_F(LayerBlocksTest, AViewPreviewWritesNoLayerBlocks) {
  PreviewRequest preview;
  preview.kind = 2;
  // The first recorded failure is added to the message; the check for an empty list keeps the
  // index valid when there is none.
  ASSERT_TRUE(RenderPreview(camera_, Loc(ControlPath()), preview)) << (failures.empty() ? "" : failures[0]);
  EXPECT_EQ(snapshots.cleared, 1);
  const DecodedControlFile f = DecodeControlFile(ControlPath(), true);
  ASSERT_EQ(f.Of("MAIN").size(), 1u);
  EXPECT_EQ(f.Of("MAIN")[0]->scene.layerKind, -1);
  for (const ObjectRecord& o : f.Of("MAIN")[0]->scene.objects) EXPECT_TRUE(o.layers.empty());
  // Word 6 of INIT is an index into the file table. The leaf is the name the snapshot double
  // gives, with .img added.
  EXPECT_EQ(f.Path(f.Of("INIT")[0]->words[6]), Scratch() + "snapshots/Snapshot 1.img");
  EXPECT_EQ(evaluation.restored, 1) << "the scene goes back to the current time";
}

}  // namespace

namespace {

// The same roads through the files' own forms and scratch file, as the
// program installs them.
class LayerSetsFilesTest : public LayerSetsTest {
 protected:
  void SetUp() override {
    // The base SetUp installs the doubles, so the files' own forms have to be installed after it
    // or the double would take the slot back.
    LayerSetsTest::SetUp();
    Files_InstallProjectChunks();
  }
};

TEST_F(LayerSetsFilesTest, AnUndoRecordOfSetsWithShadersReadsBackAsTheyWere) {
  LayerSetList& list = ProjectLayerSets();
  list.sets[0].shaders = {Shader("/s/Toon.plm")};
  // One parameter of each kind, some with odd limits: the SINT has a low of 1 above its high of
  // -2, which must come back as it is and not be put in order.
  list.sets[0].shaders[0].parameters = {
      3, 4,
      {Whole("BOOL", 1), Whole("SINT", 42, 1, -2), Real(1, 2, -0.5), Whole("POPU", 3), Whole("ARGB", 0)}};
  // The popup word and the colour bytes are set apart from the whole values, so the record has to
  // carry them as well.
  list.sets[0].shaders[0].parameters.entries[3].popupWord = 9;
  list.sets[0].shaders[0].parameters.entries[4].SetColourBytes({0xFF, 1, 2, 3});
  const ShaderParameterSet parameters = list.sets[0].shaders[0].parameters;
  UndoDouble undo;
  Undo::Install(&undo);
  RecordRenderSettingsForUndo();
  Undo::Install(nullptr);
  ASSERT_EQ(undo.records.size(), 1u);
  // Empties the set after the recording, so the shader found below can only have come from the
  // record.
  list.sets[0].shaders.clear();
  Replay(undo.records[0]);
  const LayerSetList& back = ProjectLayerSets();
  ASSERT_EQ(back.sets[0].shaders.size(), 1u);
  EXPECT_TRUE(back.sets[0].shaders[0].file.Equals(Loc("/s/Toon.plm")));
  EXPECT_EQ(back.sets[0].shaders[0].parameters, parameters);
}

// A record cut short (a damaged undo step) fails and changes nothing: the
// output settings and the sets stay as they are.
TEST_F(LayerSetsFilesTest, ACutRenderSettingsRecordChangesNothing) {
  ProjectLayerSets().sets[0].shaders = {Shader("/s/Toon.plm")};
  UndoDouble undo;
  Undo::Install(&undo);
  RecordRenderSettingsForUndo();
  Undo::Install(nullptr);
  ASSERT_EQ(undo.records.size(), 1u);
  // Output width and shaders both change after the recording. The live state now differs from the
  // record in two places, and a record applied in part would show in either.
  ChangeDefault([](ImageOutputSpec& s) { s.width = 77; });
  ProjectLayerSets().sets[0].shaders.clear();
  const std::vector<std::uint8_t> whole = undo.records[0];
  // Fetches the default settings anew at each call, so the checks see the current width and not a
  // copy from before the replay.
  auto width = [] {
    ImageOutputSpec spec;
    GetDefaultImageOutputSpec(&spec);
    return spec.width;
  };
  // The cuts fall near the start, in the middle and one byte before the end. The last matters
  // most: nearly everything has been read by then, and still nothing may have been applied.
  for (std::size_t cut : {std::size_t(3), std::size_t(12), whole.size() / 2, whole.size() - 1}) {
    SCOPED_TRACE(cut);
    Atlas::Strm_MemoryStream s;
    s.SetContents(whole.data(), std::uint32_t(cut));
    EXPECT_ANY_THROW(Undo_LayerSets()->Serialize(s, false));
    EXPECT_EQ(width(), 77);
    EXPECT_TRUE(ProjectLayerSets().sets[0].shaders.empty());
  }
  // The same bytes uncut do restore both parts, which shows that the failures above came from the
  // cut and not from the record.
  Replay(whole);
  EXPECT_NE(width(), 77);
  EXPECT_EQ(ProjectLayerSets().sets[0].shaders.size(), 1u);
}

TEST_F(LayerSetsFilesTest, AFileLeftAtTheSharedScratchNameIsNeitherReadNorDeleted) {
  // This file has the shared scratch name but was not made by the code under test, so copy and
  // paste have to work beside it.
  const std::string foreign = Scratch() + "temp/Clipboard Scratch";
  std::filesystem::create_directories(Scratch() + "temp");
  std::ofstream(foreign) << "another program's bytes";
  LayerSetList& list = ProjectLayerSets();
  list.sets[0].flags = kLayerSelected;
  list.sets[0].shaders = {Shader("/s/Toon.plm", kLayerSelected)};
  ASSERT_TRUE(LayerShadersCopy(kLayerShaderScrap));
  ASSERT_TRUE(LayerShadersPaste(kLayerShaderScrap));
  // The selected set is also the target of the paste, so its single shader becomes two.
  ASSERT_EQ(list.sets[0].shaders.size(), 2u);
  EXPECT_TRUE(list.sets[0].shaders[1].file.Equals(Loc("/s/Toon.plm")));
  std::ifstream in(foreign);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "another program's bytes");
  EXPECT_FALSE(ProjectChunksDouble::ScratchFileExists());

  // A scratch file of this process still there (an interrupted paste) makes
  // a paste read nothing.
  Atlas::FS_Locator mine;
  // Creates the process's own scratch file beforehand. The clipboard still holds a good shader, so
  // the refusal below is due to this file alone.
  ASSERT_TRUE(EnsureScratchFile(&mine));
  EXPECT_FALSE(LayerShadersPaste(kLayerShaderScrap));
  EXPECT_EQ(list.sets[0].shaders.size(), 2u);
}

}  // namespace

namespace {

// Clipboard data is outside input: cut, enlarged and foreign payloads paste
// no shader and leave the scratch file gone.
TEST_F(LayerSetsFilesTest, ADamagedPayloadPastesNothing) {
  LayerSetList& list = ProjectLayerSets();
  list.sets[0].flags = kLayerSelected;
  list.sets[0].shaders = {Shader("/s/Toon.plm", kLayerSelected)};
  ASSERT_TRUE(LayerShadersCopy(kLayerShaderScrap));
  // A copy is needed because the loop below overwrites the clipboard entry.
  const std::vector<std::uint8_t> good = clipboard.held[kLayerShaderScrap];
  std::vector<std::vector<std::uint8_t>> damaged;
  // A FORM opens with id, length and type of 4 bytes each. 3 cuts inside the id, 8 leaves id and
  // length, 12 adds the type; the other two cut the content.
  for (std::size_t cut : {std::size_t(3), std::size_t(8), std::size_t(12), good.size() / 2, good.size() - 1})
    damaged.emplace_back(good.begin(), good.begin() + std::ptrdiff_t(cut));
  std::vector<std::uint8_t> enlarged = good;
  // The length is big-endian, so byte 4 is its highest byte and the claim becomes at least
  // 0x7F000000, far more than the bytes present.
  enlarged[4] = 0x7F;  // the FORM claims about 2 GB
  damaged.push_back(enlarged);
  damaged.push_back(std::vector<std::uint8_t>(64, 0xFF));
  for (const auto& bytes : damaged) {
    clipboard.held[kLayerShaderScrap] = bytes;
    EXPECT_FALSE(LayerShadersPaste(kLayerShaderScrap)) << bytes.size();
    // The count stays at 1 through the whole loop, so a shader pasted by one payload would also
    // fail the rounds after it.
    EXPECT_EQ(list.sets[0].shaders.size(), 1u) << bytes.size();
    EXPECT_FALSE(ProjectChunksDouble::ScratchFileExists()) << bytes.size();
  }
}

}  // namespace
