#pragma once
// The shared test host, loading the shapes plug-in unless told another
// module.
#include "plugins/kit/tests/host/plugin_test_host.h"

using plugin_test::MeshFace;
using plugin_test::MeshVertex;
using plugin_test::RecordedCall;

class RecordingHost : public plugin_test::PlugInTestHost {
 public:
  explicit RecordingHost(const char* plugin = GANDRY_PLUGIN) : PlugInTestHost(plugin) {}
  // The usual start of an instance: 'INIT', 'SETM' with identity matrices.
  std::int32_t Start() {
    if (const std::int32_t e = Init()) return e;
    return SetModel();
  }
};
