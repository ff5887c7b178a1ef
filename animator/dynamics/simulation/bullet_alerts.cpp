/*
 * Turns message numbers into text for the user and asks whether a simulation may go on despite the
 * elements listed. The bad-element question goes to an installed answerer first, and the modal
 * dialog is built only when there is none. The alert functions put an element name into the
 * message and return false, so that a caller can report and fail in one statement.
 */
#include "animator/dynamics/simulation/bullet_alerts.h"

#include <exception>

#include "animator/dynamics/sessions/bullet_session_commands.h"
#include "animator/dynamics/sessions/bullet_sessions.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/scene/element_access.h"
#include "animator/shell/dialog_helpers.h"
#include "base/string_lists.h"
#include "framework/alerts.h"
#include "framework/controls/list_box.h"
#include "framework/controls/static_text.h"
#include "framework/dialogs.h"
#include "framework/view_manager.h"

namespace {

constexpr std::int32_t kBadElementsLayout = 809;
// Item 3 only lends its frame to the list box, which is made at run time and given id 7.
constexpr std::int32_t kListPlace = 3, kMessageItem = 4, kFixNote = 6, kList = 7;
constexpr std::uint32_t kBadElementsListOptions = 0x2127d;

// A static inside the function exists from its first use, whatever the order of start-up. An empty
// function tests false, which selects the real dialog.
BulletBadElementsAnswer& Answerer() {
  static BulletBadElementsAnswer answer;
  return answer;
}

FWDynamicString MessageText(std::int32_t message) {
  FWDynamicString text;
  GetIndStringToFWString(text, kBulletMessagesList, message);
  return text;
}

class DBadElementsDialog : public FWModalDialog {
 public:
  // Must succeed before RunModal; false means that the layout or the list's place could not be
  // had.
  bool Build(const std::vector<Element*>& elements, std::int32_t kind, const FWString& message) {
    if (!Create(nullptr, kBadElementsLayout)) return false;
    FWView* place = ViewMngr().FindViewById(kListPlace);
    if (!place) return false;
    auto* box = new ListBox;
    box->Init(this, place->GetFrame());
    box->SetFlags(kBadElementsListOptions);
    box->SetItemId(kList);
    box->SetCommandTarget(this);
    place->AddLastChild(box);
    std::int32_t row = 0;
    for (const Element* e : elements)
      box->AddItem(FWDynamicString(BulletElementName(e).c_str()), row++, nullptr);
    // The note stays active for kinds 0, 4 and 6, the ones whose elements are changed to let the
    // run go on.
    if (BulletBadElementsFixesNothing(kind)) Dialog_SetControlActive(this, kFixNote, false);
    FWSetStaticTextString(this, kMessageItem, message, nullptr);
    return true;
  }
};

}  // namespace

// The kind is the index: 3 gives 252 and 4 gives 225. A new kind needs both a table entry and a
// higher upper bound; a kind outside the range gives 0.
std::int32_t BulletBadElementsMessage(std::int32_t kind) {
  // Entry 242 of the list is the material dialog's; kind 3 has its own.
  static constexpr std::int32_t kMessages[] = {220, 221, 224, 252, 225, 226, 227, 253};
  return kind >= 0 && kind <= 7 ? kMessages[kind] : 0;
}

bool BulletBadElementsFixesNothing(std::int32_t kind) {
  return kind == kBadControlledDynamic || kind == kBadUnlockedStatic || kind == kBadMember ||
         kind == kBadControlledVehiclePart || kind == kBadClampedJoint;
}

// False covers a cancel, a dialog that could not be built and an exception alike, so the caller
// sees each of them as a refusal.
bool BulletBadElementsDialog(const std::vector<Element*>& elements, std::int32_t kind) {
  const FWDynamicString message = MessageText(BulletBadElementsMessage(kind));
  if (const BulletBadElementsAnswer& answer = Answerer()) {
    std::vector<std::string> names;
    for (const Element* e : elements) names.push_back(BulletElementName(e));
    return answer(names, kind, message.Data());
  }
  try {
    DBadElementsDialog dialog;
    if (!dialog.Build(elements, kind, message)) return false;
    return dialog.RunModal() != 0;
  } catch (const std::exception&) {
    return false;
  }
}

// The answerer stays in force until the next call, so a test has to put back an empty one itself.
void BulletSetBadElementsAnswer(BulletBadElementsAnswer answer) { Answerer() = std::move(answer); }

std::string BulletElementName(const Element* element) {
  if (!element) return "<null node>";
  FWDynamicString name;
  Element_GetName(element, name);
  return name.Data();
}

// The result is false even when there is no feedback service and nothing is shown.
bool BulletAlertText(std::int32_t message, const std::string& text) {
  FWDynamicString shown = MessageText(message);
  shown.SubstituteParam(FWDynamicString(text.c_str()), 0);
  if (UserFeedbackServices* feedback = UserFeedback::Get()) feedback->ShowAlert(kAlertCaution, shown);
  return false;
}

bool BulletAlert(std::int32_t message, const Element* element) {
  // Done before the alert is shown, and only with a current session, since otherwise there is no
  // index to show.
  if (BulletCurrentSession()) BulletSessionDialogShow(true, BulletCurrentSessionIndex());
  return BulletAlertText(message, BulletElementName(element));
}

// Unlike BulletAlert this goes through FWShowError and leaves the session dialog alone. Code -1
// becomes message 228, while a code such as 240 is used as it stands.
bool BulletVehicleError(std::int32_t code, const Element* element) {
  const std::int32_t message = code == -2 ? 229 : code == -1 ? 228 : code;
  FWDynamicString shown = MessageText(message);
  shown.SubstituteParam(FWDynamicString(BulletElementName(element).c_str()), 0);
  FWShowError(shown);
  return false;
}
