#pragma once
// The vehicle record: one per host instance, found again from the instance's
// data block, which holds a 4-byte key of the live record followed by the
// record's big-endian stored form.  A key, not an address: a block saved by
// another run never names a record of this one by chance of the allocator.
#include <cstdint>
#include <map>
#include <vector>

#include "base/fourcc.h"
#include "plugins/kit/tag_stream.h"
#include "plugins/vehicle/record/vehicle_layout.h"

inline constexpr std::uint32_t kVehicleSignature = Atlas::MakeFourCC("VEHC");
inline constexpr std::uint32_t kVehicleVersion = 0x00010003;

enum LayoutStatus : std::int32_t {
  kLayoutDetected = 0,
  kLayoutNotAtFrameZero = 1,
  kLayoutNoChildren = 2,
  kLayoutTooFewObjects = 3,
  kLayoutChildWithoutGeometry = 4,
  kLayoutTooManyChildren = 5,
  kLayoutInvalidChildKind = 6,
};

inline constexpr int kChannelForce = 0, kChannelBrake = 1, kChannelSpeedMax = 2, kChannelSteering = 3;

// Every field a copy carries over; CVehicleTag adds the key and the live list.
struct VehicleTagFields {
  std::uint32_t signature = kVehicleSignature;
  std::uint32_t version = kVehicleVersion;
  float force = 1.0f;
  float brake = 0.0f;
  float speedMax = 1000.0f;
  float steering = 0.0f;
  std::int32_t forwardDirection = 1;  // 1 +x, 2 -x, 3 -z, 4 +z
  std::int32_t chassisShape = 1;
  std::int32_t driveMode = 1;
  std::int32_t drivenWheels = 2;
  float suspensionStiffness = 10.0f;
  float suspensionCompression = 3.0f;
  float suspensionDamping = 4.0f;
  float frictionSlip = 10.0f;
  std::int32_t currentPanel = 0;
  std::int32_t proxiesOnly = 1;
  std::uint8_t proxyColour[4] = {0xFF, 0xFF, 0x00, 0x00};  // alpha, red, green, blue as held
  std::int32_t adjustChassisCentre = 1;
  VehicleBody body;
  std::vector<VehicleWheel> wheels;

  // Not stored.
  bool fresh = true;
  void* owner = nullptr;  // the host instance of the call that made the record
  std::int32_t layoutStatus = kLayoutDetected;
  bool layoutMismatch = false;
  std::int32_t displayMode = 1;
  std::vector<PlugInObjectDescription> children;  // the plug-in object and its descendants
  std::map<std::uint32_t, std::int32_t> vertexCounts;
  std::int32_t channelIds[4] = {};
  // The block could not be read: its bytes stay as they are, only the key is
  // written, until the user confirms the settings.
  bool keepBlock = false;
};

class CVehicleTag : public VehicleTagFields {
 public:
  explicit CVehicleTag(void* owner);
  // Every field, under a key of its own.
  CVehicleTag(const CVehicleTag& other);
  CVehicleTag& operator=(const CVehicleTag&) = delete;
  ~CVehicleTag();

  // The record of the current call's instance, made (and stored) when the
  // block names none; a copy when it names another instance's.
  static CVehicleTag* Get();
  CVehicleTag* OwnForInstance();
  bool Store();
  bool Read(CStream& stream);
  bool Write(CStream& stream) const;
  void SetDefaults();
  void ResetParameters();
  // The dialog's OK: the settings are the user's now and go to the host.
  void CommitChannels();
  void ClearSceneReferences();
  void TakeLayoutFrom(const CVehicleTag& other);
  // Every field of the working copy but the key.
  void TakeFieldsFrom(const CVehicleTag& other) { static_cast<VehicleTagFields&>(*this) = other; }

  // The control channels.
  void DeclareChannels();
  void ReadChannels();
  void WriteChannels();

  // Layout detection and applying it.
  void UpdateLayout();
  bool MatchesLayout(const CVehicleTag& other, float tolerance) const;
  const VehicleWheel* FirstUnfittedWheel() const;
  void FitWheelPivots();
  void CentreChassisPivot();
  void MovePlugInPivot();

  // 'GENM': the rig reply, the dialog's proxies, or nothing.
  std::int32_t Generate();
  std::int32_t WriteRigReply();

  std::uint32_t Key() const { return key_; }

 private:
  std::uint32_t key_;
};

// The record a key names, or null.
CVehicleTag* FindLiveVehicleTag(std::uint32_t key);
std::size_t LiveVehicleTagCount();
// 'FINI': the block names no record, and the record goes unless keep says
// another holds it still (and deletes it later).
void DestroyVehicleTag(bool (*keep)(CVehicleTag&) = nullptr);

// The name of the child that made detection answer status 6.
std::uint8_t* OffendingChildName();
