// The rig exchange with the vehicle plug-in: the request, the 'GENM' call
// and the reply, checked block by block against the exchange's end.
#include <cmath>
#include <cstring>

#include "animator/dynamics/vehicles/sim_vehicle.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/plugin_instance_calls.h"
#include "animator/plugin_host/plugin_libraries.h"
#include "animator/plugin_host/plugin_protocol.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "base/byte_order.h"
#include "base/fourcc.h"

namespace {

using Atlas::MakeFourCC;

constexpr std::uint32_t kHost = MakeFourCC("HOST");
constexpr std::uint32_t kVehicle = MakeFourCC("VEHC");
// The bodies' fixed sizes.
constexpr std::uint32_t kParametersSize = 32;
constexpr std::uint32_t kBodySize = 40;
constexpr std::uint32_t kWheelSize = 24;

// Reads big-endian words, never past the end it was given.
class ReplyReader {
 public:
  ReplyReader(const std::uint8_t* at, std::size_t size) : at_(at), left_(size) {}
  // A failed read leaves both the output and the position untouched.
  bool Word(std::uint32_t& out) {
    if (left_ < 4) return false;
    out = Atlas::LoadBE32(at_);
    at_ += 4;
    left_ -= 4;
    return true;
  }
  std::size_t Left() const { return left_; }
  // Gives 0 when the data runs out and reports nothing, so the caller has to compare Left() with
  // the block's size beforehand.
  std::uint32_t Take() {
    std::uint32_t w = 0;
    Word(w);
    return w;
  }
  std::int32_t Int() { return std::int32_t(Take()); }
  // Copies the bits of the word into a float. A bad value does not stop the reading: it clears
  // sane_, which is never set again, so one check of Sane() at the end covers the whole reply.
  float Float() {
    const std::uint32_t w = Take();
    float f;
    std::memcpy(&f, &w, 4);
    // Bullet squares lengths in single precision: a value whose square
    // overflows, or no number at all, poisons the whole world.
    if (!(std::fabs(f) <= kLargestValue)) sane_ = false;
    return f;
  }
  bool Sane() const { return sane_; }

 private:
  // Its square is 1e36, and three of those still fit below the float maximum of about 3.4e38.
  static constexpr float kLargestValue = 1e18f;
  const std::uint8_t* at_;
  std::size_t left_;
  bool sane_ = true;
};

}  // namespace

// Empties the record before a rig query. With previousSteering at 0 the steering limiter starts
// from straight ahead.
SimVehicle& VehicleRecordInit(SimVehicle& record, Element* vehicle) {
  record.tuning = btRaycastVehicle::btVehicleTuning();
  // Bullet takes this in hundredths of a unit, so the suspension may travel 1000 units, far enough
  // for the travel limit not to matter.
  record.tuning.m_maxSuspensionTravelCm = 100000;
  record.element = vehicle;
  record.wheels.clear();
  record.rigWheels.clear();
  record.chassisElement = nullptr;
  record.path.clear();
  record.segment = 0;
  record.fraction = 0;
  record.previousSteering = 0;
  record.controls.clear();
  record.parametersRead = false;
  record.body = VehicleRigBody();
  return record;
}

void SimVehicleWheelInit(SimVehicleWheel& wheel, Element* element) {
  wheel = SimVehicleWheel();
  wheel.element = element;
}

// Leaves driven and steering alone, since VehicleAssignWheels decides those later; axle feeds
// VehicleFixLayout.
void SimVehicleWheelSetRig(SimVehicleWheel& wheel, const VehicleRigWheel& rig) {
  wheel.radius = rig.radius;
  wheel.second = rig.second;
  wheel.axle = rig.axle;
}

// Fills 16 bytes, four big-endian words, at the start of the block. The reply is read from behind
// them.
void VehicleWriteRigRequest(std::uint8_t* block) {
  Atlas::StoreBE32(block, kHost);
  Atlas::StoreBE32(block + 4, kVehicle);
  Atlas::StoreBE32(block + 8, MakeFourCC("GETD"));
  Atlas::StoreBE32(block + 12, 0);
}

