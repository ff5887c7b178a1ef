// The vehicle's control channels, found by their paths under the plug-in's
// channel folder.
#include <sstream>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/dynamics/vehicles/sim_vehicle.h"
#include "animator/scene/element_access.h"
#include "base/string_lists.h"

namespace {

constexpr std::int32_t kControlFolder = 3010;

struct VehicleChannelNode {
  Channel* channel = nullptr;
  std::string name;
  std::vector<VehicleChannelNode> children;
};

// The node of the channel, its children the channels that follow it in the
// list, as many as it counts, each with its own run.
Channel* BuildNode(Channel* channel, VehicleChannelNode& node) {
  node.channel = channel;
  // Only negative indices are looked up in the name table; a channel with any other index keeps an
  // empty name.
  if (channel->nameIndex < 0) {
    FWDynamicString text;
    ChannelNameTable().Get(channel->nameIndex, text);
    node.name = text.CString();
  }
  // The list is flat, parents before their children, so each call returns the first channel after
  // its own subtree and the caller goes on from there. A folder counting 1, then Control counting
  // 4, takes in the next four channels as Control's. A list that ends early just leaves fewer
  // children.
  Channel* next = Channel_Next(channel);
  for (std::int32_t i = 0; i < channel->childCount && next; ++i)
    next = BuildNode(next, node.children.emplace_back());
  return next;
}

Channel* Find(const VehicleChannelNode& root, const std::string& path) {
  // A trailing slash is refused here because getline yields no empty last part: "Control/" would
  // otherwise find Control itself.
  if (path.empty() || path.back() == '/') return nullptr;
  const VehicleChannelNode* node = &root;
  std::stringstream parts(path);
  std::string part;
  while (std::getline(parts, part, '/')) {
    const VehicleChannelNode* next = nullptr;
    for (const VehicleChannelNode& child : node->children)
      if (child.name == part) {
        // Among children of the same name the first in the list wins.
        next = &child;
        break;
      }
    if (!next) return nullptr;
    node = next;
  }
  return node->channel;
}

}  // namespace

bool VehicleFindChannels(SimVehicle& record) {
  Channel* folder = Channel_FindById(Element_GetChannels(record.element), kControlFolder);
  if (!folder) return false;
  VehicleChannelNode root;
  BuildNode(folder, root);
  // Collected apart and moved in at the end, so a missing channel leaves the record's earlier
  // bindings untouched.
  std::map<std::string, Channel*> found;
  for (const char* path : {kVehicleForce, kVehicleBrake, kVehicleSpeedMax, kVehicleSteering}) {
    Channel* c = Find(root, path);
    // Older rigs spell the brake so.
    if (!c && std::string(path) == kVehicleBrake) c = Find(root, "Control/Break");
    if (!c) return false;
    // Stored under the usual path even when found by the other spelling, so lookups need only
    // kVehicleBrake.
    found[path] = c;
  }
  record.controls = std::move(found);
  return true;
}

bool VehicleChannelValue(const SimVehicle& record, const std::string& path, const ChannelTiming* timing, float& out) {
  // On failure `out` is left as it was, so callers can preset a default.
  auto found = record.controls.find(path);
  if (found == record.controls.end() || !found->second) return false;
  double v = 0;
  Channel_Evaluate(found->second, timing, ValueTypeDouble, &v);
  out = float(v);
  return true;
}
