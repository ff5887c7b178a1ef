/*
 * Runs a whole export, from the save dialog to the finished files. Exporter marks the elements to
 * send, converts them one by one into its scene builder, adds motions when animation is wanted,
 * and then writes the scene and, if asked, the name list. Flag bit 16 on the elements is the mark
 * shared by these passes, cleared before and after the run. Failures travel as exceptions up to
 * Run, which turns them into one alert; a user's cancel ends the run without one.
 */
#include "animator/interchange/shockwave/shockwave_export.h"

#include <exception>
#include <memory>
#include <vector>

#include "animator/feedback/busy_cursor_services.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/interchange/shockwave/shockwave_animation.h"
#include "animator/interchange/shockwave/shockwave_element_conversion.h"
#include "animator/interchange/shockwave/shockwave_engine_exception.h"
#include "animator/interchange/shockwave/shockwave_group_mesh.h"
#include "animator/interchange/shockwave/shockwave_scene_builder.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/hierarchy.h"
#include "animator/views/view_element.h"
#include "base/env_exception.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_file_types.h"
#include "base/files/fs_safe_save.h"
#include "base/fourcc.h"
#include "base/fw_exception.h"
#include "base/string_lists.h"
#include "base/token_file.h"
#include "framework/file_dialogs.h"

namespace {

constexpr int kStatusList = 25107, kStatusItem = 18;
constexpr int kLabels = 25109, kExportLabel = 41;
constexpr int kUnits = 25108, kElementUnit = 7;
constexpr int kAlerts = 25102, kStoppedAlert = 166;
constexpr int kPrompts = 25115, kSavePrompt = 14;
constexpr std::uint32_t kNameColumn = 31;

const std::uint32_t kSW3D = Atlas::MakeFourCC("SW3D");
const std::uint32_t kTEXT = Atlas::MakeFourCC("TEXT");

FWDynamicString ListText(int list, int item) {
  FWDynamicString text;
  GetIndStringToFWString(text, list, item);
  return text;
}

// A null or empty message is shown as "Undefined", so the alert has some reason in it. Without a
// feedback service nothing is shown.
void StopAlert(const char* message) {
  FWDynamicString text = ListText(kAlerts, kStoppedAlert);
  text += (message && *message) ? message : "Undefined";
  if (UserFeedbackServices* feedback = UserFeedback::Get()) feedback->ShowAlert(kAlertStop, text);
}

// Called between elements, so a cancel takes effect at the next element rather than inside a
// conversion.
void PollCancel() {
  if (BusyCursorServices* cursor = BusyCursor::Get()) cursor->AnimateBusyCursor();
  PollUserCancel();
}

// How a marked element went out, which its name-list line follows.
enum class Exported { kNode, kView, kLight, kMesh };

// Serves one run: the builder and the two lists gather state that is not reset. The settings are
// held by reference and must outlive the object.
class Exporter {
 public:
  Exporter(Element* camera, const ShockWaveSettings& settings)
      : camera_(camera), settings_(settings), builder_(settings) {}

  // The file, then the name list; any failure is shown and stops the run.
  void Run(const Atlas::FS_Locator& output);

 private:
  Exported Convert(Element* e);
  void WriteFile(const Atlas::FS_Locator& output);
  void WriteNameList(const Atlas::FS_Locator& output);
  void Line(TokenFile& out, const Element* e, const std::string& exported);
  static void Dotted(TokenFile& out, const std::string& name, const std::string& exported);

