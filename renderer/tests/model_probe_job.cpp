/*
 * Builds control jobs that have one plug-in object rendered per frame, with the settings struct
 * copied byte for byte into the object's instance data. The job's path table is filled first, then
 * one MAIN record per plug-in follows whose object names its plug-in by table index, so both loops
 * must keep the same order.
 */
#include "model_probe_job.h"

#include <cstring>

#include "frame_builder.h"

void AddProbeObject(ByteWriter& w, const ModelProbeSettings& settings, std::uint32_t entry) {
  w.BE32(1).BE32(0).BE32(0).BE32(entry).BE32(1);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&settings);
  w.BE32(sizeof settings).Append({bytes, bytes + sizeof settings});
  Matrix4Values place = kIdentityValues;
  place[14] = 6;
  AddObjectRecords(w, place, {-1, -1, -1, 1, 1, 1}, 0x400000);
}

ModelProbeSettings CubeProbeSettings(const std::string& log) {
  ModelProbeSettings s{};
  // The struct starts zeroed, so leaving out the last byte keeps a terminator even when a long
  // path is cut.
  std::strncpy(s.log, log.c_str(), sizeof s.log - 1);
  s.build = kProbeOwnGroup;
  for (int k = 0; k < 6; ++k) {
    const Colour& c = kCubeFaceColours[k];
    const std::uint8_t bytes[4] = {c.a, c.r, c.g, c.b};
    std::memcpy(s.colours[k], bytes, 4);
  }
  return s;
}

ControlJobFile ModelProbeJob(const std::string& folder, const std::vector<std::string>& plugins,
                             const std::string& picture, const ModelProbeSettings& settings) {
  ControlJobFile file;
  file.table = {PathEntry(folder, true), PathEntry(picture)};
  for (const std::string& plugin : plugins) file.table.push_back(PathEntry(plugin));
  file.flags = 1u << 18;  // PNG files
  file.frameData.assign(128, 0);
  AddInit(file.commands, static_cast<std::int32_t>(plugins.size()), 0, 1);
  for (std::size_t k = 0; k < plugins.size(); ++k) {
    file.commands.Text("MAIN").BE32(1);
    RenderOptionsFields options;
    options.output = 3 | (4u << 14);
    options.flags = 0;
    AddAmbientScene(file.commands, options);
    // Entries 0 and 1 are the folder and the picture, so plug-in 0 is entry 2.
    AddProbeObject(file.commands, settings, static_cast<std::uint32_t>(2 + k));
  }
  file.commands.Text("QUIT");
  return file;
}
