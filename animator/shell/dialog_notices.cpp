/*
 * Carries change codes to the dialogs through their notice interface. DialogNotice_Dispatch picks
 * an operation, which chooses dialog ids from a dialog id, an element kind or an element, looks
 * them up through Find or FindOpen and calls their notices. Nothing is remembered here between
 * calls: the dialog itself answers which element it shows, and a switch goes through MakeCurrent.
 * An id without a dialog, or with one that lacks the notice interface, is passed over silently.
 * Followers may switch a hidden dialog's element, but they refresh it only while it is open.
 */
#include "animator/shell/dialog_notices.h"

#include <initializer_list>
#include <span>

#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/shell/group_render_services.h"
#include "animator/shell/tw_dialog.h"

namespace {

// A kind whose changes only the texture dialog follows.
constexpr std::int32_t kKindTextureHolder = 12;

// Two views of one dialog: the window side and the notice side. The bool test looks at notices
// alone, and since that pointer is cast from dialog, a Target that tests true has both. It says
// nothing of visibility, which Open() answers.
struct Target {
  TWDialog* dialog = nullptr;
  ElementDialogNotices* notices = nullptr;
  bool Open() const { return dialog && dialog->IsVisible(); }
  explicit operator bool() const { return notices != nullptr; }
};

// The cast of a null dialog is null again, so a missing dialog and one without the notice
// interface both give a Target that tests false.
Target Find(std::int32_t id) {
  Target t;
  t.dialog = TWDialog_Find(id);
  t.notices = dynamic_cast<ElementDialogNotices*>(t.dialog);
  return t;
}

// An open dialog of the id, or none.
Target FindOpen(std::int32_t id) {
  Target t = Find(id);
  // A hidden dialog comes back as an empty Target, so one bool test in the caller covers missing,
  // hidden and unsuitable dialogs alike.
  return t.Open() ? t : Target{};
}

// Dereferences notices without a test; the caller must hold a Target that tested true.
void TitleAndRefresh(const Target& t) {
  t.notices->Notice_UpdateTitle();
  t.notices->Notice_Refresh();
}

// Callers ask Notice_IsCurrent first, so a dialog already on the element is neither flushed nor
// switched.
void MakeCurrent(const Target& t, Element* element) {
  // A control change still waiting belongs to the element shown so far.
  t.dialog->FlushPendingControl();
  t.notices->Notice_MakeCurrent(element);
}

// How a dialog deviates from the plain course of switch, retitle and refresh: kLink also turns to
// the first page after a switch, kTexture stops when the element is already current, and kMaterial
// swaps a group for its master and redraws the preview at the end.
enum class Follow { kPlain, kLink, kTexture, kMaterial };

// Uses Find rather than FindOpen because a hidden dialog must still be switched. A hidden light
// dialog on light A, told of light B, is made current on B and then left at the Open() test;
// nothing is drawn.
void FollowElement(std::int32_t id, Element* element, Follow how) {
  const Target t = Find(id);
  if (!t) return;
  // The master has to replace the group before the current test, so that both the test and the
  // switch concern the element the dialog really shows. Without the group service the group itself
  // is used.
  if (how == Follow::kMaterial && element->kind == kKindGroup)
    if (GroupRenderServices* groups = GroupRender::Get()) element = groups->Group_GetMaster(element);
  // Kept from before the switch: asked again after MakeCurrent, it could no longer tell whether
  // the element had changed, which the first-page step below needs to know.
  const bool current = t.notices->Notice_IsCurrent(element);
  // A texture dialog already on this element gets no title or refresh from this path.
  if (current && how == Follow::kTexture) return;
  if (!current) MakeCurrent(t, element);
  if (!t.Open()) return;
  TitleAndRefresh(t);
  if (how == Follow::kLink && !current) t.notices->Notice_FirstPage();
  if (how == Follow::kMaterial) t.notices->Notice_RedrawPreview();
}

// One world change reaches three dialogs by different rules. The world dialog and the environment
// dialog are refreshed only while open and are not asked which element they show; the global
// illumination dialog is switched to the world even while hidden.
void FollowWorld(Element* world) {
  if (const Target t = FindOpen(kDialogWorld)) TitleAndRefresh(t);
  if (const Target gi = Find(kDialogGlobalIllumination)) {
    if (!gi.notices->Notice_IsCurrent(world)) MakeCurrent(gi, world);
    if (gi.Open()) gi.notices->Notice_Refresh();
  }
  if (const Target env = FindOpen(kDialogEnvironment)) env.notices->Notice_Refresh();
}

// One step per entry in a kind's list. An entry stands for one dialog, except kWorld, which stands
// for the three that FollowWorld serves.
enum class Follower {
  kLink, kSkin, kCamera, kConstraint, kTexture, kLight, kMaterial, kLightingStage, kGroup, kMorph, kDeform,
  kIKHandle, kEffector, kSmoke, kForce, kSound, kWorld, kModel,
};

// Ties a follower to its dialog id and its way of following. A new follower needs an entry in the
// enum, a case here and a place in the lists of FollowersOf.
void RunFollower(Follower f, Element* e) {
  switch (f) {
    case Follower::kLink: FollowElement(kDialogLink, e, Follow::kLink); break;
    case Follower::kSkin: FollowElement(kDialogSkin, e, Follow::kPlain); break;
    case Follower::kCamera: FollowElement(kDialogCamera, e, Follow::kPlain); break;
    case Follower::kConstraint: FollowElement(kDialogConstraint, e, Follow::kPlain); break;
    case Follower::kTexture: FollowElement(kDialogTexture, e, Follow::kTexture); break;
    case Follower::kLight: FollowElement(kDialogLight, e, Follow::kPlain); break;
    case Follower::kMaterial: FollowElement(kDialogMaterial, e, Follow::kMaterial); break;
    case Follower::kLightingStage: FollowElement(kDialogLightingStage, e, Follow::kPlain); break;
    case Follower::kGroup: FollowElement(kDialogGroup, e, Follow::kPlain); break;
    case Follower::kMorph: FollowElement(kDialogMorph, e, Follow::kPlain); break;
    case Follower::kDeform: FollowElement(kDialogDeform, e, Follow::kPlain); break;
    case Follower::kIKHandle: FollowElement(kDialogIKHandle, e, Follow::kPlain); break;
    case Follower::kEffector: FollowElement(kDialogEffector, e, Follow::kPlain); break;
    case Follower::kSmoke: FollowElement(kDialogSmoke, e, Follow::kPlain); break;
    case Follower::kForce: FollowElement(kDialogForce, e, Follow::kPlain); break;
    case Follower::kSound: FollowElement(kDialogSound, e, Follow::kPlain); break;
    case Follower::kWorld: FollowWorld(e); break;
    case Follower::kModel: FollowElement(kDialogModel, e, Follow::kPlain); break;
  }
}

// The followers of an element's kind, in the order they run.
std::span<const Follower> FollowersOf(std::int32_t kind) {
  using F = Follower;
  // The lists must be static: the returned span only points at them, and would dangle if they were
  // ordinary locals.
  static constexpr F camera[] = {F::kLink, F::kSkin, F::kCamera, F::kConstraint, F::kTexture};
  static constexpr F model[] = {F::kModel, F::kMorph};
  static constexpr F light[] = {F::kLink, F::kSkin, F::kConstraint, F::kLight, F::kTexture};
  static constexpr F group[] = {F::kLink, F::kSkin, F::kConstraint, F::kMaterial, F::kGroup, F::kMorph, F::kDeform,
                                F::kTexture};
  static constexpr F effector[] = {F::kLink, F::kSkin, F::kConstraint, F::kEffector, F::kDeform, F::kTexture};
  static constexpr F sound[] = {F::kSound};
  static constexpr F smoke[] = {F::kLink, F::kSkin, F::kConstraint, F::kSmoke};
  static constexpr F textureOnly[] = {F::kTexture};
  static constexpr F world[] = {F::kWorld, F::kTexture};
  static constexpr F material[] = {F::kMaterial, F::kTexture};
  static constexpr F ikHandle[] = {F::kLink, F::kSkin, F::kConstraint, F::kIKHandle};
  static constexpr F stage[] = {F::kLink, F::kSkin, F::kConstraint, F::kLightingStage};
  static constexpr F force[] = {F::kLink, F::kSkin, F::kConstraint, F::kForce};
  switch (kind) {
    case kKindCamera: return camera;
    case kKindModelFile: return model;
    case kKindLight: return light;
    case kKindGroup: return group;
    case kKindEffector: return effector;
    case kKindSound: return sound;
    case kKindSmoke: return smoke;
    case kKindTextureHolder: return textureOnly;
    case kKindWorld: return world;
    case kKindMaterial: return material;
    case kKindIKHandle: return ikHandle;
    case kKindLightingStage: return stage;
    case kKindForce: return force;
    default: return {};
  }
}

// Dialogs are looked up one at a time, just before their own call, and in the order the caller
// lists them.
void RefreshOpen(std::initializer_list<std::int32_t> ids) {
  for (std::int32_t id : ids)
    if (const Target t = FindOpen(id)) t.notices->Notice_Refresh();
}

// Like RefreshOpen, but with the notice to call left to op, which receives a reference that is
// never null.
template <class Op>
void ForOpen(std::initializer_list<std::int32_t> ids, Op op) {
  for (std::int32_t id : ids)
    if (const Target t = FindOpen(id)) op(*t.notices);
}

// The gaps are deliberate parts of the test: 412 is handled by the caller's own branch, and 430 is
// admitted there by name. So 411 and 413 answer true, while 412 and 421 answer false.
bool RefreshedById(std::int32_t id) {
  if (id == 200 || (id >= 400 && id <= 411) || (id >= 413 && id <= 420)) return true;
  for (std::int32_t other : {422, 425, 431, 436, 8100})
    if (id == other) return true;
  return false;
}

}  // namespace