  Element* camera_;  // the active camera: the one that becomes the view
  const ShockWaveSettings& settings_;
  ShockWaveSceneBuilder builder_;
  // Filled in step with kinds_: entry i of both describes the same element, and WriteNameList
  // depends on that.
  std::vector<Element*> order_;
  std::vector<Exported> kinds_;
  // Must stay declared after settings_, since members are initialised in declaration order and
  // this one reads it.
  bool static_ = !settings_.exportAnimation;
};

// Invisible elements arrive here as ancestors of visible ones and get a placeholder, which keeps
// their place in the hierarchy. A break in the switch leads to the same placeholder, for example
// for a light when lights are not exported or a camera that is not the active one. The returned
// kind must match the nodes made, as the name list looks them up by it.
Exported Exporter::Convert(Element* e) {
  if (!Element_IsVisible(e)) {
    ShockWavePlainNode(builder_, e, static_);
    return Exported::kNode;
  }
  switch (Atlas::ObjectNodeKind(e)) {
    case kKindCamera:
      if (!settings_.exportActiveCamera || e != camera_) break;
      ShockWaveCameraView(builder_, e, static_);
      return Exported::kView;
    case kKindLight:
      if (!settings_.exportLights) break;
      ShockWaveLight(builder_, e, static_);
      return Exported::kLight;
    case kKindGroup:
      ShockWaveGroupMesh(builder_, e, static_);
      return Exported::kMesh;
    default: break;
  }
  ShockWavePlainNode(builder_, e, static_);
  return Exported::kNode;
}

void Exporter::WriteFile(const Atlas::FS_Locator& output) {
  // Beside the output and renamed into place by the commit: a failure
  // leaves an earlier file as it was and no temporary file.
  Atlas::FS_SafeSave save(output, Atlas::kStrmWrite, 0, Atlas::FS_NewFilePlacement::kBeside);
  builder_.Write(save.Stream());
  save.Commit();
}

// The name, dots up to the column (none for a name that reaches it), the
// exported name and the line end.
void Exporter::Dotted(TokenFile& out, const std::string& name, const std::string& exported) {
  out.WriteCString(name.c_str());
  // A name of 4 characters gets 27 dots, so the second name starts right after column 31.
  for (std::size_t n = name.size(); n < kNameColumn; ++n) out.WriteChar('.');
  out.WriteCString(exported.c_str());
  out.NewLine(true);
}

void Exporter::Line(TokenFile& out, const Element* e, const std::string& exported) {
  FWDynamicString name;
  Element_GetName(e, name);
  Dotted(out, std::string(name.CString(), name.Length()), exported);
}

// The list goes in the output's folder under the same stem, with the extension registered for the
// TEXT type.
void Exporter::WriteNameList(const Atlas::FS_Locator& output) {
  FWDynamicString stem, extension;
  output.GetStem(stem);
  Atlas::FS_ExtensionForType(kTEXT, extension);
  stem += ".";
  stem += extension;
  Atlas::FS_Locator list = output;
  list.RemoveLeaf();
  list.Append(stem);
  list.SetKind(kTEXT);
  builder_.naming.lookupOnly = true;
  Atlas::FS_SafeSave save(list, Atlas::kStrmWrite, 0, Atlas::FS_NewFilePlacement::kBeside);
  TokenFile out(save.Stream());
  // The names the nodes have in the file, which a pattern without wildcard
  // makes unique there.
  for (std::size_t i = 0; i < order_.size(); ++i) {
    Element* e = order_[i];
    // Lights and the view have two nodes, the plain one and the one attached to it. The list gives
    // the attached node's name for these and the plain or mesh node's name for the rest.
    const bool attached = kinds_[i] == Exported::kLight || kinds_[i] == Exported::kView;
    Line(out, e, builder_.NodeFileName(attached ? builder_.AttachedNodeOf(e) : builder_.NodeOf(e)));
    // A mesh's textures: a tab, the image's leaf name and the texture's
    // name in the file (the leaf name again, but for a later texture of
    // the same image).
    for (std::uint32_t texture : builder_.TexturesOf(e)) {
      const std::string& leaf = builder_.Scene().Name(U3D::kTexturePalette, texture);
      out.Tabs(1);
      Dotted(out, leaf, builder_.FileName(U3D::kTexturePalette, texture));
    }
  }
  save.Commit();
}

void Exporter::Run(const Atlas::FS_Locator& output) {
  // The export mark: every visible element and its ancestors.
  Element_SetFlagBitAll(16, false);
  for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e)) {
    if (Element_FlagBit16(e) || !Element_IsVisible(e)) continue;
    // The climb stops at the first ancestor already marked, because everything above it was marked
    // by an earlier climb. Invisible ancestors are marked as well.
    for (Element* up = e; up && !Element_FlagBit16(up); up = Element_GetParent(up)) Element_SetFlagBit16(up, true);
  }
  try {
    UserFeedbackServices* feedback = UserFeedback::Get();
    BusyCursorScope cursor(60, 7000);
    if (feedback) feedback->StatusStackPush(ListText(kStatusList, kStatusItem));
    std::int32_t work = 0;
    // Static export counts one step per marked element. Animated export counts three, for
    // conversion, motion and skeleton parameter, so 10 elements make 30 steps; frame sampling is
    // not counted here.
    for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e))
      work += Element_FlagBit16(e) ? (static_ ? 1 : 3) : 0;
    if (feedback) feedback->User_PushProgressPhase(ListText(kLabels, kExportLabel), ListText(kUnits, kElementUnit), 0, work, 0);
    // Undoes the two pushes above in reverse order, also when an exception leaves the block.
    // Unwinding comes before a handler's body, so progress and status are gone before an alert
    // appears.
    struct Pop {
      UserFeedbackServices* feedback;
      ~Pop() {
        if (feedback) feedback->User_PopProgressPhase(), feedback->User_PopStatus();
      }
    } pop{feedback};
    ShockWaveSceneRoot(builder_);
    std::int32_t done = 0;
    // This order is also the order of the name list, since order_ is filled here.
    for (Element* e : Hierarchy_CollectDepthFirst()) {
      PollCancel();
      if (!Element_FlagBit16(e)) continue;
      if (feedback) feedback->User_SetProgress(++done);
      // Convert comes before both push_backs, so an element whose conversion throws is in neither
      // list.
      kinds_.push_back(Convert(e));
      order_.push_back(e);
    }
    if (!static_) {
      // In the order of the full-element list.
      std::vector<Element*> marked;
      for (Element* e = Element_FirstFull(); e; e = Element_NextFull(e))
        if (Element_FlagBit16(e)) marked.push_back(e);
      // Three separate passes: motions are made for all marked elements, then the frames are
      // sampled for the whole set in one call, and only then come the skeleton parameters.
      for (Element* e : marked) {
        PollCancel();
        if (feedback) feedback->User_SetProgress(++done);
        ShockWaveMakeMotion(builder_, e);
      }
      ShockWaveSampleFrames(builder_, marked);
      for (Element* e : marked) {
        PollCancel();
        if (feedback) feedback->User_SetProgress(++done);
        ShockWaveSkeletonParameter(builder_, e);
      }
    }
    WriteFile(output);
    // Comes after the scene file is committed, so a failure in the list leaves the new scene file
    // in place.
    if (settings_.writeNameList) WriteNameList(output);
  } catch (const User_KeyCancelX&) {
  } catch (const ShockWaveEngineX& x) {
    StopAlert(x.what());
  } catch (const Atlas::FS_Exception& x) {
    StopAlert(x.Reason());
  } catch (const FWException& x) {
    StopAlert(x.GetMessage());
  } catch (const std::exception& x) {
    // Any other failure is shown too: a silent end would look like success.
    StopAlert(x.what());
  } catch (...) {
    StopAlert(nullptr);
  }
  // Reached after failures too, since the handlers above end in a catch-all, so the marks do not
  // outlast the run.
  Element_SetFlagBitAll(16, false);
}

}  // namespace

