// The names the programs export: the list that makes the linker's dynamic
// list, the declarations of plugins/abi/host_api.h and the index of names by
// family agree, and the program exports those names and no other of ours.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "animator/plugin_host/api/tests/host_api_fixture.h"
#include "plugins/abi/host_api.h"

namespace {

// Reads the list file whose path the build supplies. Lines that do not begin with TW_ are skipped.
// Order and duplicates are kept, so that the test can count the entries before it turns them into
// a set. A file that cannot be opened gives an empty list, which the count of 225 then catches.
std::vector<std::string> ListedNames() {
  std::vector<std::string> names;
  std::ifstream in(HOST_API_NAMES_FILE);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("TW_", 0) == 0) names.push_back(line);
  return names;
}

// Collects the names from the declarations themselves. The header's function list is expanded with
// a macro that turns each entry into a push_back, so an entry added to the header appears here
// without any change to this function.
std::vector<std::string> DeclaredNames() {
  std::vector<std::string> names;
// The macro has to accept all five parts of an entry, though it uses only the name: SetRect
// becomes "TW_SetRect".
#define TW_NAME(result, name, parameters, arguments, failure) names.push_back("TW_" #name);
  TW_HOST_API_FUNCTIONS(TW_NAME)
#undef TW_NAME
  return names;
}

