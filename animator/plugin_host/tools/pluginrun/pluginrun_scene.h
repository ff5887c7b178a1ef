#pragma once
// pluginrun's scene around the plug-in's element: child groups with meshes
// read from OBJ files, the project's frame range and its playback, and the
// host kind 'CREA' answers.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "animator/plugin_host/group_plugin_services.h"
#include "plugins/abi/plugin_records.h"

struct Element;
struct GroupElement;
struct PlugInInstance;

// The element's groups as the group code enumerates them: its children in
// the order given.
class PluginRunScene : public GroupEnumerator {
 public:
  ~PluginRunScene() override;
  // A group of the file's vertices and faces, made a child of the element
  // at Link.  False with the reason when the file cannot be read.
  bool AddChild(const std::string& name, const std::string& objFile, std::string& error);
  // The element and its children into the scene, each child printed with
  // its id ("child <name> <id>"), and enumerated; nothing without children.
  void Link(Element* element);
  std::int32_t Count(Element* group) override;
  Element* Nth(Element* group, std::int32_t n) override;
  // Out of the scene again, their meshes given back.
  void Clear();
  // "first-last", zero-based: the project's range at 24 frames a second.
  bool SetRange(const char* text);
  // A notice of the mode at the frame, sent to the instance as a pass sends it.
  static void Notice(PlugInInstance* instance, std::int32_t mode, std::int32_t frame);
  // Plays the range as the preview does: per frame its time-record notice,
  // 'SETM' and then `generate`.  False when any call failed.
  bool Play(PlugInInstance* instance, const std::function<bool()>& generate);
  // The host callback of model plug-ins, answering 'CREA' as the renderer
  // ('TWAR') or the program.
  static HostCallbackProc ModelCallback(bool renderer);

 private:
  std::vector<std::unique_ptr<GroupElement>> children_;
  Element* element_ = nullptr;
  std::int32_t first_ = 0, last_ = 0;
};
