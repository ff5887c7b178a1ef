#pragma once
// The material dialog on the headless window system over a scene of real
// groups and materials with their surface channels: the undo store and its
// ring, the program's resources, the plain texture lists, a user who counts
// the alerts, and a temporary folder for the named folders.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "animator/materials/tests/answering_user_double.h"
#include "animator/materials/surfaces/material_dialog/material_dialog.h"
#include "base/fw_string.h"
#include "framework/headless/headless_window_system.h"

class FWApp;
struct MapRecord;
struct MaterialRecord;
struct Element;

// Every field of the surface table agrees between the records.
void ExpectSameSurfaceFields(MaterialRecord& a, MaterialRecord& b);
// The elements hold maps of the same roles, types and images, in order.
void ExpectSameMaps(Element* a, Element* b);

class CountingUser : public Answering {
 public:
  std::int16_t ShowAlert(std::int16_t, const FWString& text) override;
  std::vector<std::string> alerts;
};

struct PostedChange {
  std::int32_t code;
  const void* object;
  std::uint32_t mask;
  bool operator==(const PostedChange&) const = default;
};

class MaterialDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  Element* Add(std::int32_t kind, const char* name = nullptr);
  MapRecord* AddMap(Element* owner, std::int16_t role, std::int16_t type, std::int16_t projection = 1);
  // Opens the dialog on the element and lets the change it posts go.
  void Open(Element* e);
  std::vector<PostedChange> Drain();
  DFWDialogMaterial* D() const { return MaterialDialog(); }

  // Keys for the next modal dialog, pressed and released.
  void Keys(std::initializer_list<std::uint16_t> keys);
  void Type(std::int32_t id, const char* text);
  void Check(std::int32_t id, bool on);
  void Slide(std::int32_t id, double value);
  void Use(std::int32_t id);
  std::string Text(std::int32_t id);
  double Number(std::int32_t id);
  double Scalar(Element* e, std::int32_t channel);

  FWHeadlessWindowSystem* ws = nullptr;
  std::string temp;
  int resources = 0;
  CountingUser user;
  FWApp* app = nullptr;
  std::vector<Element*> made;
};

// The dialog remade over the program's texture lists and the clipboard's
// material paste, as the program runs it: its slot lists take drops and
// pastes through the lists' own code.
class MaterialDialogOverTextureLists : public MaterialDialogTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};
