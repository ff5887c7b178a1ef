// The control, dialog and resource-file routines over a host API of doubles:
// this program defines the host functions the routines call, so they bind
// to these instead of the forwarders.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "plugins/kit/api/plugin_controls.h"
#include "plugins/kit/api/plugin_text.h"

namespace {

struct Control {
  int32_t type = 0, value = 0;
  std::string title, edit;
  int32_t rgba[4] = {};
  TW_ControlHitProc hit = nullptr;
  int titleSets = 0;
};
struct Host {
  std::map<int32_t, Control> controls;  // by item number; handle = item number
  std::vector<std::string> log;
  bool dialogMade = true;
} gHost;

TW_Control Handle(int32_t item) { return reinterpret_cast<TW_Control>(intptr_t(item)); }
Control& Of(TW_Control c) { return gHost.controls[int32_t(reinterpret_cast<intptr_t>(c))]; }
void CopyOut(const std::string& text, char* buffer, int32_t* length) {
  const int32_t n = std::min<int32_t>(int32_t(text.size()), *length - 1);
  std::memcpy(buffer, text.data(), std::size_t(n));
  buffer[n] = 0;
  *length = n + 1;
}
TW_Dialog kDialog = reinterpret_cast<TW_Dialog>(intptr_t(77));

}  // namespace

extern "C" {
TW_Control TW_FindControlByID(TW_Dialog, int32_t id) { return gHost.controls.count(id) ? Handle(id) : nullptr; }
int32_t TW_CountControls(TW_Dialog) { return int32_t(gHost.controls.size()); }
TW_Control TW_FindControlByIndex(TW_Dialog, int32_t index) {
  auto it = gHost.controls.begin();
  std::advance(it, index);
  return Handle(it->first);
}
int32_t TW_GetControlType(TW_Control c) { return Of(c).type; }
int32_t TW_GetControlValue(TW_Control c) { return Of(c).value; }
void TW_SetControlValue(TW_Control c, int32_t value) { Of(c).value = value; }
void TW_GetControlTitle(TW_Control c, char* buffer, int32_t* length) { CopyOut(Of(c).title, buffer, length); }
void TW_SetControlTitle(TW_Control c, const char* title) {
  Of(c).title = title;
  ++Of(c).titleSets;
}
void TW_GetEditTextString(TW_Control c, char* buffer, int32_t* length) { CopyOut(Of(c).edit, buffer, length); }
void TW_SetEditTextString(TW_Control c, const char* text) { Of(c).edit = text; }
void TW_GetColorButtonColor(TW_Control c, int32_t* r, int32_t* g, int32_t* b, int32_t* a) {
  *r = Of(c).rgba[0], *g = Of(c).rgba[1], *b = Of(c).rgba[2], *a = Of(c).rgba[3];
}
void TW_SetColorButtonColor(TW_Control c, int32_t r, int32_t g, int32_t b, int32_t a) {
  Of(c).rgba[0] = r, Of(c).rgba[1] = g, Of(c).rgba[2] = b, Of(c).rgba[3] = a;
}
void TW_SetControlHitFunction(TW_Control c, TW_ControlHitProc f) { Of(c).hit = f; }
TW_Dialog TW_MakeDialog(TW_ResourceFileRef, int32_t id) {
  gHost.log.push_back("make " + std::to_string(id));
  return gHost.dialogMade ? kDialog : nullptr;
}
int32_t TW_ExecuteDialog(TW_Dialog) {
  gHost.log.push_back("run " + gHost.controls[1].title + "|" + gHost.controls[2].title);
  return 1;
}
void TW_DestroyDialog(TW_Dialog) { gHost.log.push_back("destroy"); }
TW_DirectoryRef TW_GetHomeDirectory(void) {
  gHost.log.push_back("home");
  return reinterpret_cast<TW_DirectoryRef>(intptr_t(5));
}
TW_FileRef TW_MakeFileRef(TW_DirectoryRef, const char* name, uint32_t type, const char* extension) {
  gHost.log.push_back(std::string("file ") + name + " " + extension + (type == 0x72737263u ? " rsrc" : " ?"));
  return reinterpret_cast<TW_FileRef>(intptr_t(6));
}
TW_ResourceFileRef TW_OpenResourceFile(TW_FileRef) {
  gHost.log.push_back("open");
  return reinterpret_cast<TW_ResourceFileRef>(intptr_t(8));
}
void TW_DestroyFileRef(TW_FileRef) { gHost.log.push_back("destroy file"); }
void TW_DestroyDirectoryRef(TW_DirectoryRef) { gHost.log.push_back("destroy folder"); }
}

