// The factories of the framework's view classes, in one file so that their
// registration order is the order below (static objects of one file are
// made in order) and so that a program linking the framework gets all of
// them: the view manager's lookup calls FWLinkViewFactories.
#include "framework/controls/check_box.h"
#include "framework/controls/color_button.h"
#include "framework/controls/color_slider.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/gradient_control.h"
#include "framework/controls/group.h"
#include "framework/controls/list_box.h"
#include "framework/controls/popup.h"
#include "framework/controls/push_button.h"
#include "framework/controls/radio_button_set.h"
#include "framework/controls/scroller.h"
#include "framework/controls/slider.h"
#include "framework/controls/static_text.h"
#include "framework/controls/tab_control.h"
#include "framework/controls/user_control.h"
#include "framework/view_containers.h"
#include "framework/view_factory.h"

namespace {
// In the order the animation program lists them, its OpenGL view last; the
// status bar and the graph control have class names but no factory: a graph
// control takes the place of a placeholder group (ReplaceGroupWithGraphControl).
const SubClassFactory<FWView, CheckBox> checkBoxFactory("CheckBox");
const SubClassFactory<FWView, ColorButton> colorButtonFactory("ColorButton");
const SubClassFactory<FWView, ColorSlider> colorSliderFactory("ColorSlider");
const SubClassFactory<FWView, Divider> dividerFactory("Divider");
const SubClassFactory<FWView, EditText> editTextFactory("EditText");
const SubClassFactory<FWView, ParentWindow> parentWindowFactory("ParentWindow");
const SubClassFactory<FWView, BranchItem> branchItemFactory("BranchItem");
const SubClassFactory<FWView, ListBox> listBoxFactory("ListBox");
const SubClassFactory<FWView, FWOutlineView> outlineViewFactory("FWOutlineView");
const SubClassFactory<FWView, FWUserControl> userControlFactory("FWUserControl");
const SubClassFactory<FWView, FWView> viewFactory("FWView");
const SubClassFactory<FWView, Group> groupFactory("Group");
const SubClassFactory<FWView, PictureBox> pictureBoxFactory("PictureBox");
const SubClassFactory<FWView, Popup> popupFactory("Popup");
const SubClassFactory<FWView, PushButton> pushButtonFactory("PushButton");
const SubClassFactory<FWView, OKButton> okButtonFactory("OKButton");
const SubClassFactory<FWView, CancelButton> cancelButtonFactory("CancelButton");
const SubClassFactory<FWView, RadioButtonSet> radioButtonSetFactory("RadioButtonSet");
const SubClassFactory<FWView, Scroller> scrollerFactory("Scroller");
const SubClassFactory<FWView, Slider> sliderFactory("Slider");
const SubClassFactory<FWView, StaticText> staticTextFactory("StaticText");
const SubClassFactory<FWView, TabControl> tabControlFactory("TabControl");
const SubClassFactory<FWView, GradientControl> gradientControlFactory("GradientControl");
}  // namespace

void FWLinkViewFactories() {}