// With e as "ext", "ab.c" becomes "ab.c.ext", "scene.max" becomes "scene.ext" and "my.scene1"
// becomes "my.ext". A name without a dot is kept whole in the third case, because find gives npos
// and substr then takes everything. The first test also keeps length - 4 from going below zero.
std::string ShockWaveOutputName(const std::string& n, const std::string& e) {
  const std::size_t length = n.size();
  if (length < 5) return n + "." + e;
  if (n[length - 4] == '.') return n.substr(0, length - 3) + e;
  if (length < 28) return n.substr(0, n.find('.')) + "." + e;
  return n;
}

bool ShockWaveChooseOutputFile(Atlas::FS_Locator& locator) {
  FD_SaveFileDialog dialog;
  const FWDynamicString prompt = ListText(kPrompts, kSavePrompt);
  if (!dialog.Run(prompt.CString(), kSW3D, locator)) return false;
  FWDynamicString leaf, extension;
  locator.GetLeaf(leaf);
  Atlas::FS_ExtensionForType(kSW3D, extension);
  const std::string fixed = ShockWaveOutputName(leaf.CString(), extension.CString());
  // Only the leaf is replaced; the chosen folder stays.
  locator.RemoveLeaf();
  locator.Append(fixed.c_str());
  locator.SetKind(kSW3D);
  return true;
}

// A new Exporter for each call, so nothing from an earlier run's builder carries over.
void ShockWaveExport(Element* activeCamera, const ShockWaveSettings& settings, const Atlas::FS_Locator& output) {
  Exporter(activeCamera, settings).Run(output);
}

void ShockWaveExportButton(const ShockWaveSettings& settings) {
  Atlas::FS_Locator output;
  // The view element is fetched only after a file has been chosen.
  if (ShockWaveChooseOutputFile(output)) ShockWaveExport(GetViewElement(), settings, output);
}
