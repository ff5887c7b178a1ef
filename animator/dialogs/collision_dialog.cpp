/*
 * Shows a modal list with one line for each channel whose keys met. The dialog builds its list box
 * in code, inside a placeholder view from the layout, and SetUp then fills it before the dialog is
 * used. The text of a line is made by a free function, which needs no dialog.
 */
#include "animator/dialogs/collision_dialog.h"

#include <vector>

#include "animator/channels/channel.h"
#include "animator/dialogs/modal_ask.h"
#include "animator/scene/element_access.h"
#include "base/fw_exception.h"
#include "base/string_lists.h"
#include "framework/controls/list_box.h"
#include "framework/view_manager.h"

namespace {

constexpr std::uint32_t kListOptions = 0x2187f;

std::string ChannelName(std::int32_t nameIndex) {
  FWDynamicString name;
  ChannelNameTable().Get(nameIndex, name);
  return std::string(name.CString(), name.Length());
}

class DFWModalCollisionChannels : public DFWModalBase {
 public:
  DFWModalCollisionChannels() : DFWModalBase(kCollisionLayout) {
    FWView* placeholder = ViewMngr().FindViewById(kCollisionPlaceholder);
    // Without the placeholder there is no frame to size the list by, so construction fails here
    // rather than on a null pointer.
    if (!placeholder) throw FWException("the collision list's place is missing");
    auto* list = new ListBox;
    list->Init(this, placeholder->GetFrame());
    list->SetFlags(kListOptions);
    list->SetItemId(kCollisionList);
    list->SetCommandTarget(this);
    placeholder->AddLastChild(list);
    list_ = list;
  }
  void SetUp(const CollidingChannels& channels) {
    // Emptied first, so a second SetUp replaces the lines. Row numbers start at 1, as the counter
    // is raised before use.
    list_->RemoveAllItems();
    std::int32_t row = 0;
    for (const auto& [element, id] : channels) {
      const std::string line = CollisionChannelLine(element, id);
      list_->AddItem(FWDynamicString(std::uint32_t(line.size()), line.data()), ++row, nullptr);
    }
  }

 private:
  ListBox* list_ = nullptr;
};

}  // namespace

std::string CollisionChannelLine(Element* element, std::int32_t channelId) {
  std::string line;
  if (element) {
    FWDynamicString name;
    Element_GetName(element, name);
    line.assign(name.CString(), name.Length());
  }
  line += ":";
  Channel* channel = element ? Channel_FindById(Element_GetChannels(element), channelId) : nullptr;
  if (!channel) return line + ChannelName(0);
  std::vector<const Channel*> path;
  // Parents are met from the channel upwards, so the path is gathered first and read backwards: X
  // inside Position on Cube gives Cube:Position:X.
  for (const Channel* c = channel; c; c = c->parent) path.push_back(c);
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    // The first name needs no colon, since the line already ends in the one after the element's
    // name.
    if (it != path.rbegin()) line += ":";
    line += ChannelName((*it)->nameIndex);
  }
  return line;
}

void ShowCollisionChannels(const CollidingChannels& channels) {
  // The second function is empty because the list gives nothing back.
  RunModalAsk<DFWModalCollisionChannels>([&](DFWModalCollisionChannels& d) { d.SetUp(channels); },
                                         [](DFWModalCollisionChannels&) {});
}
