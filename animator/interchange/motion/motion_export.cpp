/*
 * Runs a motion export from settings to finished file and gives the format writers their shared
 * helpers. Settings are initialised for a format, the list of elements is built from the
 * candidates, and the file is then written by the writer of that format. The writers call back
 * into the helpers here to move the scene to a frame, check for a cancel, and get transforms,
 * rotation orders and names. Transforms are read from the evaluated scene, so a frame has to be
 * evaluated before its values are asked for.
 */
#include "animator/interchange/motion/motion_export.h"

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/interchange/motion/bva_file.h"
#include "animator/interchange/motion/bvh_file.h"
#include "animator/interchange/motion/maya_camera_export.h"
#include "animator/interchange/motion/twa_file.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_records.h"
#include "animator/scene/scene_evaluation_services.h"
#include "animator/scene/scene_evaluation_slot.h"
#include "animator/scene/transform_access.h"
#include "animator/translators/translator_status.h"
#include "base/env_exception.h"
#include "base/files/fs_safe_save.h"
#include "base/math/matrix.h"
#include "base/math/rotation_order.h"
#include "base/token_file.h"

namespace {

constexpr int kTextList = 25300, kNothingToExport = 8, kNotWritten = 9, kExportStatus = 10, kWritingName = 13,
              kCancelledReason = 14, kWriteFailedReason = 15;
constexpr int kUnitList = 25108, kFrameUnit = 4, kElementUnit = 7;
constexpr int kSpaceList = 25303;

bool IsCameraOrLight(const Element* e) {
  const auto kind = Atlas::ObjectNodeKind(e);
  return kind == kKindCamera || kind == kKindLight;
}

// Without a feedback service installed the message is dropped.
void Alert(std::int16_t kind, const FWString& text) {
  if (UserFeedbackServices* feedback = UserFeedback::Get()) feedback->ShowAlert(kind, text);
}

void ShowNotWritten(const Atlas::FS_Locator& file, int reason) {
  FWDynamicString text, why;
  text.SetFromStringList(kTextList, kNotWritten);
  why.SetFromStringList(kTextList, reason);
  text.SubstituteParam(file.Leaf(), 0);
  text.SubstituteParam(why, 1);
  Alert(kAlertNote, text);
}

void WriteFormat(TokenFile& writer, MotionExportSettings& settings, const Atlas::FS_Locator& file) {
  switch (settings.format) {
    case kExportMaya: MayaCameraExport(writer, settings, file.Leaf()); break;
    case kExportBVA: BvaFile_Write(writer, settings); break;
    case kExportBVH: BvhFile_Write(writer, settings); break;
    case kExportTWA: TwaFile_Write(writer, settings); break;
    default: break;
  }
}

}  // namespace

void MotionExportSettings_Init(MotionExportSettings& settings, std::int16_t format) {
  // Resets everything the caller may have set, so options go in after this call.
  settings = MotionExportSettings();
  settings.format = format;
  const char* version = format == kExportMaya ? "3.0" : "1.0";
  settings.versionText = version;
  settings.versionCopy = version;
  std::int16_t order = 3;
  if (format == kExportTWA || format == kExportMaya) order = 5;
  else if (format == kExportUnwritten) order = 1;
  settings.rotationOrder = settings.cameraRotationOrder = order;
  settings.selectionMode = format == kExportBVH ? kExportWholeList : kExportSelected;
}

// The getters accept a null pointer and then answer with a default: format 0, 2 decimals, order 3,
// selected elements.
std::int16_t MotionExportSettings_Format(const MotionExportSettings* s) { return s ? s->format : 0; }
std::int16_t MotionExportSettings_GetDecimals(const MotionExportSettings* s) { return s ? s->decimals : 2; }
std::int16_t MotionExportSettings_GetRotationOrder(const MotionExportSettings* s) { return s ? s->rotationOrder : 3; }
std::int16_t MotionExportSettings_GetCameraRotationOrder(const MotionExportSettings* s) {
  return s ? s->cameraRotationOrder : 3;
}
std::int16_t MotionExportSettings_GetSelectionMode(const MotionExportSettings* s) {
  return s ? s->selectionMode : kExportSelected;
}
bool MotionExportSettings_TestOption(const MotionExportSettings* s, std::uint32_t bit) {
  return s && (s->options & bit);
}
bool MotionExportSettings_LineFeedOnly(const MotionExportSettings* s) {
  return MotionExportSettings_TestOption(s, kExportLineFeedOnly);
}

