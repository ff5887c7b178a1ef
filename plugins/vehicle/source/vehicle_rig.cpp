// 'GENM' of the vehicle: the rig the simulation asks for in the call's
// second block, or the dialog's proxies of body and wheels.
#include <cmath>
#include <cstring>

#include "plugins/kit/plugin_shell.h"
#include "plugins/vehicle/source/vehicle_dialog.h"
#include "plugins/vehicle/source/vehicle_rig.h"

namespace {

constexpr std::uint32_t kHostCode = Atlas::MakeFourCC("HOST");
constexpr std::uint32_t kGetData = Atlas::MakeFourCC("GETD");
// The request is four 32-bit words, and the offset in its fourth word counts from the byte after
// them.
constexpr std::int32_t kRequestBytes = 16;

void WriteCentre(CStream& s, const float c[3]) {
  for (int i = 0; i < 3; ++i) s.WriteF32(c[i]);
}

}  // namespace

std::int32_t CVehicleTag::Generate() {
  const PlugInCallHeader* header = PlugInShell_Current()->Header();
  if (header->secondData) return WriteRigReply();
  // Only the instance whose settings are open shows their proxies: another
  // vehicle's generation meanwhile draws nothing of them.
  CVehicleDialog* open = CVehicleDialog::Editing(*this);
  if (PlugInShell_FindCall(kPlugIn_INTF) && open) return open->DrawProxies();
  return 0;
}

// Request and reply share one block, so the request words are read out before anything is written
// over them. The reply is a 16-byte head and then chunks, each a code, a payload size and the
// payload. The length in the head is filled in last, so a reply whose chunks did not fit leaves it
// at 0.
std::int32_t CVehicleTag::WriteRigReply() {
  const PlugInCallHeader* header = PlugInShell_Current()->Header();
  auto* block = static_cast<std::uint8_t*>(header->secondData);
  std::uint8_t* end = block + (header->secondSize > 0 ? header->secondSize : 0);
  CMemStream request(block, end);
  std::uint32_t words[4] = {};
  for (std::uint32_t& w : words) request.ReadU32(w);
  if (request.error != 0 || words[0] != kHostCode || words[1] != kVehicleSignature || words[2] != kGetData)
    return kPlugInBadRecordErr;
  CMemStream out(block, end);
  // The sum is taken in 64 bits because the offset comes from the caller: 0x7FFFFFFF plus 16 would
  // overflow 32 bits. It is then held within the block. Offset 0 starts the reply at byte 16; -16
  // or less starts it at byte 0, over the request.
  const std::int64_t at = std::int64_t(kRequestBytes) + std::int32_t(words[3]);
  out.Seek(at < 0 ? 0 : at > out.GetSize() ? out.GetSize() : std::int32_t(at));
  out.WriteU32(kHostCode);
  out.WriteU32(kVehicleSignature);
  out.WriteU32(0);
  const std::int32_t lengthAt = out.GetPos();
  out.WriteU32(0);
  out.WriteU32(Atlas::MakeFourCC("PARM"));
  out.WriteI32(32);
  for (std::int32_t v : {forwardDirection, chassisShape, driveMode, drivenWheels}) out.WriteI32(v);
  for (float v : {suspensionStiffness, suspensionCompression, suspensionDamping, frictionSlip}) out.WriteF32(v);
  if (out.error != 0) return kPlugInBadRecordErr;
  out.WriteU32(Atlas::MakeFourCC("BODY"));
  out.WriteI32(40);
  out.WriteI32(body.childIndex);
  for (float v : body.box.minimum) out.WriteF32(v);
  for (float v : body.box.maximum) out.WriteF32(v);
  WriteCentre(out, body.centre);
  // No wheel count is written. It follows from the length, as each wheel adds 32 bytes: 8 for code
  // and size, 24 of payload.
  for (const VehicleWheel& w : wheels) {
    out.WriteU32(Atlas::MakeFourCC("WHEL"));
    out.WriteI32(24);
    out.WriteF32(w.radius);
    out.WriteF32(w.height);
    out.WriteI32(w.axis);
    WriteCentre(out, w.centre);
    if (out.error != 0) return kPlugInBadRecordErr;
  }
  if (out.error != 0) return kPlugInBadRecordErr;
  // The length leaves out the head: four wheels give 40 for PARM, 48 for BODY and 4 times 32 for
  // the wheels, 216 in all.
  const std::int32_t length = out.GetPos() - (lengthAt + 4);
  out.Seek(lengthAt);
  out.WriteI32(length);
  return 0;
}

