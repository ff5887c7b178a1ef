/*
 * Exercises the tree of channel items and folders: its links, the one current node shared by the
 * whole program, check marks, colours and the notices sent to an owner. The recording owner turns
 * each notice into a line of text, so a test compares the list to see what was sent and in which
 * order. A scripted picker answers in place of a colour dialog. Nodes made through the fixture
 * belong to it and are unlinked before they are deleted, while nodes that a test deletes itself
 * come from plain new. The resource file is opened before any node is made and closed after the
 * fixture's nodes are gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files/resource_file.h"
#include "framework/channel_tree.h"
#include "framework/color_picker_services.h"
#include "framework/draw/disk_image.h"
#include "framework/draw/image_buffer.h"

namespace {

// Logs every notice as "<kind> <node text>[ <argument>]".
class RecordingOwner : public FWChannelNodeManager {
 public:
  void ItemSelected(FWChannelItem* item) override { Log("selected", item); }
  void ItemActivated(FWChannelItem* item) override { Log("activated", item); }
  void ItemCheckChanged(FWChannelItem* item, std::uint8_t on) override {
    Log("check", item, " " + std::to_string(on));
  }
  // Compares addresses, not colours: "own bytes" means that the notice carries a pointer to the
  // item's stored colour, so the item already holds the new value when the owner hears of it.
  void ItemColorChanged(FWChannelItem* item, const FWColor* color) override {
    Log("color", item, color == item->GetColor() ? " own bytes" : " other bytes");
  }
  void FolderSelected(FWChannelFolder* folder) override { Log("folder", folder); }

  std::vector<std::string> notices;

 private:
  void Log(const char* kind, FWChannelNode* node, const std::string& more = "") {
    notices.push_back(std::string(kind) + " " + node->GetText().CString() + more);
  }
};

// Gives a fixed answer and keeps what it was asked. With accept false it leaves the colour alone
// and returns false, as a cancel does.
class ScriptedPicker : public ColorPickerServices {
 public:
  bool FWRunColorPicker(FWPickerColor& color, const FWString* prompt, bool) override {
    ++runs;
    // The colour is both input and output, so it is saved before the answer overwrites it.
    given = color;
    hadPrompt = prompt != nullptr;
    if (accept) color = answer;
    return accept;
  }
  bool accept = false;
  FWPickerColor answer, given;
  int runs = 0;
  bool hadPrompt = false;
};

class ChannelTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resources = OpenResourceFileByName(std::string(TEST_BINARY_DIR) + "/framework_tests.rsrc");
    ASSERT_NE(resources, 0) << "the tests' resource file is missing";
  }
  // Nodes go first, while the resource file is still open for their icons. The picker is a local
  // of the test body and is already destroyed here, so the installed pointer has to be cleared
  // before anything can use it.
  void TearDown() override {
    DeleteAll();
    ColorPicker::Install(nullptr);
    if (resources) CloseResourceFile(resources);
  }
  // The fixture owns the node through its base class and deletes it in DeleteAll. A test must not
  // delete it as well, or it would be freed twice.
  template <class T>
  T* Make(const char* text) {
    auto* node = new T;
    node->SetTextC(text);
    node->SetOwner(&owner);
    nodes.emplace_back(node);
    return node;
  }
  // The texts of a node's children, in order.
  static std::string Children(FWChannelNode* parent) {
    // Also checks each child's parent and the link back from its next sibling, so a move that
    // mends the forward chain alone fails here even when the order reads right.
    std::string s;
    for (FWChannelNode* c = parent->FirstChild(); c; c = c->NextPeer()) {
      EXPECT_EQ(c->GetParent(), parent);
      if (c->NextPeer()) EXPECT_EQ(c->NextPeer()->PrevPeer(), c);
      s += c->GetText().CString();
    }
    return s;
  }
  // Unlinked first: a node must not be deleted while children name it.
  void DeleteAll() {
    // Two passes: every link is cut before the first node is freed, so the order of creation does
    // not matter.
    for (auto& node : nodes) node->Unlink();
    nodes.clear();
  }

  int resources = 0;
  RecordingOwner owner;
  std::vector<std::unique_ptr<FWChannelNode>> nodes;
};

// Expects a 16 by 11 swatch with a black frame one pixel wide and one colour inside. The top byte
// is masked off, so alpha is not checked. A failed ASSERT leaves this helper but not the test that
// called it.
void ExpectSwatch(ImageBuffer* swatch, std::uint32_t inside) {
  ASSERT_NE(swatch, nullptr);
  ASSERT_TRUE(swatch->HasPixels());
  ASSERT_EQ(swatch->Width(), 16);
  ASSERT_EQ(swatch->Height(), 11);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool frame = x == 0 || y == 0 || x == 15 || y == 10;
      ASSERT_EQ(swatch->Row32(y)[x] & 0xFFFFFF, frame ? 0u : inside & 0xFFFFFF) << x << "," << y;
    }
}

TEST_F(ChannelTreeTest, ANewItemIsCheckedRedAndSetColorMarksItsOwnColourWithoutANotice) {
  FWChannelItem* item = Make<FWChannelItem>("x");
  EXPECT_TRUE(item->IsChecked());
  EXPECT_TRUE(item->HasCheckMark());
  // The value 1 goes with the check mark. SetColor below adds 2, giving 3, and a later test sees 0
  // once the item is unchecked.
  EXPECT_EQ(item->GetFlags(), 1u);
  EXPECT_EQ(item->GetId(), 0);
  EXPECT_EQ(*item->GetColor(), FWColor::RGB(255, 0, 0, 255));
  ExpectSwatch(item->GetIcon(), 0xFF0000);

  item->SetColor(FWColor::RGB(0, 0, 255));
  EXPECT_EQ(item->GetFlags(), 3u);
  ExpectSwatch(item->GetIcon(), 0x0000FF);
  EXPECT_TRUE(owner.notices.empty());
  // A click on the always-on third mark never reads as off.
  EXPECT_TRUE(item->HasRadioMark() && item->IsRadioMarked());
}

TEST_F(ChannelTreeTest, SelectionMovesTheCurrentNodeAndOnlySelectingNotifies) {
  auto* a = Make<FWChannelItem>("A");
  auto* b = Make<FWChannelItem>("B");
  auto* c = Make<FWChannelItem>("C");
  auto* f = Make<FWChannelFolder>("F");
  a->SetSelected(true);
  // SetSelected adds to the selection: A stays selected, but B takes over as the current node.
  b->SetSelected(true);
  EXPECT_TRUE(a->IsSelected() && b->IsSelected());
  EXPECT_EQ(CurrentChannelNode(), b);

  c->SelectOnly();
  EXPECT_TRUE(a->IsSelected());  // only the last selected one lets go
  EXPECT_FALSE(b->IsSelected());
  EXPECT_EQ(CurrentChannelNode(), c);

  // A is selected but not current, so letting it go must leave C as the current node.
  a->SetSelected(false);  // not the current node
  EXPECT_EQ(CurrentChannelNode(), c);
  owner.notices.clear();
  c->SelectOnly();  // already selected
  EXPECT_TRUE(owner.notices.empty());

  f->SelectOnly();
  EXPECT_FALSE(c->IsSelected());
  EXPECT_EQ(owner.notices, std::vector<std::string>{"folder F"});
  // Deselecting the current node leaves none current and sends no notice, so the count stays at
  // one.
  f->SetSelected(false);
  EXPECT_EQ(CurrentChannelNode(), nullptr);
  EXPECT_EQ(owner.notices.size(), 1u);
}

TEST_F(ChannelTreeTest, CheckingAndActivatingTellTheOwnerEvenWithoutAChange) {
  auto* a = Make<FWChannelItem>("A");
  // A new item is already checked, so this call changes nothing and still logs "check A 1".
  a->SetChecked(true);
  a->SetChecked(false);
  EXPECT_FALSE(a->IsChecked());
  EXPECT_EQ(a->GetFlags(), 0u);
  a->Activate();
  auto* f = Make<FWChannelFolder>("F");
  // The same calls on a folder add nothing to the list, which holds just the three notices of the
  // item.
  f->SetChecked(true);
  f->Activate();
  EXPECT_EQ(owner.notices, (std::vector<std::string>{"check A 1", "check A 0", "activated A"}));

  // Without an owner the calls still work and nothing is sent, so the count stays at 3.
  a->SetOwner(nullptr);
  a->SetChecked(true);
  a->SetSelected(true);
  EXPECT_EQ(owner.notices.size(), 3u);
}

TEST_F(ChannelTreeTest, TheIconActionTakesAnAcceptedColourAndIgnoresACancel) {
  ScriptedPicker picker;
  ColorPicker::Install(&picker);
  auto* a = Make<FWChannelItem>("A");
  a->DoIconAction();
  EXPECT_EQ(picker.runs, 1);
  EXPECT_TRUE(picker.hadPrompt);
  // The item's red arrives with its 1 in the third place: the picker colour runs blue, green, red,
  // alpha.
  EXPECT_EQ(picker.given, (FWPickerColor{0, 0, 1, 1}));
  EXPECT_EQ(a->GetFlags(), 1u);
  EXPECT_TRUE(owner.notices.empty());

  picker.accept = true;
  picker.answer = FWPickerColor{0.5f, 0.999f, 0.25f, 1};  // truncated to bytes
  a->DoIconAction();
  // Each part is scaled by 255 and cut: red 0.25 gives 63.75 and so 63, green 0.999 gives 254.7
  // and so 254, blue 0.5 gives 127.5 and so 127.
  EXPECT_EQ(*a->GetColor(), FWColor::RGB(63, 254, 127, 255));
  EXPECT_EQ(a->GetFlags(), 3u);
  ExpectSwatch(a->GetIcon(), 0x3FFE7F);
  EXPECT_EQ(owner.notices, std::vector<std::string>{"color A own bytes"});
}

TEST_F(ChannelTreeTest, TreeLinksAndMoves) {
  auto* root = Make<FWChannelFolder>("R");
  auto* a = Make<FWChannelItem>("a");
  auto* b = Make<FWChannelItem>("b");
  auto* c = Make<FWChannelItem>("c");
  root->AddLastChild(a);
  root->AddLastChild(b);
  root->AddLastChild(c);
  EXPECT_EQ(Children(root), "abc");

  // The reference is already the neighbour, so the node is taken out and put back in the same
  // place. The chain must survive that.
  b->MoveAfter(a);  // its own previous sibling
  EXPECT_EQ(Children(root), "abc");
  c->MoveBefore(a);
  EXPECT_EQ(Children(root), "cab");
  c->MoveAfter(b);
  EXPECT_EQ(Children(root), "abc");
  a->MoveAfter(c);
  EXPECT_EQ(Children(root), "bca");
  a->MoveToFirstChildOf(root);
  EXPECT_EQ(Children(root), "abc");

  // A folder with children of its own adopts the whole chain of b, in order,
  // ahead of them.
  auto* f = Make<FWChannelFolder>("F");
  auto* x = Make<FWChannelItem>("x");
  f->AddLastChild(x);
  EXPECT_TRUE(f->AcceptsChild(b));
  EXPECT_FALSE(a->AcceptsChild(b));
  // b is the middle of "abc", yet a comes along too: the chain is taken from its first node, not
  // from the one passed in. The old parent is left with no first child.
  f->AdoptSiblings(b);
  EXPECT_EQ(Children(f), "abcx");
  EXPECT_EQ(root->FirstChild(), nullptr);
  f->AdoptSiblings(nullptr);
  EXPECT_EQ(Children(f), "abcx");

  // Removing the first child has to move the parent's first link on to b, and a must keep no link
  // to its old sibling.
  a->Detach();  // the first child
  EXPECT_EQ(Children(f), "bcx");
  EXPECT_EQ(a->GetParent(), nullptr);
  EXPECT_EQ(a->NextPeer(), nullptr);
  auto* lone = Make<FWChannelFolder>("L");
  lone->AddFirstChild(a);
  a->Detach();  // the only child
  EXPECT_EQ(lone->FirstChild(), nullptr);

  // A reference that is not a channel node leaves the node unlinked.
  c->MoveAfter(nullptr);
  EXPECT_EQ(Children(f), "bx");
  EXPECT_EQ(c->GetParent(), nullptr);
  EXPECT_EQ(c->PrevPeer(), nullptr);
}

TEST_F(ChannelTreeTest, AnEmptiedFolderReadsClosedUntilOpenedAgain) {
  const Atlas::FourCC argb = Atlas::MakeFourCC("argb");
  // Other users of the image may exist, so the test compares against this starting count rather
  // than zero.
  const std::uint32_t users = DiskImage::UserCount(735, argb);
  auto* f = Make<FWChannelFolder>("F");
  EXPECT_TRUE(f->CanRename());
  EXPECT_NE(f->GetIcon(), nullptr);
  EXPECT_EQ(DiskImage::UserCount(735, argb), users + 1);
  auto* a = Make<FWChannelItem>("a");
  EXPECT_FALSE(a->CanRename());
  f->AddFirstChild(a);
  f->SetExpanded(true);
  EXPECT_TRUE(f->IsExpanded());
  a->Detach();
  EXPECT_FALSE(f->IsExpanded());
  // A new child does not bring the open state back. Emptying the folder really cleared it, so
  // SetExpanded has to be called again.
  f->AddFirstChild(a);
  EXPECT_FALSE(f->IsExpanded());
  f->SetExpanded(true);
  EXPECT_TRUE(f->IsExpanded());

  // Deleted here rather than in TearDown, so that the folder's hold on the image can be seen to
  // end.
  DeleteAll();
  EXPECT_EQ(DiskImage::UserCount(735, argb), users);
}

// Deletes the item it is told about, as an owner that drops a channel on
// selection could.
class DeletingOwner : public RecordingOwner {
 public:
  void ItemSelected(FWChannelItem* item) override {
    // Logged before the delete, because the log reads the node's text.
    RecordingOwner::ItemSelected(item);
    delete item;
  }
};

TEST_F(ChannelTreeTest, ADeletedNodeIsNoLongerTheCurrentOne) {
  auto* root = Make<FWChannelFolder>("R");
  // Plain new, because the test deletes it. Make would leave the fixture with a pointer to a freed
  // node.
  auto* a = new FWChannelItem;
  root->AddFirstChild(a);
  a->SelectOnly();
  ASSERT_EQ(CurrentChannelNode(), a);
  delete a;
  EXPECT_EQ(CurrentChannelNode(), nullptr);
  EXPECT_EQ(root->FirstChild(), nullptr);

  // Deleted from inside its own notice: the next selection deselects nothing
  // that is gone.
  DeletingOwner deleting;
  auto* b = new FWChannelItem;
  b->SetOwner(&deleting);
  // The item is gone when the notice returns, so SelectOnly must not touch its own members after
  // sending it.
  b->SelectOnly();
  EXPECT_EQ(CurrentChannelNode(), nullptr);
  auto* c = Make<FWChannelItem>("c");
  c->SelectOnly();
  EXPECT_EQ(CurrentChannelNode(), c);
  EXPECT_EQ(deleting.notices.size(), 1u);
}

}  // namespace
