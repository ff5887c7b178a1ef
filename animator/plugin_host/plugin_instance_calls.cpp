/*
 * Fills the parameter records the host sends to a plug-in instance, sends them, and turns each
 * answer into a bool. The entry points start from a value-initialised record and pass it with a
 * Judgement to the Call helpers, which send it, compare the answer with the accepted codes and
 * report a bad one where the Judgement allows. The two flare entry points check projection or
 * bounds first and send nothing when these fail. The only instance state written here directly is
 * the transforms-stale bit, cleared before the transforms are sent.
 */
#include "animator/plugin_host/plugin_instance_calls.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "animator/channels/channel.h"
#include "animator/channels/channel_reads.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/project_time.h"
#include "animator/channels/curves/timing.h"
#include "animator/channels/view_projection_services.h"
#include "animator/display/drawing/display_services.h"
#include "animator/display/drawing/view_record.h"
#include "animator/plugin_host/group_plugin_services.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/plugin_protocol.h"
#include "animator/scene/change_queue.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_records.h"
#include "animator/scene/elements_services.h"
#include "animator/scene/group_element.h"
#include "framework/draw/image_buffer.h"

namespace {

// How a selector's answers are judged.
struct Judgement {
  // Result when the plug-in does not handle the selector; true makes the selector optional, and
  // nothing is reported either way.
  bool unsupportedIsGood;
  // An initializer_list does not own its codes. The arrays live as long as the Judgement constants
  // initialised with them, so a copy taken from a shorter-lived Judgement would dangle.
  std::initializer_list<std::int16_t> good;
  std::initializer_list<std::int16_t> silent;  // not reported, whether good or not
  // False silences every code of the selector, whatever the silent list holds.
  bool reported = true;
};

bool Contains(std::initializer_list<std::int16_t> codes, std::int16_t code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

bool Call(PlugInInstance* instance, std::uint32_t selector, std::uint32_t size, PlugInCallHeader* record,
          const Judgement& judgement) {
  if (!instance) return false;
  // Held until after the error report, which still uses the instance: the plug-in may have had it
  // freed during the call.
  PlugInCallScope scope(instance);
  std::int16_t result = 0;
  switch (PlugInSendCall(instance, selector, size, record, &result)) {
    case PlugInCallOutcome::kNotSupported:
      return judgement.unsupportedIsGood;
    // Fails without a report, even where an unsupported selector would count as good.
    case PlugInCallOutcome::kNoEntry:
      return false;
    case PlugInCallOutcome::kCalled:
      break;
  }
  const bool good = Contains(judgement.good, result);
  // With kCancellable, answer 4 returns false quietly, while answer 5 returns false after a report
  // that names the selector's context.
  if (!good && judgement.reported && !Contains(judgement.silent, result))
    PlugInReportError(instance, result, PlugInSelectorContexts(selector).error);
  return good;
}

// Takes the size from the record's static type, so the argument must be the selector's full record
// type with its header as a member.
template <class Record>
bool Call(PlugInInstance* instance, std::uint32_t selector, Record& record, const Judgement& judgement) {
  return Call(instance, selector, sizeof record, &record.header, judgement);
}

const Judgement kZeroGood{true, {0}, {}};
const Judgement kChannelsGood{true, {0, 2, 8}, {}};
const Judgement kCancellable{true, {0}, {4}};
const Judgement kFlare{false, {0}, {}, false};

void Identity(double m[16]) {
  std::fill(m, m + 16, 0.0);
  m[0] = m[5] = m[10] = m[15] = 1.0;
}

}  // namespace

bool PlugInCallInit(PlugInInstance* instance) {
  PlugInPlainRecord record{};
  return Call(instance, kPlugIn_INIT, record, kZeroGood);
}

bool PlugInCallFinish(PlugInInstance* instance) {
  PlugInPlainRecord record{};
  return Call(instance, kPlugIn_FINI, record, kZeroGood);
}

bool PlugInCallInfo(PlugInInstance* instance, PlugInInfoRecord* record) {
  // The record is reset before the instance is looked at, so a caller with a null instance still
  // gets the preset values back along with false.
  if (!record) return false;
  *record = PlugInInfoRecord{};
  record->id = Atlas::MakeFourCC("????");
  return Call(instance, kPlugIn_INFO, *record, kZeroGood);
}

bool PlugInCallInterface(PlugInInstance* instance) {
  if (!instance) return false;
  // Spans both the 'INFO' query and the dialog, so an instance freed during either stays allocated
  // until this function is done with it.
  PlugInCallScope scope(instance);
  // Read once and kept, so that the push and the pop always match even if the plug-in would answer
  // differently after the dialog.
  const bool holdQueue = !(PlugInInfoFlags(instance) & (1u << 30));
  if (holdQueue) ChangeQueue_SuspendPush();
  PlugInPlainRecord record{};
  bool good = false;
  try {
    good = Call(instance, kPlugIn_INTF, record, kCancellable);
  } catch (...) {
    // Without this pop an exception from the call would leave the change queue suspended for good.
    if (holdQueue) ChangeQueue_SuspendPop();
    throw;
  }
  if (holdQueue) ChangeQueue_SuspendPop();
  return good;
}

bool PlugInCallInitChannels(PlugInInstance* instance) {
  PlugInChannelsRecord record{};
  record.firstFrame = 0;
  // The range is inclusive and starts at 0: a project of 300 frames sends 0 to 299.
  record.lastFrame = Time_FrameCount() - 1;
  record.startTime = gProjectTime.startTime;
  record.frameDuration = Time_FrameDuration();
  return Call(instance, kPlugIn_ICHN, record, kChannelsGood);
}

bool PlugInLoadChannels(PlugInInstance* instance) {
  PlugInLoadChannelsRecord record{};
  record.frameDuration = Time_FrameDuration();
  return Call(instance, kPlugIn_LCHN, record, kChannelsGood);
}

bool PlugInCallUpdateChannels(PlugInInstance* instance) {
  // 'UCHN' has the record of 'ICHN' with zeros but the frame duration.
  PlugInChannelsRecord record{};
  record.frameDuration = Time_FrameDuration();
  return Call(instance, kPlugIn_UCHN, record, kChannelsGood);
}

bool PlugInCallSetModel(PlugInInstance* instance, std::int32_t frame, double time, const double* const matrices[4]) {
  if (!instance) return false;
  const std::uint32_t stale = 1u << kPlugInTransformsStale;
  // Transforms that are up to date count as success, with nothing sent.
  if (!(instance->stateFlags & stale)) return true;
  // Cleared before the call, so a bit set again while the plug-in runs survives and leads to
  // another send.
  instance->stateFlags &= ~stale;
  PlugInSetModelRecord record{};
  // The caller counts frames from 1, the record from 0: frame 1 is sent as 0.
  record.frame = frame - 1;
  record.time = time;
  record.frameDuration = Time_FrameDuration();
  // Given matrices 1, 2, 3, 4 go to slots (0, 1), (3, 4), 2 and 5.
  static constexpr int kSlotOf[6] = {0, 0, 2, 1, 1, 3};
  for (int slot = 0; slot < 6; ++slot) {
    // Slot 3, for example, looks up kSlotOf[3] = 1 and takes matrices[1]. A null array makes all
    // six slots the identity.
    const double* given = matrices ? matrices[kSlotOf[slot]] : nullptr;
    if (given)
      std::copy(given, given + 16, record.matrix[slot]);
    else
      Identity(record.matrix[slot]);
  }
  return Call(instance, kPlugIn_SETM, record, kCancellable);
}

std::uint32_t PlugInGenerateFlags(const Element* group) {
  std::uint32_t flags = 0;
  if (Group_Option15(group)) flags |= kGenerateColours;
  if (Group_Option13(group)) flags |= kGenerateNormals;
  if (GroupPlugInServices* groups = GroupPlugIns::Get())
    if (groups->Group_TextureCoordinateSwitch(group)) flags |= kGenerateTexture;
  return flags;
}

bool PlugInCallGenerateModel(PlugInInstance* instance) {
  if (!instance) return false;
  PlugInGenerateModelRecord record{};
  Element* group = instance->element;
  // An instance without a group element is still called, with the count and flags left at their
  // initial values.
  if (group && group->kind == kKindGroup) {
    if (GroupEnumerator* enumeration = GroupEnumeration::Get()) record.groupCount = enumeration->Count(group);
    record.flags = PlugInGenerateFlags(group);
  }
  return Call(instance, kPlugIn_GENM, record, kCancellable);
}

namespace {

// A light can take a set of attributes from another element; without the service or a source, the
// light supplies its own. The number selects the set: 1 intensity, 2 value656, 3 colour, 4 the
// cone values and value696.
Element* AttributeSource(Element* light, std::int32_t group) {
  ElementsServices* elements = Elements::Get();
  Element* source = elements ? elements->LightGetAttributeSource(light, group) : nullptr;
  return source ? source : light;
}

double ValueAt(const Element* element, std::int32_t id, double time) {
  return ChannelList_DoubleAt(Element_GetChannels(element), id, time);
}

void CopyMatrix(const Atlas::Matrix4& m, double out[16]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[4 * r + c] = m.m[r][c];
}

// The light's colour and settings, or the fixed ones of a preview.
void FillLightAttributes(PlugInSetFlareRecord& record, Element* light, double time, bool withoutLightAttributes) {
  // Returns before any attribute channel is read, so the light's own settings have no influence
  // here.
  if (withoutLightAttributes) {
    std::fill(record.colour, record.colour + 4, std::uint8_t(255));
    record.intensity = 1;
    record.value656 = 0;
    record.coneAngle = 45;
    record.coneInner = 40;
    record.value696 = 0;
    return;
  }
  // White stays in place if the channel read writes nothing.
  std::uint8_t argb[4] = {255, 255, 255, 255};
  ChannelList_ValueAt(Element_GetChannels(AttributeSource(light, 3)), 2050, time, ValueTypeOpaqueColour, argb);
  std::copy(argb, argb + 4, record.colour);
  record.intensity = ValueAt(AttributeSource(light, 1), 2040, time);
  record.value656 = ValueAt(AttributeSource(light, 2), 2020, time);
  Element* shape = AttributeSource(light, 4);
  const double outer = ValueAt(shape, 2010, time), inner = ValueAt(shape, 2000, time);
  ElementsServices* elements = Elements::Get();
  record.coneAngle = outer;
  // In range mode the inner channel holds a width measured back from the outer angle: outer 45 and
  // inner 5 send 40. Otherwise the inner value is sent unchanged.
  record.coneInner = elements && elements->LightGetRangeMode(shape) ? outer - inner : inner;
  record.value696 = ValueAt(shape, 2030, time);
}

}  // namespace

bool PlugInCallSetFlare(PlugInInstance* instance, Element* light, const ViewRecord& view, const FWRect& frame,
                        std::int32_t frameNumber, double time, bool withoutLightAttributes) {
  if (!instance || !light) return false;
  TransformRecord transforms;
  Element_CopyMatrixCache(light, &transforms);
  const Atlas::Matrix4& world = transforms.m[kWorldMatrixIndex];
  // Matrices act on row vectors, so row 3 of the world matrix is the light's position.
  double position[3] = {world.m[3][0], world.m[3][1], world.m[3][2]};
  double inView[3] = {};
  for (int c = 0; c < 3; ++c)
    inView[c] = position[0] * view.viewMatrix.m[0][c] + position[1] * view.viewMatrix.m[1][c] +
                position[2] * view.viewMatrix.m[2][c] + view.viewMatrix.m[3][c];
  const double depth = inView[2];
  DisplayRenderServices* display = DisplayRender::Get();
  // The depth must be strictly greater than the minimum; the negated test also turns down a NaN.
  // It has to come before flareScale, which divides by the depth.
  if (!display || !(depth > display->GetViewMinimumValue())) return false;
  ViewProjectionServices* projection = ViewProjection::Get();
  double h = 0, v = 0;
  if (!projection || !projection->View_ProjectPoint(const_cast<ViewRecord*>(&view), position, &h, &v)) return false;

  PlugInSetFlareRecord record{};
  record.frame = frameNumber - 1;
  record.time = time;
  record.frameDuration = Time_FrameDuration();
  record.frameRect[0] = frame.top;
  record.frameRect[1] = frame.left;
  record.frameRect[2] = frame.bottom;
  record.frameRect[3] = frame.right;
  // The shorter side of the frame: 480 for a 640 by 480 one.
  const double size = std::min(frame.Width(), frame.Height());
  record.aspectSize = size * view.aspect;
  record.size = size;
  record.centre[0] = (frame.left + frame.right) / 2.0;
  record.centre[1] = (frame.top + frame.bottom) / 2.0;
  record.half = 0.5;
  Atlas::Matrix4 flipped = view.viewMatrix;
  // Negating column 1 turns the view's y axis over in this copy only; the light matrices further
  // down use the unflipped view.
  for (int r = 0; r < 4; ++r) flipped.m[r][1] = -flipped.m[r][1];
  for (auto& m : record.viewMatrix) CopyMatrix(flipped, m);
  for (auto& p : record.lightPosition) std::copy(position, position + 3, p);
  // Projected points are made relative to the frame's top left corner: h 400 with a frame starting
  // at 100 gives 300.
  record.projected[0] = h - frame.left;
  record.projected[1] = v - frame.top;
  // The third entry is the straight distance from the view's origin, not the depth along the view.
  record.projected[2] = std::sqrt(inView[0] * inView[0] + inView[1] * inView[1] + inView[2] * inView[2]);
  std::copy(record.projected, record.projected + 3, record.projectedAgain);
  // The rotation vector: the light's own z axis in the world.
  for (auto& t : record.lightTarget)
    for (int c = 0; c < 3; ++c) t[c] = position[c] - world.m[2][c];
  FillLightAttributes(record, light, time, withoutLightAttributes);
  record.flareSize = ValueAt(light, 2170, time);
  // The flare shrinks with depth: scale 500, size 2 and depth 100 give 10.
  record.flareScale = view.scale * record.flareSize / depth;
  record.size704 = size;
  // An empty frame gives 0 instead of a division by zero.
  record.scaleBySize = size > 0 ? view.scale / size : 0;
  record.aspect = view.aspect;
  record.one = 1.0;
  Atlas::Matrix4 lightView;
  // World first, then view, as row vectors need: the product takes the light's own space straight
  // to view space.
  Atlas::Matrix4::Multiply(lightView, world, view.viewMatrix);
  CopyMatrix(lightView, record.lightView);
  Atlas::Matrix4 rotation = lightView;
  // Clearing the translation leaves a matrix that turns and scales directions but does not move
  // them.
  for (int c = 0; c < 3; ++c) rotation.m[3][c] = 0;
  CopyMatrix(rotation, record.lightViewRotation);
  Atlas::Matrix4 lightView9;
  Atlas::Matrix4::Multiply(lightView9, transforms.m[8], view.viewMatrix);
  CopyMatrix(lightView9, record.lightView9);
  return Call(instance, kPlugIn_SETF, record, kFlare);
}

bool PlugInCallGenerateFlare(PlugInInstance* instance, ImageBuffer& image, const FWRect& area) {
  if (!instance || !image.HasPixels()) return false;
  const FWRect& bounds = image.GetRect();
  // The plug-in writes every pixel of the area: it must lie within the image.
  if (area.top >= area.bottom || area.left >= area.right || area.top < bounds.top || area.left < bounds.left ||
      area.bottom > bounds.bottom || area.right > bounds.right)
    return false;
  const std::int32_t bytes = image.GetBytesPerPixel();
  PlugInGenerateFlareRecord record{};
  // Points at the area's first pixel, counted from the image's own corner. With bounds at 0, 0, an
  // area at top 10, left 20, rows of 2560 bytes and 4 bytes a pixel, the offset is 25600 + 80 =
  // 25680.
  record.pixels = image.GetPixels() + (area.top - bounds.top) * image.GetRowBytes() + (area.left - bounds.left) * bytes;
  // The stride of the whole image, not of the area, so stepping by it reaches the same column in
  // the next row.
  record.rowBytes = std::int32_t(image.GetRowBytes());
  record.area[0] = area.top;
  record.area[1] = area.left;
  record.area[2] = area.bottom;
  record.area[3] = area.right;
  // Bits per pixel for the two known layouts; any other pixel size is sent as 0, and the call
  // still goes out.
  record.depth = std::int16_t(bytes == 1 ? 8 : bytes == 4 ? 32 : 0);
  record.maximum = 255;
  return Call(instance, kPlugIn_GENF, record, kFlare);
}