// ---------------------------------------------------------------- proxies

bool AddProxyEdge(std::int32_t first, std::int32_t second, const std::uint8_t* colour) {
  HostAddFaceBlock block{};
  std::memcpy(block.colour, colour, 4);
  block.vertexCount = 2;
  block.index[0] = first;
  block.index[1] = second;
  return CallHost(kHost_ADDF, sizeof block, &block);
}

namespace {

bool AddProxyVertex(const double p[3], const std::uint8_t* colour, std::int32_t& number) {
  HostAddVertexBlock block{};
  std::memcpy(block.position, p, sizeof block.position);
  std::memcpy(block.colour, colour, 4);
  block.normal[2] = -1;
  if (!CallHost(kHost_ADDV, sizeof block, &block)) return false;
  number = block.index;
  return true;
}

// A closed ring of points, each joined to the one before.
bool AddRing(const double (*points)[3], int count, const std::uint8_t* colour, std::int32_t* numbers) {
  // An edge goes out only once both its ends have host numbers, so the closing edge comes last.
  // The numbers are handed back for joining two rings; count must be at least 1.
  for (int k = 0; k < count; ++k) {
    if (!AddProxyVertex(points[k], colour, numbers[k])) return false;
    if (k > 0 && !AddProxyEdge(numbers[k - 1], numbers[k], colour)) return false;
  }
  return AddProxyEdge(numbers[count - 1], numbers[0], colour);
}

// The views get no point that is not finite: a proxy of such a size is not
// drawn at all.
bool AllFinite(const double (*points)[3], int count) {
  for (int k = 0; k < count; ++k)
    for (int i = 0; i < 3; ++i)
      if (!std::isfinite(points[k][i])) return false;
  return true;
}

}  // namespace

bool AddProxyBox(const VehicleBody& b, const std::uint8_t* colour) {
  if (b.box.IsEmpty()) return false;
  const float* lo = b.box.minimum;
  const float* hi = b.box.maximum;
  // Two rings of four corners, at the lower and the upper z.
  double corners[8][3];
  for (int ring = 0; ring < 2; ++ring) {
    const double z = ring == 0 ? lo[2] : hi[2];
    // The corners run around the rectangle, so joining neighbours gives its sides and not its
    // diagonals. Both rings use the same order, which puts corner k of one straight above corner k
    // of the other for the four upright edges.
    const double ringCorners[4][3] = {{lo[0], lo[1], z}, {lo[0], hi[1], z}, {hi[0], hi[1], z}, {hi[0], lo[1], z}};
    std::memcpy(corners[4 * ring], ringCorners, sizeof ringCorners);
  }
  // This comes before the first vertex is sent, so a size that is not finite leaves no partial box
  // behind.
  if (!AllFinite(corners, 8)) return false;
  std::int32_t numbers[2][4];
  for (int ring = 0; ring < 2; ++ring)
    if (!AddRing(corners + 4 * ring, 4, colour, numbers[ring])) return false;
  for (int k = 0; k < 4; ++k)
    if (!AddProxyEdge(numbers[0][k], numbers[1][k], colour)) return false;
  return true;
}