// The index of exported names, family by family, as the host API's
// conventions give it.
const std::vector<std::vector<std::string>>& IndexByFamily() {
  // The names stand without their TW_ prefix, which the test adds. A name added to the API has to
  // be entered here as well as in the list and the declarations, and the totals in the tests below
  // change with it. The table is built once, on the first call, and the returned reference stays
  // valid afterwards.
  static const std::vector<std::vector<std::string>> families{
      {"GetAPIVersion"},
      {"MakeDirectoryRef", "DestroyDirectoryRef", "GetHomeDirectory", "SetHomePath", "GetPreferencesDirectory",
       "GetTemporaryDirectory", "AppendDirectoryName", "RemoveLastDirectoryName", "GetNumDirectoryNames",
       "GetDirectoryNameSize", "GetDirectoryName", "GetDirectoryPathNameSize", "GetDirectoryPathName",
       "CreateDirectory"},
      {"MakeFileRef", "MakeEmptyFileRef", "DestroyFileRef", "GetFileDirectory", "SetFileDirectory", "SetFileRefType",
       "GetFileRefType", "SetFileRefExtension", "GetFileRefExtensionSize", "GetFileRefExtension", "SetFileName",
       "GetFileNameSize", "GetFileName", "GetFilePathNameSize", "GetFilePathName", "DeleteFile", "AskUserForNewFile",
       "AskUserForExistingFile", "FileRefToFSSpec"},
      {"SetRect", "GetRectWidth", "GetRectHeight", "IsRectEmpty", "IsPtInRect", "InsetRect", "OffsetRect",
       "AreRectsEqual", "UnionRects", "IntersectRects"},
      {"MakeContextForDialog", "MakeContextForImageBuffer", "DestroyContext", "SetClip", "GetClip", "SetPenMode",
       "GetPenMode", "MoveTo", "LineTo", "GetPenLocation", "SetForeColor", "GetForeColor", "SetBackColor",
       "GetBackColor", "FrameRect", "PaintRect", "EraseRect", "FrameOval", "PaintOval", "HiliteRect", "DrawImage",
       "CaptureImage", "SetTextSize", "GetTextSize", "SetTextStyle", "GetTextStyle", "MeasureText", "GetFontMetrics",
       "DrawText", "DrawTextToFit", "DrawTextInRect"},
      {"OpenResourceFile", "CloseResourceFile", "GetResource", "ReleaseResource"},
      {"OpenFileStream", "CloseStream", "SetStreamPosition", "GetStreamPosition", "GetStreamSize", "ReadStream",
       "WriteStream", "ReadUInt8", "ReadSInt16", "ReadUInt16", "ReadSInt32", "ReadUInt32", "ReadFloat32",
       "ReadFloat64", "WriteUInt8", "WriteSInt16", "WriteUInt16", "WriteSInt32", "WriteUInt32", "WriteFloat32",
       "WriteFloat64"},
      {"MakeDialog", "DestroyDialog", "ExecuteDialog", "StopDialog", "ShowDialogModeless", "HideDialogModeless",
       "MoveDialog", "GetDialogPosition", "GetDialogSize", "SetDialogSize", "GetDialogFrameOffset", "SetDialogTitle",
       "GetDialogExtraData", "SetDialogExtraData", "SetDialogHitFunction", "SetDialogKeyFilterFunction",
       "SetDialogValidateFunction", "GetMonitorBounds", "DialogToWindowPtr", "PickColor", "PickColorWithAlpha"},
      {"CountControls", "FindControlByIndex", "FindControlByID", "GetControlID", "SetControlID", "GetControlType",
       "GetControlDialog", "InvalControl", "GetControlBounds", "SetControlBounds", "GetControlVisible",
       "SetControlVisible", "GetControlEnable", "SetControlEnable", "GetControlTitleSize", "GetControlTitle",
       "SetControlTitle", "GetControlValue", "SetControlValue", "GetControlMax", "SetControlMax", "GetControlImageID",
       "SetControlImageID", "GetControlExtraData", "SetControlExtraData", "SetControlHitFunction", "GetKeyControl",
       "SetKeyControl", "GetControlDrawImmediate", "SetControlDrawImmediate", "TrackMouseDown", "GetPushButtonLayout",
       "SetPushButtonLayout", "GetEditTextStringSize", "GetEditTextString", "SetEditTextString",
       "GetEditTextSelection", "SetEditTextSelection", "SetEditTextInternational", "SetEditTextFilter",
       "GetColorButtonColor", "SetColorButtonColor", "GetNumTabPanels", "GetCurrentTabPanel", "SetCurrentTabPanel",
       "SetUserControlDraw", "SetUserControlClick", "SetUserControlMouseMoved", "PopupMenuTrack"},
      {"CountListItems", "InsertListItem", "InsertListItemEx", "RemoveListItem", "GetListStringSize", "GetListString",
       "SetListString", "GetListItemID", "GetListItemStyle", "SetListItemStyle", "GetListItemFlags",
       "SetListItemFlags", "SetListItemIcon", "SetListIcon", "GetListFlags", "SetListFlags", "GetListSelectedItem",
       "SelectListItem", "IsListItemSelected", "ScrollList2Item", "GetListHitInfo", "SetListDoubleClickFunction",
       "SetListReorderFunction"},
      {"SetGLDrawFunction", "SetGLClickFunction", "SetGLControlMouseMoved", "BeginGLDrawing", "EndGLDrawing",
       "WindowToGL", "GLToWindow"},
      {"MakeImageBuffer", "LoadImageBuffer", "DestroyImageBuffer", "GetBufferBaseAddress", "GetBufferBounds",
       "GetBufferRowBytes", "ImageBufferToGWorld", "MakeDiskImage", "GetDiskImageBuffer", "DestroyDiskImage",
       "MakeCursor", "DestroyCursor", "SetCursor"},
      {"MakeTimer", "DestroyTimer", "SetTimerFunction", "SetTimerExtraData", "GetTimerExtraData",
       "StartPeriodicTimer", "StartOneShotTimer", "StopTimer"},
      {"GradientControlRequest", "GradientDataRequest", "GraphControlRequest", "GraphDataRequest"},
  };
  return families;
}

// What a command prints, line by line.
std::vector<std::string> Lines(const std::string& command) {
  std::vector<std::string> lines;
  // The deleter closes the pipe on every way out, and is not called when popen gave null. The exit
  // status is not kept, so a command that fails looks like one that printed little or nothing.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return lines;
  // fgets takes up to 4095 characters at a time and keeps the line end, which is stripped before
  // the line is stored.
  char buffer[4096];
  while (fgets(buffer, sizeof buffer, pipe.get())) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The names of `nm -D` lines of the given kinds of symbol.
std::set<std::string> DynamicSymbols(const std::string& file, const std::string& options) {
  // A set, so that the callers can compare names without regard to the order in which nm prints
  // them.
  std::set<std::string> names;
  // Error messages are discarded, so a missing tool or file shows only as an empty set. Callers
  // that rely on the result check for that first. The quotes allow spaces in the path.
  for (const std::string& line : Lines("nm -D " + options + " '" + file + "' 2>/dev/null")) {
    // The name is the last word of the line, whatever comes before it: an address and a kind for
    // defined symbols, only a kind for undefined ones. A line like "0000 T TW_SetRect" gives
    // "TW_SetRect". A line without a space is taken whole.
    const std::size_t space = line.rfind(' ');
    names.insert(space == std::string::npos ? line : line.substr(space + 1));
  }
  return names;
}

// On Linux this link leads to the running program, so the test examines the very binary it is part
// of.
std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

TEST(HostApiNames, TheListTheDeclarationsAndTheIndexAgree) {
  const std::vector<std::string> listed = ListedNames(), declared = DeclaredNames();
  std::vector<std::string> indexed;
  for (const auto& family : IndexByFamily())
    for (const std::string& name : family) indexed.push_back("TW_" + name);
  // The count is taken on the plain list and then on the set made from it. Only if both are 225 is
  // every listed name different from the others.
  EXPECT_EQ(listed.size(), 225u);
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), 225u) << "a name listed twice";
  // Comparing sets leaves the order free: the three sources may each sort the names in their own
  // way.
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), std::set<std::string>(declared.begin(), declared.end()));
  EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), std::set<std::string>(indexed.begin(), indexed.end()));
  // Seven names share the bodies of others: 218 functions.
  std::set<std::string> shared;