// Reads tagged blocks until a zero tag; a reply that ends without one fails. A repeated PARM or
// BODY overwrites the earlier one, while each WHEL adds a wheel. On failure the record may already
// be partly filled, so its contents count only when the result is true.
bool VehicleReadRigReply(SimVehicle& record, const std::uint8_t* block, std::int32_t length) {
  record.rigWheels.clear();
  // Stays at -1 when the reply has no BODY block.
  record.body.chassisIndex = -1;
  // Keeps the subtraction below positive, since the reader takes the remaining size as an unsigned
  // number.
  if (!block || length < 0 || length >= kVehicleExchangeSize) return false;
  ReplyReader r(block + length, std::size_t(kVehicleExchangeSize - length));
  std::uint32_t host = 0, kind = 0, skipped = 0;
  if (!r.Word(host) || !r.Word(kind) || host != kHost || kind != kVehicle) return false;
  if (!r.Word(skipped) || !r.Word(skipped)) return false;
  bool parameters = false;
  for (;;) {
    std::uint32_t tag = 0, size = 0;
    if (!r.Word(tag)) return false;
    if (tag == 0) break;
    if (!r.Word(size)) return false;
    // A block must have its own size and lie wholly within the reply.
    std::uint32_t expected = 0;
    if (tag == MakeFourCC("PARM")) expected = kParametersSize;
    else if (tag == MakeFourCC("BODY")) expected = kBodySize;
    else if (tag == MakeFourCC("WHEL")) expected = kWheelSize;
    else return false;
    // Take() relies on this test: once it passes, the fields below cannot run short. A PARM block
    // announcing 32 bytes with 28 left is refused here.
    if (size != expected || r.Left() < size) return false;
    if (tag == MakeFourCC("PARM")) {
      VehicleRigParameters& p = record.parameters;
      // Four integers and four floats of four bytes each make up the 32 bytes, so fields must be
      // read in this order and none left out.
      p.layout = r.Int();
      p.chassisMode = r.Int();
      p.driveMode = r.Int();
      p.drivenCount = r.Int();
      p.stiffness = r.Float();
      p.compression = r.Float();
      p.damping = r.Float();
      p.frictionSlip = r.Float();
      parameters = true;
    } else if (tag == MakeFourCC("BODY")) {
      record.body.chassisIndex = r.Int();
      for (float& v : record.body.box) v = r.Float();
      for (float& v : record.body.unused) v = r.Float();
    } else {
      VehicleRigWheel& w = record.rigWheels.emplace_back();
      w.radius = r.Float();
      w.second = r.Float();
      w.axle = r.Int();
      for (float& v : w.unused) v = r.Float();
    }
  }
  // Without parameters, or with a layout no axes belong to, the rig cannot
  // be driven.
  record.parametersRead = parameters;
  return parameters && r.Sane() && record.parameters.layout >= 1 && record.parameters.layout <= 4;
}

// Each stage has its own result: no vehicle plug-in on the element, no control channels, or a
// failed exchange. The channels are looked up before the plug-in is called, so a vehicle without
// them costs no exchange.
int VehicleQueryRig(SimVehicle& record) {
  Element* e = record.element;
  if (!e || Atlas::ObjectNodeKind(e) != kKindGroup) return kVehicleNotAVehicle;
  PlugInInstance* instance = Element_GetPlugInInstance(e);
  if (!instance) return kVehicleNotAVehicle;
  PlugInInfoRecord info{};
  info.id = kPlugInKindNone;
  if (!PlugInCallInfo(instance, &info) || info.id != kVehicle) return kVehicleNotAVehicle;
  if (!VehicleFindChannels(record)) return kVehicleNoControls;
  PlugInEntryProc entry = PlugInGetEntry(instance->libraryIndex);
  if (!entry) return kVehicleExchangeFailed;
  // The exchange block is the instance's second data block, for this call.
  std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[kVehicleExchangeSize]());
  if (!block) return kVehicleExchangeFailed;
  void* savedData = instance->secondData;
  const std::int32_t savedSize = instance->secondSize;
  instance->secondData = block.get();
  instance->secondSize = kVehicleExchangeSize;
  VehicleWriteRigRequest(block.get());
  struct {
    PlugInCallHeader header;
    std::uint32_t zero[2];
  } call{};
  static_assert(sizeof call == 56);
  std::int16_t answer = 0;
  {
    // The inner braces end the call scope before the instance gets its own data back.
    PlugInCallScope scope(instance);
    PlugInResetCallState(instance);
    PlugInFillHeader(instance, &call.header);
    answer = PlugInCallEntry(MakeFourCC("GENM"), sizeof call, &call, entry, PlugInGetHomeFolder(instance->libraryIndex));
    PlugInResetCallState(instance);
  }
  // Restored before the answer is looked at, so the failing return cannot leave the instance
  // pointing at a block that is freed on the way out.
  instance->secondData = savedData;
  instance->secondSize = savedSize;
  if (answer != 0) return kVehicleExchangeFailed;
  return VehicleReadRigReply(record, block.get(), kVehicleRequestSize) ? kVehicleRigOk : kVehicleExchangeFailed;
}
