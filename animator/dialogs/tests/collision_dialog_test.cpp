// The note of colliding channels: its lines, and the list it shows.
#include "animator/dialogs/collision_dialog.h"

#include "animator/channels/channel.h"
#include "animator/dialogs/tests/small_dialog_fixture.h"
#include "animator/scene/element_access.h"
#include "animator/scene/tests/scene_test_support.h"
#include "base/string_lists.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box.h"

namespace {

// The name table is built after the base set-up, because both the expected names and the lines
// under test are read from it.
class CollisionDialogTest : public DialogScreenTest<scene_test::SceneTest> {
 protected:
  void SetUp() override {
    DialogScreenTest::SetUp();
    ChannelNameTable_Build();
  }
  // Expected names come from the table by index, so the tests do not depend on their wording.
  static std::string Name(std::int32_t index) {
    FWDynamicString name;
    ChannelNameTable().Get(index, name);
    return name.CString();
  }
};

TEST_F(CollisionDialogTest, ALineNamesTheElementAndTheChannelsPathOrTheNameOfIdZero) {
  Element* e = Add(5);
  Element_SetName(e, FWDynamicString("Arm"));
  Channel* folder = AddChannel(e, 5000, 1, 5);
  Channel* child = AddChannel(e, 5001, 1, 6);
  child->parent = folder;
  // Empty names would let the comparisons below pass without showing that the right name was used.
  ASSERT_FALSE(Name(5).empty() || Name(6).empty());
  EXPECT_EQ(CollisionChannelLine(e, 5001), "Arm:" + Name(5) + ":" + Name(6));
  EXPECT_EQ(CollisionChannelLine(e, 5000), "Arm:" + Name(5));
  // The element has no channel 777, so the line falls back to the name at index 0.
  EXPECT_EQ(CollisionChannelLine(e, 777), "Arm:" + Name(0));
}

TEST_F(CollisionDialogTest, TheDialogListsOneLinePerChannelAndOKCloses) {
  Element* e = Add(5);
  Element_SetName(e, FWDynamicString("Arm"));
  AddChannel(e, 5000, 1, 5);
  std::vector<std::string> shown;
  DialogClicker clicker;
  // The clicker is armed before the dialog opens, since the call that shows it returns only after
  // it closes. The first callback collects the rows and the second ends the dialog with Return.
  clicker.LookNext(
      [&](FWWindow* dialog) {
        if (auto* list = FWFindControl<ListBox>(dialog, kCollisionList))
          for (ListNode<ListBoxItem>* n = list->Items().Head(); n; n = n->next)
            shown.push_back(n->item->GetText().CString());
      },
      [&] {
        ws->SetFocus(0);
        ws->InjectKeyDown(FWKey::kReturn);
        ws->InjectKeyUp(FWKey::kReturn);
      });
  // Id 12 has no channel on the element; it still gets a line, with the name at index 0.
  ShowCollisionChannels({{e, 5000}, {e, 12}});
  EXPECT_EQ(shown, (std::vector<std::string>{"Arm:" + Name(5), "Arm:" + Name(0)}));
}

}  // namespace