// Only the name that borrows a body is kept; the body it borrows is not needed for the count.
#define TW_SHARED(name, body) shared.insert("TW_" #name);
  TW_HOST_API_SHARED_NAMES(TW_SHARED)
#undef TW_SHARED
  EXPECT_EQ(listed.size() - shared.size(), 218u);
  // The subtraction above means something only if each shared name is itself in the list.
  for (const std::string& name : shared) EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
}

TEST(HostApiNames, TheProgramExportsExactlyTheDefinedNamesOfTheList) {
  const std::set<std::string> exported = DynamicSymbols(SelfPath(), "--defined-only");
  // Without this check, a run in which nm printed nothing would be reported as a long difference
  // between names instead of its real cause.
  ASSERT_FALSE(exported.empty()) << "nm gave nothing";
  const std::vector<std::string> listed = ListedNames();
  std::set<std::string> ours;
  // Exports without the prefix, such as those of the language runtime, are left out of this
  // comparison and looked at in the loop further down.
  for (const std::string& name : exported)
    if (name.rfind("TW_", 0) == 0) ours.insert(name);
  EXPECT_EQ(ours, std::set<std::string>(listed.begin(), listed.end()));
  EXPECT_EQ(ours.size(), 225u);
  // Nothing else of this program's own code: no C++ symbol of ours.
  for (const std::string& name : exported) {
    // Mangled C++ names contain the identifiers as plain text: a function HostHandleCount appears
    // as "15HostHandleCount" inside its symbol. Searching for parts of names therefore finds them
    // without demangling.
    for (const char* part : {"HostHandle", "HostApi", "TW_Modal", "TW_GLView", "PlugIn", "FWView", "Atlas"})
      EXPECT_EQ(name.find(part), std::string::npos) << name;
  }
}

TEST(HostApiNames, TheProbeDefinesOnlyItsEntryAndImportsNoHostApiName) {
  const std::string probe = (host_api_test::ModuleDir() / "probe.plm").string();
  const std::set<std::string> defined = DynamicSymbols(probe, "--defined-only");
  // An empty result stops the test here, before the loop over undefined names could pass simply by
  // having nothing to visit.
  ASSERT_FALSE(defined.empty()) << "nm gave nothing for " << probe;
  // Comparing the whole set catches a second exported symbol as well as a missing entry point.
  EXPECT_EQ(defined, std::set<std::string>{"Main"});
  // Undefined symbols are those the loader would have to find elsewhere. None of them may be a
  // host API name, so the module can be loaded without the linker resolving any TW_ function for
  // it. rfind with position 0 returns 0 only when the name begins with the prefix.
  for (const std::string& name : DynamicSymbols(probe, "--undefined-only"))
    EXPECT_NE(name.rfind("TW_", 0), 0u) << name;
}

// A null control: the gradient request answers -1, the graph request -4,
// before any argument is looked at.
TEST(HostApiNames, TheControlRequestsRefuseANullControl) {
  std::int32_t value = 0;
  EXPECT_EQ(TW_GradientControlRequest(nullptr, 100, 0, &value), -1);
  EXPECT_EQ(TW_GradientControlRequest(nullptr, 100, 0, nullptr), -1);
  EXPECT_EQ(TW_GraphControlRequest(nullptr, 100, 0, &value), -4);
  EXPECT_EQ(TW_GraphControlRequest(nullptr, 100, 1, nullptr), -4);
}

}  // namespace