bool AddProxyWheel(const VehicleWheel& w, const std::uint8_t* colour) {
  if (w.axis != kWheelAxisX && w.axis != kWheelAxisZ) return false;
  constexpr int kSteps = 18;
  const double h = w.height / 2.0;
  double points[2 * kSteps][3];  // two rings
  for (int ring = 0; ring < 2; ++ring) {
    const double along = ring == 0 ? h : h - w.height;
    for (int k = 0; k < kSteps; ++k) {
      // Steps of 20 degrees around the axle. With radius 10, height 8 and the axle along x, the
      // first point of the first ring is (4, 10, 0) from the centre, and its partner in the second
      // ring is (-4, 10, 0).
      const double a = k * 2 * M_PI / kSteps, c = w.radius * std::cos(a), s = w.radius * std::sin(a);
      const double p[3] = {w.axis == kWheelAxisX ? along : s, c, w.axis == kWheelAxisX ? s : along};
      for (int i = 0; i < 3; ++i) points[ring * kSteps + k][i] = p[i] + w.centre[i];
    }
  }
  if (!AllFinite(points, 2 * kSteps)) return false;
  std::int32_t numbers[2][kSteps];
  for (int ring = 0; ring < 2; ++ring)
    if (!AddRing(points + ring * kSteps, kSteps, colour, numbers[ring])) return false;
  for (int k = 0; k < kSteps; ++k)
    if (!AddProxyEdge(numbers[0][k], numbers[1][k], colour)) return false;
  // An error saved earlier in the call also makes this false, even when the host took the whole
  // wheel.
  return PlugInShell_Current()->savedError == 0;
}

// Proxies are added first, then the generated groups they replace are deleted. A proxy that cannot
// be drawn does not stop the rest, and refusals are cleared at the end so that they do not fail
// the call.
std::int32_t CVehicleDialog::DrawProxies() {
  const CVehicleTag& w = working;
  bool showBody = false, showWheels = false;
  switch (w.displayMode) {
    case 1: return PlugInShell_Current()->savedError;
    case 2: showBody = showWheels = true; break;
    case 3: showBody = true; break;
    case 4: showWheels = true; break;
    default: break;
  }
  if (showBody) AddProxyBox(w.body, w.proxyColour);
  if (showWheels)
    for (std::size_t i = 0; i < w.wheels.size(); ++i)
      if (WheelShown(std::int32_t(i))) AddProxyWheel(w.wheels[i], w.proxyColour);
  // With both body and wheels shown beside their objects there is nothing to delete. With
  // proxiesOnly set, every listed group goes; otherwise a group stays if its owner is the shown
  // body or a shown wheel.
  if (!(showBody && showWheels && w.proxiesOnly == 0)) {
    for (const auto& [object, owner] : w.vertexCounts) {
      bool stays = false;
      if (w.proxiesOnly == 0) {
        if (showBody && w.body.object && std::uint32_t(w.body.ObjectId()) == std::uint32_t(owner)) stays = true;
        if (showWheels)
          for (std::size_t i = 0; i < w.wheels.size(); ++i)
            if (w.wheels[i].object && std::uint32_t(w.wheels[i].ObjectId()) == std::uint32_t(owner) &&
                WheelShown(std::int32_t(i)))
              stays = true;
      }
      if (stays) continue;
      HostGeneratedGroupBlock block{};
      block.group = PlugInObjectId(object);
      CallHost(kHost_DELG, sizeof block, &block);
    }
  }
  PlugInShell_ClearErrors();
  return 0;
}

bool CVehicleDialog::WheelShown(std::int32_t index) const {
  if (index < 0 || std::size_t(index) >= working.wheels.size() || !working.wheels[std::size_t(index)].object)
    return false;
  switch (working.displayMode) {
    case 2: return true;
    case 3: return false;
    case 4: {
      // List rows and wheels share their index. With no row selected all wheels that have an
      // object are shown; with just row 1 selected, only wheel 1 is.
      const TW_Control list = FindControl(27);
      return TW_IsListItemSelected(list, index) != 0 || TW_GetListSelectedItem(list) < 0;
    }
    default: return true;
  }
}
