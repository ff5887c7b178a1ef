/*
 * Each operation button becomes a code that is applied to the selected groups, while the two check
 * boxes only change the shared options word. DoControl translates the item,
 * ModAxis_ApplyToSelection keeps one undo step open around the loop, and ModAxis_Apply changes one
 * group's axis matrix, bounds and, if asked, position. Old values must be recorded before they are
 * overwritten, and the change notices go out once, after the loop.
 */
#include "animator/dialogs/modify_axis_dialog.h"

#include <new>
#include <utility>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/display/drawing/region.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/constraint_driver.h"
#include "animator/scene/deformers_services.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/scene/hierarchy_link.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_part_records.h"
#include "animator/scene/undo_services.h"
#include "animator/shell/modeless_dialog_holder.h"
#include "base/fw_string.h"
#include "base/math/matrix.h"
#include "base/string_lists.h"
#include "framework/controls/check_box.h"
#include "framework/view.h"

std::uint32_t ModAxisOptions = 0;

namespace {

constexpr int kTitleList = 25513;
constexpr std::uint32_t kTitleLimit = 30;
constexpr std::int32_t kPositionChannel = 1010;
constexpr std::int32_t kPositionChannels[3] = {1030, 1040, 1050};

ModelessDialogHolder<DFWDialogModAxis> theDialog;

// Swaps two columns (codes 1-3) or negates one (codes 4-6).
void MatrixAxisOp(Atlas::Matrix4& m, std::int32_t code) {
  // Row n holds the two columns that code n + 1 exchanges: code 2 gives columns 0 and 2, that is
  // axes 1 and 3.
  static constexpr int kSwaps[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  // The last row is changed too, so a translation already in the matrix is swapped or mirrored
  // with the axes. OperationMatrix depends on this; a code outside 1 to 6 changes nothing.
  for (auto& row : m.m) {
    if (code >= 1 && code <= 3) {
      std::swap(row[kSwaps[code - 1][0]], row[kSwaps[code - 1][1]]);
    } else if (code >= 4 && code <= 6) {
      row[code - 4] = -row[code - 4];
    }
  }
}

// The operation about the bounds' centre c: translate by -c, apply, and
// translate back, so that c stays where it is.
Atlas::Matrix4 OperationMatrix(std::int32_t code, bool aboutCentre, const double c[3]) {
  // Points are row vectors, so the steps act in the order they are written. Mirroring axis 1 (code
  // 4) about a centre of 5 takes x = 7 to 2, then -2, then 3, while x = 5 comes back to 5.
  Atlas::Matrix4 t;
  if (aboutCentre) Atlas::MatrixTranslate(t, -c[0], -c[1], -c[2]);
  MatrixAxisOp(t, code);
  if (aboutCentre) Atlas::MatrixTranslate(t, c[0], c[1], c[2]);
  return t;
}

Channel* ChannelOf(Element* e, std::int32_t id) { return Channel_FindById(Element_GetChannels(e), id); }

// The three separate position channels move together as one point.
void TransformSeparatePosition(Element* g, const Atlas::Matrix4& t) {
  Channel* channels[3] = {};
  double p[3] = {};
  // All three values are read before any is stored, so a missing or non-scalar channel leaves the
  // point untouched instead of half moved.
  for (int i = 0; i < 3; ++i) {
    channels[i] = ChannelOf(g, kPositionChannels[i]);
    if (!channels[i] || !Channel_GetScalar(channels[i], &p[i])) return;
  }
  Atlas::TransformPointInPlace(p[0], p[1], p[2], t);
  for (int i = 0; i < 3; ++i) Channel_StoreCurrent(channels[i], ValueTypeDouble, &p[i]);
}

void RecordPosition(UndoServices* undo, Element* g, std::int32_t mode) {
  if (mode == 1) undo->Undo_RecordChannel(g, -kPositionChannel);
  if (mode == 2)
    for (std::int32_t id : kPositionChannels) undo->Undo_RecordChannel(g, -id);
}

void PostAxisChanges(std::uint32_t options) {
  constexpr std::uint32_t kDialogMask = 0x7FFFF0FF;
  if (options & 1) {
    Element_PostChange(kChangeDialogPage, ChangeNumber(403), kDialogMask);
    Element_PostChange(kChangeDialogPage, ChangeNumber(404), kDialogMask);
    Element_PostChange(kChangeRefreshDialog, ChangeNumber(403), kDialogMask);
  }
  if (options & 2) Element_PostChange(kChangeRefreshDialog, ChangeNumber(402), kDialogMask);
  Element_PostChange(kChangeSceneBounds, nullptr, 0x7FFFF000);
  Element_PostChange(kChangeRedrawViews, nullptr, 0x7FFFFF00);
  Element_PostChange(kChangeRebuildDialogs, ChangeNumber(kKindGroup), 0x7FFFFF00);
  Element_PostChange(kChangeRefreshDialog, ChangeNumber(402), kDialogMask);
}

// Code 0 is a real operation (reset), so an item without one answers -1 and the caller tests for
// code >= 0.
std::int32_t OperationOfButton(std::int32_t item) {
  switch (item) {
    case 3: return 1;
    case 4: return 2;
    case 5: return 3;
    case 6: return 4;
    case 9: return 5;
    case 10: return 6;
    case 11: return 0;
    default: return -1;
  }
}

}  // namespace

void ModAxis_Apply(Element* group, std::int32_t code, bool aboutCentre, bool withPosition) {
  GroupElement* g = Group_Record(group);
  UndoServices* undo = Undo::Get();
  if (g) {
    TransformRecord cache;
    // The work is done on a local copy of the cache, which reaches the element only through
    // Element_SetMatrixCache at the end.
    Element_CopyMatrixCache(group, &cache);
    Atlas::Matrix4 axis;
    TransformGetMatrix1(&cache, &axis);
    RegionBox bounds = g->source.extent;
    if (undo) {
      undo->Undo_RecordObject(group, kFieldGroupAxisMatrix, sizeof axis, &axis);
      undo->Undo_RecordObject(group, kFieldGroupBounds, sizeof bounds, &bounds);
    }
    if (code >= 1 && code <= 6) {
      HierarchyLink link;
      Element_GetBaseFrame(group, &link);
      double c[3] = {};
      // The centre is taken from the bounds before they are transformed; t is built around that
      // point.
      RegionGetCenter(bounds, c);
      const Atlas::Matrix4 t = OperationMatrix(code, aboutCentre, c);
      const std::int32_t positionMode = std::int32_t(Element_GetOptionBits(group) & 0xF);
      if (undo) {
        if (!aboutCentre) Undo_RecordBaseFrame(group);
        if (withPosition) RecordPosition(undo, group, positionMode);
      }
      RegionTransform(&bounds, t);
      Atlas::MatrixPostMultiply(axis, t);
      if (!aboutCentre) {
        // Without a centre t is a plain swap or mirror about the origin, and both offsets follow
        // it: code 1 takes (1, 2, 3) to (2, 1, 3).
        Atlas::TransformPointInPlace(link.poff[0], link.poff[1], link.poff[2], t);
        Atlas::TransformPointInPlace(link.loff[0], link.loff[1], link.loff[2], t);
      }
      if (withPosition && positionMode == 1) {
        if (Channel* position = ChannelOf(group, kPositionChannel)) Channel_TransformPoints(position, t);
      } else if (withPosition && positionMode == 2) {
        TransformSeparatePosition(group, t);
      }
      Element_SetBaseFrame(group, link);
    } else if (code == 0) {
      Atlas::Matrix4 inverse;
      // The inverse takes the bounds back through the present axis matrix, so it must be found
      // before SetIdentity. A matrix without an inverse is still reset, but the bounds then stay
      // as they are.
      if (Atlas::MatrixInvert(axis, inverse)) RegionTransform(&bounds, inverse);
      axis.SetIdentity();
    }
    g->source.extent = bounds;
    TransformSetMatrix1(&cache, axis);
    Element_SetMatrixCache(group, cache);
  }
  Constraints_EvaluateFor(group);
  if (DeformersServices* deformers = Deformers::Get(); deformers && group)
    deformers->Element_RefreshDeformedGeometry(group);
}

void ModAxis_ApplyToSelection(std::int32_t code) {
  if (!Selection_ContainsKind(kKindGroup)) return;
  UndoServices* undo = Undo::Get();
  // When a step is already being recorded, the changes join it and its owner closes it.
  const bool ownStep = undo && !undo->Undo_IsRecording();
  if (ownStep) undo->Undo_BeginStep();
  // Other kinds may be selected too and are skipped. Option bit 0 is passed inverted: clear means
  // about the centre.
  for (SelectionNode* n = Selection_Head(); n; n = static_cast<SelectionNode*>(n->next))
    if (n->element && Atlas::ObjectNodeKind(n->element) == kKindGroup)
      ModAxis_Apply(n->element, code, !(ModAxisOptions & 1), (ModAxisOptions & 2) != 0);
  if (ownStep) undo->Undo_EndStep();
  PostAxisChanges(ModAxisOptions);
}

DFWDialogModAxis::DFWDialogModAxis() : TWDialog(kModifyAxisDialogId, 0) {
  if (!CreateFromLayout()) throw std::bad_alloc();
  FWDynamicString title;
  GetIndStringToFWString(title, kTitleList, 1);
  if (title.Length() > kTitleLimit) title.SetLength(kTitleLimit);
  SetTitle(title, true);
  SaveBounds();
}

// ModAxis_ResetOptions changes the word without touching the boxes, so ModAxis_Open calls this
// before showing the window.
void DFWDialogModAxis::SyncChecks() {
  FWSetCheckBoxValue(this, 12, (ModAxisOptions & 1) != 0, nullptr);
  FWSetCheckBoxValue(this, 13, (ModAxisOptions & 2) != 0, nullptr);
  InvalidateRect(nullptr);
}

bool DFWDialogModAxis::DoControl(FWEventHandler* control) {
  auto* view = dynamic_cast<FWView*>(control);
  const std::int32_t item = view ? view->GetItemId() : 0;
  if (item == 12 || item == 13) {
    // Item 12 gives bit value 1 and item 13 gives 2, the layout of ModAxisOptions.
    const std::uint32_t bit = 1u << (item - 12);
    if (FWGetCheckBoxValue(this, item, view)) ModAxisOptions |= bit;
    else ModAxisOptions &= ~bit;
    return true;
  }
  if (const std::int32_t code = OperationOfButton(item); code >= 0) ModAxis_ApplyToSelection(code);
  return true;
}

bool ModAxis_Create() { return theDialog.Create(); }

void ModAxis_Open() {
  if (!theDialog || !Selection_ContainsKind(kKindGroup)) return;
  theDialog->SyncChecks();
  theDialog->BringToFront();
}

void ModAxis_Hide() { theDialog.Hide(); }

void ModAxis_Destroy() { theDialog.Destroy(); }

void ModAxis_ResetOptions() { ModAxisOptions = 0; }

DFWDialogModAxis* ModAxis_Dialog() { return theDialog.Get(); }