bool MotionExport_BuildList(MotionExportSettings& settings, const std::vector<Element*>* candidates) {
  settings.entries.clear();
  if (!candidates) return false;
  try {
    for (Element* e : *candidates) {
      bool take;
      // Maya takes a camera whether or not it is selected.
      if (settings.format == kExportMaya) take = Atlas::ObjectNodeKind(e) == kKindCamera;
      else take = settings.selectionMode == kExportWholeList || Element_IsSelected(e);
      if (!take) continue;
      settings.entries.push_back(MotionExportEntry{e, 0});
      // One entry is enough for Maya, and for BVH unless the whole list is wanted: of three
      // selected elements BVH gets the first.
      const bool onlyOne = settings.format == kExportMaya ||
                           (settings.format == kExportBVH && settings.selectionMode != kExportWholeList);
      if (onlyOne) break;
    }
  } catch (...) {
    // A list cut short by a failure is not exported; emptying it makes the result false.
    settings.entries.clear();
  }
  return !settings.entries.empty();
}

bool MotionExport_WriteFile(MotionExportSettings& settings, const Atlas::FS_Locator& file) {
  if (settings.entries.empty()) {
    FWDynamicString text;
    text.SetFromStringList(kTextList, kNothingToExport);
    Alert(kAlertStop, text);
    return false;
  }
  bool written = false;
  try {
    Atlas::FS_SafeSave save(file, Atlas::kStrmWrite);
    TokenFile writer(save.Stream());
    {
      FWDynamicString status, title, unit;
      status.SetFromStringList(kTextList, kExportStatus);
      title.SetFromStringList(kTextList, kWritingName);
      title.SubstituteParam(file.Leaf(), 0);
      unit.SetFromStringList(kUnitList, settings.format == kExportBVH ? kFrameUnit : kElementUnit);
      BabelLib::StatusScope statusEntry(status.CString(), 60);
      BabelLib::PhaseScope phase(title.CString(), unit.CString(), 0, std::int32_t(settings.entries.size()), 60);
      BusyCursorScope cursor(60);
      WriteFormat(writer, settings, file);
    }
    // Reached only when the format's writer ran to its end, so a cancel or a failure leaves the
    // save uncommitted and written false.
    save.Commit();
    written = true;
  } catch (const User_KeyCancelX&) {
  } catch (...) {
    ShowNotWritten(file, kWriteFailedReason);
  }
  // Runs after success, cancel and failure alike, because a writer moves the scene's time through
  // MotionExport_EvaluateAt.
  SceneFrameEvaluation().Scene_RestoreCurrentTime();
  Element_PostChange36(nullptr);
  return written;
}

void MotionExport_EvaluateAt(std::int32_t frame) { SceneFrameEvaluation().Scene_EvaluateAt(Time_FrameToTime(frame), 0, false); }

// Meant for the inside of a writer's loop: a User_KeyCancelX raised here unwinds to
// MotionExport_WriteFile, which ends the export without a message. With no cursor service
// installed, no cancel is checked here.
void MotionExport_Step() {
  if (BusyCursorServices* cursor = BusyCursor::Get()) {
    cursor->AnimateBusyCursor();
    cursor->User_CheckCancel();
  }
}

// Effectors made by the import, and every element linked in the own-scale
// mode, hang at their base frame's pivot offset from the parent.
void MotionExport_JointOffset(const MotionExportSettings&, Element* element, double offset[3]) {
  offset[0] = offset[1] = offset[2] = 0;
  if (!Element_GetParent(element)) return;
  HierarchyLink link;
  Element_GetBaseFrame(element, &link);
  for (int i = 0; i < 3; ++i) offset[i] = link.poff[i];
}

std::int16_t MotionExport_RotationOrderFor(const MotionExportSettings& s, Element* e) {
  // Cameras and lights are decided first, so the own-order option does not reach them. For the
  // rest that option wins over the settings' order, which only TWA uses; other formats get 3.
  if (IsCameraOrLight(e)) return s.cameraRotationOrder;
  if (s.options & kExportOwnRotationOrder) return std::int16_t(Element_GetRotationMode(e));
  return s.format == kExportTWA ? s.rotationOrder : std::int16_t(3);
}

