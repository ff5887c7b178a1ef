// The layout's side of the service slots the scene, the channels and the
// change dispatcher call.
#include "animator/channels/layout_channel_services.h"
#include "animator/shell/value_sheet_fit_services.h"
#include "animator/layout/layout_entry.h"
#include "animator/layout/layout_hide.h"
#include "animator/layout/layout_order.h"
#include "animator/layout/layout_sound_rows.h"
#include "animator/layout/time_marker_dialog.h"
#include "animator/layout/value_sheet_fit.h"
#include "animator/layout/value_sheet_ops.h"
#include "animator/scene/layout_services.h"
#include "animator/shell/layout_command_services.h"
#include "animator/shell/layout_notice_services.h"
#include "animator/shell/layout_row_services.h"

namespace {

// Adapts the layout's free functions to six service interfaces, so callers elsewhere reach the
// window through slots instead of linking to it. Nearly every override passes its arguments
// straight on and keeps no state. The leading :: on the forwarded calls is essential: most
// overrides share the free function's name, and without it the call would find the member again
// and recurse without end. Layout_InstallServices puts the one shared object into the slots or
// empties them.
class LayoutLink final : public LayoutServices,
                         public LayoutChannelServices,
                         public LayoutNoticeServices,
                         public LayoutRowServices,
                         public LayoutCommandServices,
                         public ValueSheetFitServices {
 public:
  void Layout_UpdateElement(Channel* channel, bool withElementRows) override {
    ::Layout_UpdateElement(channel, withElementRows);
  }
  void Layout_AddElement(Element* element) override { ::Layout_AddElement(element); }
  // The names differ here: forgetting an element means removing the rows that belong to it, so no
  // row keeps a pointer to it.
  void LayoutWindow_ForgetElement(Element* element) override { ::Layout_RemoveObjectRows(element); }
  bool Layout_DrawOverSoundRows(const Element* sound, const SoundRowDraw& draw) override {
    return ::SoundRows_DrawOver(sound, draw);
  }
  void Layout_UpdateElementChannel(Element* element, std::int32_t channelId) override {
    ::Layout_UpdateElementChannel(element, channelId);
  }
  std::int32_t Layout_TimeDisplayMode() override { return ::Layout_TimeDisplayMode(); }
  void Layout_ChangeNotice(std::int32_t code, const void* object) override { ::Layout_ChangeNotice(code, object); }
  void Layout_AddModelRows(Element* modelFile) override { ::Layout_AddModelRows(modelFile); }
  std::int32_t Layout_RowCount() override { return ::Layout_RowCount(); }
  void Layout_RedrawAll() override { ::Layout_RedrawAll(); }
  void Layout_RefreshAll() override { ::Layout_RefreshAll(); }
  void TimeMarkerDialog_Open() override { ::TimeMarkerDialog_Open(); }
  // Gives null when there is no layout model, so a caller must test the result before using the
  // pane.
  LayoutPane* Layout_ThirdPane() override {
    LayoutModel* model = Layout_Model();
    return model ? model->grid.Pane(3) : nullptr;
  }
  void Layout_GetFrameRange(std::int32_t* first, std::int32_t* last) override { ::Layout_GetFrameRange(first, last); }
  bool ValueSheet_CurveFit(LayoutPane* pane, std::int32_t first, std::int32_t last, double tolerance) override {
    return ::ValueSheet_CurveFit(pane, first, last, tolerance);
  }
  void Element_CurveFitChannels(Element* element, std::int32_t first, std::int32_t last, double tolerance) override {
    ::Element_CurveFitChannels(element, first, last, tolerance);
  }
  bool ValueSheet_DeleteSelectedKeys(LayoutPane* pane) override { return ::ValueSheet_DeleteSelectedKeys(pane); }
  bool ValueSheet_HasSelectedCells(LayoutPane* pane) override { return ::ValueSheet_HasSelectedCells(pane); }
  void Layout_MarkSelectedKeys(bool on) override { ::Layout_MarkSelectedKeys(on); }
  void Layout_MarkSelectedChannels(bool on) override { ::Layout_MarkSelectedChannels(on); }
  // Also forwards under another name: the toggle works on option bit 15 of the selection.
  void Layout_ToggleChildrenHidden() override { ::Selection_ToggleOptionBit15(); }
};

LayoutLink& Link() {
  // Built on the first call and kept until the program exits, so the pointers handed to the slots
  // stay valid while they are installed.
  static LayoutLink link;
  return link;
}

}  // namespace

// Call with true to connect the layout and with false to disconnect it. Each slot takes a pointer
// to its own base class, so the same object is converted separately for each one. A new interface
// on LayoutLink needs its own line here, in both directions, or its slot is never filled.
void Layout_InstallServices(bool install) {
  Layout::Install(install ? &Link() : nullptr);
  LayoutChannels::Install(install ? &Link() : nullptr);
  LayoutNotices::Install(install ? &Link() : nullptr);
  LayoutRows::Install(install ? &Link() : nullptr);
  LayoutCommands::Install(install ? &Link() : nullptr);
  ValueSheetFits::Install(install ? &Link() : nullptr);
  // The value sheet manages its own slots and gets the same flag, so both sides connect and
  // disconnect together.
  ValueSheet_InstallServices(install);
}