// Kinds without a case, such as sounds, are ignored. The dialog is switched before it is brought
// to the front, and it is then retitled and refreshed without the Open() test that the followers
// make.
void DialogNotice_OpenForElement(Element* element) {
  if (!element) return;
  std::int32_t id = 0;
  switch (element->kind) {
    case kKindCamera: id = kDialogCamera; break;
    case kKindModelFile: id = kDialogModel; break;
    case kKindLight: id = kDialogLight; break;
    case kKindGroup: id = kDialogGroup; break;
    case kKindEffector: id = kDialogEffector; break;
    case kKindSmoke: id = kDialogSmoke; break;
    case kKindWorld: id = kDialogWorld; break;
    case kKindMaterial: id = kDialogMaterial; break;
    case kKindIKHandle: id = kDialogIKHandle; break;
    case kKindLightingStage: id = kDialogLightingStage; break;
    case kKindForce: id = kDialogForce; break;
    default: return;
  }
  const Target t = Find(id);
  if (!t) return;
  if (!t.notices->Notice_IsCurrent(element)) MakeCurrent(t, element);
  t.dialog->BringToFront();
  TitleAndRefresh(t);
}

// Selection sets are taken out first because they are refreshed while hidden too; the other
// accepted ids go through RefreshOpen and so need an open dialog. Ids outside both tests do
// nothing.
void DialogNotice_Refresh(std::int32_t dialogId) {
  if (dialogId == kDialogSelectionSets) {
    // Its lists follow the sets even while it is hidden.
    if (const Target t = Find(dialogId)) {
      t.notices->Notice_Refresh();
      t.dialog->InvalidateRect(nullptr);
    }
    return;
  }
  if (dialogId == kDialogDynamics || RefreshedById(dialogId)) RefreshOpen({dialogId});
}