// Fills whichever of the four outputs are not null. With relative set and a parent present,
// position and rotation are the parent's view of the element; otherwise they come from its own
// cached matrix.
void MotionExport_LocalTransform(const MotionExportSettings& s, Element* e, bool relative, double* position,
                                 double* rotation, double* scale, double* roll) {
  Atlas::Matrix4 m;
  Element_GetCachedMatrix1(e, &m);
  Element* parent = Element_GetParent(e);
  const bool toParent = relative && parent;
  if (toParent) {
    Atlas::Matrix4 p, inverse;
    Element_GetCachedMatrix1(parent, &p);
    // If the parent's matrix has no inverse, m stays as it was. With an unrotated, unscaled parent
    // at x = 10 and the element at x = 12, the position becomes 2.
    if (Atlas::MatrixInvert(p, inverse)) Atlas::MatrixPostMultiply(m, inverse);
  }
  if (position) {
    Atlas::MatrixTranslationPart(m, position[0], position[1], position[2]);
    // In link mode 2 only the difference from the base frame's offset is given: a position of 2
    // with an offset of 0.5 becomes 1.5. MotionExport_JointOffset reads the same offset.
    if (toParent && Atlas::ObjectNodeLinkMode(e) == 2) {
      HierarchyLink link;
      Element_GetBaseFrame(e, &link);
      for (int i = 0; i < 3; ++i) position[i] -= link.poff[i];
    }
  }
  double rollValue = 0;
  if (Channel* c = Channel_FindById(Element_GetChannels(e), 1110)) Channel_GetCurrentValue(c, ValueTypeDouble, &rollValue);
  if (roll) *roll = rollValue;
  if (rotation) {
    const std::int16_t order = s.format == kExportBVA ? std::int16_t(3) : MotionExport_RotationOrderFor(s, e);
    // With order 0 a camera or light gets a point instead of angles, taken through its cached
    // matrix. The roll is then not among the three values, and MotionExport_WriteRotation writes
    // it as a fourth.
    if (order == 0 && IsCameraOrLight(e)) {
      double aim[3];
      Element_GetRotation(e, nullptr, aim);
      Atlas::Matrix4 frame;
      Element_GetCachedMatrix4(e, &frame);
      Atlas::Vector3 point(aim[0], aim[1], aim[2]);
      point.TransformPoint(frame);
      rotation[0] = point.x;
      rotation[1] = point.y;
      rotation[2] = point.z;
    } else {
      Atlas::MatrixDecompose(m, order, rotation[0], rotation[1], rotation[2]);
      // For cameras and lights the roll channel replaces the third angle found in the matrix.
      if (IsCameraOrLight(e)) rotation[2] = rollValue;
    }
  }
  // Comes straight from the element, so a parent's scale is not in it and relative makes no
  // difference.
  if (scale)
    for (int i = 0; i < 3; ++i) scale[i] = e->transform.ownScale[i];
}

void MotionExport_WriteValue(TokenFile& writer, double value, std::int16_t decimals) {
  writer.WriteFloatField(value, decimals, 6, 2);
  writer.WriteChar('\t');
}

void MotionExport_WriteRotation(TokenFile& writer, std::int16_t order, const double r[3], const double* roll,
                                std::int16_t decimals, bool listing) {
  // Slots x 0, y 1, z 2 in the written sequence of orders 1 to 6 (7 to 12
  // as 1 to 6).
  static constexpr int kListed[6][3] = {{2, 1, 0}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {1, 0, 2}, {0, 1, 2}};
  // Each row here is the same row of kListed read backwards. Order 3 is written y, x, z from this
  // table and z, x, y when listing.
  static constexpr int kPlain[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  if (order == 0) {
    for (int i = 0; i < 3; ++i) MotionExport_WriteValue(writer, r[i], decimals);
    MotionExport_WriteValue(writer, roll ? *roll : 0, decimals);
    return;
  }
  if (order < 1 || order > 12) return;
  // Order 9 gives (9 - 1) % 6 = 2, the same row as order 3.
  const int row = (order - 1) % 6;
  for (int i = 0; i < 3; ++i) MotionExport_WriteValue(writer, r[(listing ? kListed : kPlain)[row][i]], decimals);
}

void MotionExport_AnimatedGroups(Element* e, bool* position, bool* rotation, bool* scale) {
  Channel* head = Element_GetChannels(e);
  // The search stops at the first channel with several keys. A group whose output is null is not
  // searched.
  auto any = [&](std::initializer_list<std::int32_t> ids) {
    for (std::int32_t id : ids)
      if (Channel_HasSeveralKeys(Channel_FindById(head, id))) return true;
    return false;
  };
  if (position) *position = any({1010, 1030, 1040, 1050});
  if (rotation) *rotation = any({1100, 1110, 1240, 1250, 1260, 1120, 1130, 1140});
  if (scale) *scale = any({1200, 1210, 1220});
}

void MotionExport_WrittenName(Element* e, FWString& out) {
  FWDynamicString name, space;
  Element_GetName(e, name);
  space.SetFromStringList(kSpaceList, 1);
  out = "";
  for (std::uint32_t i = 0; i < name.Length(); ++i) {
    // The whole string takes the place of each space, so the name may change length. If it were an
    // underscore, "left arm" would become "left_arm".
    if (name.CString()[i] == ' ') out += space;
    else out += name.CString()[i];
  }
}