namespace {

class PlugInControls : public ::testing::Test {
 protected:
  void SetUp() override { gHost = Host{}; }
};

TEST_F(PlugInControls, ValuesNumbersAndColoursByItem) {
  gHost.controls[3] = {};
  SetItemValue(kDialog, 3, 70000);
  EXPECT_EQ(GetItemValue(kDialog, 3), 70000);
  SetPopupValue(kDialog, 3, 70000);
  EXPECT_EQ(GetItemValue(kDialog, 3), 70000 - 65536) << "popups take 16 bits";
  SetItemInteger(kDialog, 3, -42);
  EXPECT_EQ(gHost.controls[3].edit, "-42");
  gHost.controls[3].edit = "17 apples";
  EXPECT_EQ(GetItemInteger(kDialog, 3), 17);
  // Past 32 bits the nearest end, never the low bits; the 51st character
  // is not read.
  const std::pair<std::string, int32_t> beyond[] = {
      {"4294967306", INT32_MAX}, {"-4294967306", INT32_MIN}, {"2147483648", INT32_MAX}, {"-2147483649", INT32_MIN},
      {std::string(50, '1') + "9", INT32_MAX}, {"-" + std::string(49, '0') + "7", 0}, {"-" + std::string(48, '0') + "7", -7}};
  for (const auto& [text, value] : beyond) {
    gHost.controls[3].edit = text;
    EXPECT_EQ(GetItemInteger(kDialog, 3), value) << text;
  }
  SetItemReal(kDialog, 3, 200.0, 8);
  EXPECT_EQ(gHost.controls[3].edit, "200");
  gHost.controls[3].edit = "nan";
  EXPECT_EQ(GetItemReal(kDialog, 3), 0.0);
  gHost.controls[3].edit = "2.5";
  EXPECT_EQ(GetItemReal(kDialog, 3), 2.5);

  const uint8_t argb[4] = {10, 20, 30, 40};
  SetItemColour(kDialog, 3, argb);
  EXPECT_EQ(std::vector<int32_t>(gHost.controls[3].rgba, gHost.controls[3].rgba + 4), (std::vector<int32_t>{20, 30, 40, 10}));
  uint8_t back[4] = {};
  GetItemColour(kDialog, 3, back);
  EXPECT_EQ(std::memcmp(back, argb, 4), 0);
  // A missing item: nothing, or 0.
  SetItemValue(kDialog, 99, 1);
  EXPECT_EQ(GetItemValue(kDialog, 99), 0);
  EXPECT_EQ(GetItemReal(kDialog, 99), 0.0);
  EXPECT_EQ(gHost.controls.count(99), 0u);
}

TEST_F(PlugInControls, TitlesAreSetOnlyWhenTheyDiffer) {
  gHost.controls[4].title = "12";
  SetItemTitleNumber(kDialog, 4, 12);
  EXPECT_EQ(gHost.controls[4].titleSets, 0);
  SetItemTitle(kDialog, 4, CToPStringTemp("13"));
  EXPECT_EQ(gHost.controls[4].title, "13");
  EXPECT_EQ(gHost.controls[4].titleSets, 1);
}

TEST_F(PlugInControls, AlertsSubstituteTheirMessage) {
  gHost.controls[1] = {9, 0, "Warning: ^0^1", "", {}, nullptr, 0};
  gHost.controls[2] = {9, 0, "^2^3 end", "", {}, nullptr, 0};
  gHost.controls[5] = {4, 0, "^0 in a button", "", {}, nullptr, 0};
  ShowAlert(nullptr, CToPStringTemp("disk full"));
  EXPECT_EQ(gHost.log, (std::vector<std::string>{"make 9000", "run Warning: disk full| end", "destroy"}));
  EXPECT_EQ(gHost.controls[5].title, "^0 in a button") << "only static texts";
  gHost.log.clear();
  gHost.dialogMade = false;
  ShowNotice(nullptr, CToPStringTemp("x"));
  EXPECT_EQ(gHost.log, (std::vector<std::string>{"make 9004"}));
}

TEST_F(PlugInControls, TheResourceFileIsOpenedFromTheHomeFolder) {
  EXPECT_NE(OpenPluginResourceFile("Gandry"), nullptr);
  EXPECT_EQ(gHost.log,
            (std::vector<std::string>{"home", "file Gandry rsc rsrc", "open", "destroy file", "destroy folder"}));
}

}  // namespace