// Most ids here get the narrow selection notice, but the environment dialog gets a full refresh
// instead. Other ids are ignored.
void DialogNotice_SelectionChanged(std::int32_t dialogId) {
  switch (dialogId) {
    case kDialogCamera: case kDialogLight: case kDialogWorld: case kDialogMaterial: case kDialogKeyChannel:
    case kDialogSelectionSets: case kDialogMorph: case kDialogConstraint: case kDialogTimeMarkers:
    case kDialogGlobalIllumination:
      ForOpen({dialogId}, [](ElementDialogNotices& n) { n.Notice_SelectionChanged(); });
      break;
    case kDialogEnvironment: RefreshOpen({dialogId}); break;
    default: break;
  }
}

// Light and material return early and so leave the model dialog alone; the other cases break and
// reach the call at the end. A camera has no case, so it takes the default: seven dialogs, then
// the model dialog.
void DialogNotice_RedrawPreviews(std::int32_t kind) {
  const auto preview = [](ElementDialogNotices& n) { n.Notice_RedrawPreview(); };
  switch (kind) {
    case kKindLight: ForOpen({kDialogLight}, preview); return;
    case kKindMaterial: ForOpen({kDialogMaterial}, preview); return;
    case kKindGroup: ForOpen({kDialogGroup, kDialogLink, kDialogMorph, kDialogTexture}, preview); break;
    case kKindEffector: case kKindIKHandle: case kKindLightingStage: case kKindForce:
      ForOpen({kDialogLink}, preview);
      break;
    case kKindSmoke: ForOpen({kDialogLink, kDialogSmoke}, preview); break;
    default:
      ForOpen({kDialogLight, kDialogGroup, kDialogLink, kDialogMorph, kDialogTexture, kDialogSmoke, kDialogMaterial},
              preview);
      break;
  }
  ForOpen({kDialogModel}, preview);
}

