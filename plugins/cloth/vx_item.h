#pragma once
// The cloth settings of one child object: its role, the dialog's material
// values and its links to the scene tree (not stored).
//
// As the engine reads it (its object information record): Param1 is the
// mass (dialog item 18, cloth and rigid), Param2 the friction (item 22, the
// only material value a deflector has: contacts average both sides'
// friction), Param3 the drag (item 35); Model the stretch choice with the
// Model1*, Model2*, Model3* settings; SecondModel the bend choice, pair m - 2
// of SecondModelValues its (stiffness, damping); OptionFlag the
// self-collision switch; UseWeightMap1/2 the two weight maps; InheritedFlag
// "read live from the host".
#include <cstdint>

#include "plugins/abi/plugin_records.h"
#include "plugins/cloth/list_data.h"
#include "plugins/kit/pstr255.h"
#include "plugins/kit/tvector.h"

struct ProjectObjectRecord;

enum ObjectRole : std::int32_t { kRoleNone = 1, kRoleDeflector = 2, kRoleCloth = 3, kRoleRigid = 4 };
inline constexpr std::uint32_t kItemSelected = 0x1, kOptionFlag = 0x2, kUseWeightMap1 = 0x4,
                               kUseWeightMap2 = 0x8, kInheritedFlag = 0x8000;
inline constexpr std::int32_t kStoredItemWords = 23;

class CVXItem : public CCustomListItem {
 public:
  // The stored part, in stored order.
  std::uint32_t Flags = 0;
  std::int32_t Role = kRoleNone;
  std::int32_t FileNumber = -1;
  float Param1 = 1.0f, Param2 = 250.0f, Param3 = 1.0f;
  std::int32_t ViewSubdivision = 1, RenderSubdivision = 1;
  std::int32_t Model = 3;
  float Model1Stiffness = 200.0f, Model1Damping = 1.0f;
  float Model2Stretch = 100.0f, Model2Shear = 50.0f, Model2Damping = 1.0f;
  float Model3Stiffness = 200.0f, Model3Damping = 1.0f;
  std::int32_t SecondModel = 4;
  float SecondModelValues[3][2] = {{10.0f, 0.1f}, {1.0f, 0.1f}, {0.1f, 0.1f}};
  // Links.
  PlugInObjectId ObjectId = 0;
  const ProjectObjectRecord* SceneObject = nullptr;

  void CopySettings(const CVXItem& other);
  PStr255 GetName() const;
  // Steps 0 to 5: the renderer's value inside the renderer, else the view's.
  std::int32_t SubdivisionSteps() const;
  bool IsDynamic() const { return Role == kRoleCloth || Role == kRoleRigid; }
  bool IsSelected() const override { return (Flags & kItemSelected) != 0; }
  void SetSelected(bool selected) override {
    Flags = selected ? Flags | kItemSelected : Flags & ~kItemSelected;
  }
  // As a row of the object list: the role icon, then the name.  The hit
  // test answers 1 on the icon, 2 on the name area, else 0.
  void Draw(CInterfaceServer* server, const ListRect& row) override;
  std::int32_t HitTest(CInterfaceServer* server, CustomListHit& hit) override;

  // The 23 stored words, each as its 32-bit pattern.
  void StoredWords(std::uint32_t (&words)[kStoredItemWords]) const;
  void SetStoredWords(const std::uint32_t (&words)[kStoredItemWords]);
};

std::int32_t FindByObjectId(const TVector<CVXItem>& items, PlugInObjectId id);
std::int32_t FindByFileNumber(const TVector<CVXItem>& items, std::int32_t number);