// Only a kind is given, not an element, so the listed dialogs are retitled while open without
// asking which element they show.
void DialogNotice_UpdateTitles(std::int32_t kind) {
  const auto title = [](ElementDialogNotices& n) { n.Notice_UpdateTitle(); };
  switch (kind) {
    case kKindCamera: ForOpen({kDialogCamera, kDialogLink, kDialogSkin, kDialogConstraint}, title); break;
    case kKindModelFile: ForOpen({kDialogModel}, title); break;
    case kKindLight: ForOpen({kDialogLight, kDialogLink, kDialogSkin, kDialogConstraint}, title); break;
    case kKindGroup:
      ForOpen({kDialogGroup, kDialogLink, kDialogSkin, kDialogTexture, kDialogDeform, kDialogMaterial, kDialogMorph,
               kDialogConstraint},
              title);
      break;
    case kKindEffector:
      ForOpen({kDialogEffector, kDialogLink, kDialogSkin, kDialogDeform, kDialogConstraint, kDialogMaterial}, title);
      break;
    case kKindSound: ForOpen({kDialogSound}, title); break;
    case kKindSmoke: ForOpen({kDialogSmoke, kDialogLink, kDialogSkin, kDialogConstraint}, title); break;
    case kKindWorld: ForOpen({kDialogWorld}, title); break;
    case kKindMaterial: ForOpen({kDialogMaterial}, title); break;
    case kKindIKHandle: ForOpen({kDialogIKHandle, kDialogLink, kDialogSkin, kDialogConstraint}, title); break;
    case kKindLightingStage:
      ForOpen({kDialogLightingStage, kDialogLink, kDialogSkin, kDialogConstraint}, title);
      break;
    case kKindForce: ForOpen({kDialogForce, kDialogLink, kDialogSkin, kDialogConstraint}, title); break;
    default:
      ForOpen({kDialogCamera, kDialogLight, kDialogGroup, kDialogModel, kDialogLink, kDialogSkin, kDialogTexture,
               kDialogDeform, kDialogSound, kDialogWorld, kDialogMaterial, kDialogMorph, kDialogConstraint},
              title);
      break;
  }
}

// Null means that no particular element is known: the open dialogs listed are refreshed and keep
// the element they have. Otherwise the followers of the kind run in list order, and a kind without
// followers does nothing.
void DialogNotice_ElementChanged(Element* e) {
  if (!e) {
    RefreshOpen({kDialogCamera, kDialogLight, kDialogLightingStage, kDialogGroup, kDialogModel, kDialogEffector,
                 kDialogSmoke, kDialogForce, kDialogLink, kDialogTexture, kDialogDeform, kDialogSound, kDialogWorld,
                 kDialogMorph, kDialogIKHandle, kDialogConstraint, kDialogGlobalIllumination, kDialogEnvironment});
    return;
  }
  for (Follower f : FollowersOf(e->kind)) RunFollower(f, e);
}

// Dialog id 0 addresses seven dialogs at once; the same seven ids are accepted singly, and others
// are ignored.
void DialogNotice_Update(std::int32_t dialogId) {
  const auto update = [](ElementDialogNotices& n) { n.Notice_Update(); };
  switch (dialogId) {
    case 0:
      ForOpen({kDialogRadiosity, kDialogSelectionSets, kDialogConstraint, kDialogEffector, kDialogIKHandle, kDialogModel,
               kDialogSkin},
              update);
      break;
    case kDialogEffector: case kDialogSelectionSets: case kDialogModel: case kDialogIKHandle: case kDialogConstraint:
    case kDialogSkin: case kDialogRadiosity:
      ForOpen({dialogId}, update);
      break;
    default: break;
  }
}

// The same code means a different notice by dialog: the link dialog goes to its first page,
// texture and model redraw their preview, skin and deform redraw as a whole.
void DialogNotice_Redraw(std::int32_t dialogId) {
  switch (dialogId) {
    case kDialogLink: ForOpen({dialogId}, [](ElementDialogNotices& n) { n.Notice_FirstPage(); }); break;
    case kDialogTexture: case kDialogModel:
      ForOpen({dialogId}, [](ElementDialogNotices& n) { n.Notice_RedrawPreview(); });
      break;
    case kDialogSkin: case kDialogDeform: ForOpen({dialogId}, [](ElementDialogNotices& n) { n.Notice_Redraw(); }); break;
    default: break;
  }
}

// The object is either an element pointer or a number carried in the pointer's bits, and the code
// decides which reading holds. Both are prepared up front, but element must not be dereferenced
// for a number code. With kChangeRefreshDialog, an object holding 400 becomes number 400 and
// refreshes the camera dialog.
void DialogNotice_Dispatch(std::int32_t code, ChangeObject object) {
  const auto number = std::int32_t(reinterpret_cast<std::intptr_t>(object));
  auto* element = static_cast<Element*>(const_cast<void*>(object));
  switch (code) {
    case kChangeOpenEditor: DialogNotice_OpenForElement(element); break;
    case kChangeRefreshDialog: DialogNotice_Refresh(number); break;
    case kChangeRefreshDialogItems: DialogNotice_SelectionChanged(number); break;
    case kChangeRebuildDialogs: DialogNotice_RedrawPreviews(number); break;
    case kChangeCreateEditor: DialogNotice_UpdateTitles(number); break;
    case kChangeShowInEditor: DialogNotice_ElementChanged(element); break;
    case kChangeRefreshEditors: DialogNotice_Update(number); break;
    case kChangeDialogPage: DialogNotice_Redraw(number); break;
    default: break;
  }
}

// Differs from the material follower: a group is not replaced by its master here, and the contents
// go through Notice_Update rather than Notice_Refresh.
void EnsureMaterialDialogFor(Element* element) {
  const Target t = Find(kDialogMaterial);
  if (!t || !element) return;
  if (!t.notices->Notice_IsCurrent(element)) MakeCurrent(t, element);
  if (!t.Open()) return;
  t.notices->Notice_UpdateTitle();
  t.notices->Notice_Update();
  t.notices->Notice_RedrawPreview();
}
