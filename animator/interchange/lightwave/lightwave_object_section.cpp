// The object section: objects loaded from files, null objects and bones.
#include <cmath>

#include "animator/channels/channel.h"
#include "animator/channels/channel_edit.h"
#include "animator/channels/element_channels.h"
#include "animator/interchange/lightwave/lightwave_envelopes.h"
#include "animator/interchange/lightwave/lightwave_import_exception.h"
#include "animator/interchange/lightwave/lightwave_lights.h"
#include "animator/interchange/lightwave/lightwave_scene_reader.h"
#include "animator/scene/element.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_display.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/hierarchy_link.h"
#include "base/fw_exception.h"
#include "base/math/rotation_order.h"

namespace {

constexpr std::int16_t kSubtypeNull = 2;
constexpr std::int16_t kSubtypeBone = 4;
// Cut to eight digits, so 180 degrees becomes 3.14159256 rather than 3.14159265. The bone rest
// matrix carries that small difference.
constexpr double kRadiansPerDegree = 0.017453292;

// An item's node: an effector, or where the program makes none yet, an
// empty group that carries the same transform and children.
// Made with its name: a numbered default name counts the scene's effectors
// each time, which a scene of many thousands of objects cannot afford.
Element* NewEffector(const std::string& name) {
  // The effector kind is tried first and the group kind second. When neither can be made this
  // throws, so callers use the result without a null check.
  const FWDynamicString text(name.c_str());
  Element* e = Element_CreateNamed(kKindEffector, text);
  if (!e) e = Element_CreateNamed(kKindGroup, text);
  if (!e) throw FWException("the program makes no effectors");
  Element_SetName(e, text);
  return e;
}

// An envelope's channel until the model's own takes its curve.
Channel* NewScalarChannel(std::int32_t id) {
  ChannelDeclaration d;
  d.valueKind = ChannelScalar;
  d.id = id;
  d.valueType = ValueTypeDouble;
  return Channel_Create(d);
}

// Does nothing when the element has no channel with this id. The callers have already read the
// number by then, so the reader's place in the file does not depend on it.
void SetKeyNow(Element* element, std::int32_t id, double value) {
  if (Channel* c = Channel_FindById(Element_GetChannels(element), id)) Channel_SetValue(c, ValueTypeDouble, &value, 1);
}

// The bit is an index, not a mask: 2 changes the value 4 in the word and leaves the other bits as
// they were.
void SetOptionBit(Element* element, int bit, bool on) {
  std::uint32_t& word = element->kindData.optionWord;
  word = on ? word | 1u << bit : word & ~(1u << bit);
}

// Both numbers are read before the null check, so the line is used up even when there is no
// element. An import exception passes through unchanged; any other failure becomes a joint limits
// error carrying the line.
void ReadLimits(LightWaveSceneReader& r, Element* element, const std::string& keyword) {
  try {
    const double low = r.Number(), high = r.Number();
    if (!element) return;
    JointConstraint joint;
    Element_GetPivotRecord(element, &joint);
    double minimum[3], maximum[3];
    LinkGetRotationLimits(&joint, minimum, maximum);
    // Heading turns about axis 1, pitch about 0 and bank about 2. "HLimits -30 45" sets minimum[1]
    // to -30 and maximum[1] to 45, while the other two axes keep the limits just fetched from the
    // record.
    const int axis = keyword == "HLimits" ? 1 : keyword == "PLimits" ? 0 : 2;
    minimum[axis] = low;
    maximum[axis] = high;
    JointSetRotationLimits(&joint, minimum, maximum);
    Element_SetPivotRecord(element, joint);
  } catch (const LightWaveImportException&) {
    throw;
  } catch (...) {
    throw LightWaveImportException(kLWJointLimits, r.ErrorLine());
  }
}

bool IsLimits(const std::string& k) { return k == "HLimits" || k == "PLimits" || k == "BLimits"; }

// What a bone's rest gives its motion: keys are made relative to it.
struct BoneRest {
  // The zeros matter: a bone whose file gives no rest position or direction has nothing taken off
  // its motion.
  Element* bone = nullptr;
  double position[3] = {0, 0, 0};
  double direction[3] = {0, 0, 0};  // heading, pitch, bank
};

// One bone's keywords; true when the bone's loop ended at "AddBone" (the
// next bone follows).
bool ReadBoneKeywords(LightWaveSceneReader& r, Element* object, BoneRest& rest) {
  // Each branch must read exactly the values its keyword carries, also when they are dropped, or
  // the next read would start in the wrong place. Returning true marks the keyword as handled. The
  // rest values are stored twice, in the bone's base frame and in the BoneRest that ReadBones uses
  // afterwards.
  LightWaveImportState& s = r.State();
  Element* bone = rest.bone;
  std::vector<Element*>& objectBones = s.BonesOf(object);
  bool next = false;
  r.RunSection(
      kLWBone,
      [&](const std::string& k) {
        if (k == "AddBone") {
          // This loop has already taken the "AddBone" keyword, so the id behind it must be read
          // here. NewBone picks it up from currentItemId for the next bone.
          if (r.Version() >= 4) s.currentItemId = r.Word();
          next = true;
          r.EndSection();
          return true;
        }
        if (k == "BoneName") return Element_SetName(bone, FWDynamicString(r.Line().c_str())), true;
        if (k == "ShowBone") return r.Integer(), LightWaveSetLabel(bone, r.Integer()), true;
        // Bit 0 is active, bit 1 limited range and bit 2 scaled strength, the same three bits that
        // NewBone clears.
        if (k == "BoneActive") return SetOptionBit(bone, 0, r.Integer() != 0), true;
        if (k == "ScaleBoneStrength") return SetOptionBit(bone, 2, r.Integer() != 0), true;
        if (k == "BoneLimitedRange") return SetOptionBit(bone, 1, r.Integer() != 0), true;
        if (k == "BoneRestPosition") {
          r.Vector(rest.position);
          // The frame is fetched, changed and set again so that position and direction can come in
          // either order without undoing each other.
          HierarchyLink link;
          Element_GetBaseFrame(bone, &link);
          for (int a = 0; a < 3; ++a) link.poff[a] = rest.position[a];
          Element_SetBaseFrame(bone, link);
          return true;
        }
        if (k == "BoneRestDirection") {
          r.Vector(rest.direction);
          HierarchyLink link;
          Element_GetBaseFrame(bone, &link);
          // Starting from a fresh matrix makes a repeated direction replace the earlier one
          // instead of turning it further.
          link.restMatrix = Atlas::Matrix4{};
          // The file gives heading, pitch, bank, while the call takes pitch first. A direction of
          // "90 0 0" therefore passes 0, 1.5707963, 0.
          Atlas::MatrixRotateEuler(link.restMatrix, 6, rest.direction[1] * kRadiansPerDegree,
                                   rest.direction[0] * kRadiansPerDegree, rest.direction[2] * kRadiansPerDegree);
          Element_SetBaseFrame(bone, link);
          return true;
        }
        if (k == "BoneRestLength") {
          const double length = r.Number();
          bone->kindData.storedLength = length;
          SetKeyNow(bone, 2010, length);
          return true;
        }
        if (k == "BoneStrength") return SetKeyNow(bone, 2020, r.Number()), true;
        if (k == "BoneMinRange") return SetKeyNow(bone, 2040, r.Number()), true;
        if (k == "BoneMaxRange") return SetKeyNow(bone, 2050, r.Number()), true;
        for (const char* number : {"BoneJointComp", "BoneJointCompParent", "BoneMuscleFlex", "BoneMuscleFlexParent",
                                   "GoalStrength"})
          if (k == number) return r.Number(), true;
        for (const char* integer : {"LockedChannels", "IKAnchor", "FullTimeIK", "GoalObject"})
          if (k == integer) return r.Integer(), true;
        if (k == "BoneMotion") return LightWaveReadItemMotion(r, bone), true;
        if (k == "ParentObject") {
          const std::int32_t n = r.Integer();
          // The number counts this object's bones from 1, so 1 means index 0. Testing n >= 1 first
          // keeps a negative number from turning into a huge index. The list holds just the bones
          // made so far, this one included: "ParentObject 1" on the first bone names itself and is
          // noted instead of linked.
          if (n >= 1 && std::size_t(n) <= objectBones.size()) {
            Element* parent = objectBones[std::size_t(n - 1)];
            if (parent == bone)
              s.hierarchyNotes.push_back(Element_NameString(bone).CString());
            else
              Atlas::ObjectNodeSetParent(bone, parent);
          }
          return true;
        }
        if (k == "ParentItem") {
          const std::string id = r.Word();
          Element* parent = nullptr;
          // Up to version 3 the word is read but not used: the parent is the bone made just before
          // this one, second from the end because NewBone has already added this one. Later
          // versions look the id up and accept nothing but a bone, so an id that names an object
          // gives no parent here.
          if (r.Version() <= 3) {
            if (s.boneList.size() >= 2) parent = s.boneList[s.boneList.size() - 2];
          } else if (auto found = s.itemMap.find(id); found != s.itemMap.end()) {
            Element* e = found->second;
            if (Atlas::ObjectNodeKind(e) == kKindEffector && Element_GetSubtype(e) == kSubtypeBone) parent = e;
          }
          if (parent == bone)
            s.hierarchyNotes.push_back(Element_NameString(bone).CString());
          else if (parent)
            Atlas::ObjectNodeSetParent(bone, parent);
          return true;
        }
        if (IsLimits(k)) return ReadLimits(r, bone, k), true;
        return false;
      },
      false);
  return next;
}

Element* NewBone(LightWaveSceneReader& r, Element* object) {
  LightWaveImportState& s = r.State();
  Element* bone = NewEffector("Bone");
  // Owned by the object's list from here on: freed with the import state
  // unless it is built.
  s.BonesOf(object).push_back(bone);
  // Old files find a parent bone by order and newer ones by id, so the bone is recorded in the
  // form that "ParentItem" will look for.
  if (r.Version() <= 3) {
    s.boneList.push_back(bone);
  } else if (!s.currentItemId.empty()) {
    s.itemMap[s.currentItemId] = bone;
  }
  Element_ConvertSubtype(bone, kSubtypeBone);
  // The three switches start off and come on only through the bone's own keywords.
  bone->kindData.optionWord &= ~7u;
  JointConstraint joint;
  Element_GetPivotRecord(bone, &joint);
  joint.jointType = 4;
  Element_SetPivotRecord(bone, joint);
  return bone;
}

// The bones of one "AddBone" run: one after another (a file may hold any
// number), then each bone's motion made relative to its rest, last first.
void ReadBones(LightWaveSceneReader& r, Element* object) {
  std::vector<BoneRest> rests;
  bool more = true;
  while (more) {
    // ReadBoneKeywords uses the reference to the last entry only during its call, so the vector
    // may move its entries on the next round.
    rests.push_back(BoneRest{NewBone(r, object)});
    more = ReadBoneKeywords(r, object, rests.back());
  }
  for (auto it = rests.rbegin(); it != rests.rend(); ++it) {
    // The rest is negated and its angles reordered to pitch, heading, bank, still in degrees. A
    // position of 0 1 0 with direction 90 10 0 passes 0 -1 0 and -10 -90 0.
    const double position[3] = {-it->position[0], -it->position[1], -it->position[2]};
    const double rotation[3] = {-it->direction[1], -it->direction[0], -it->direction[2]};
    Element_ApplyScaleFactors(it->bone, position, nullptr, rotation, nullptr, nullptr, true);
  }
}

// The element is named after the last part of the path, while the file list gets the whole path.
// The item is pushed before returning because the caller takes its element from TopItem. The
// effectorAux entry made here is what lets later keywords store their settings.
void NewFileObject(LightWaveSceneReader& r, const std::string& path, bool layer) {
  LightWaveImportState& s = r.State();
  Element* e = NewEffector(SceneFile_LeafName(path));
  if (layer && r.Version() >= 4 && !s.currentItemId.empty()) {
    s.itemMap[s.currentItemId] = e;
    // Cleared once used, so that a later item cannot be entered under the same id.
    s.currentItemId.clear();
  }
  Element_AddToScene(e);
  r.PushItem(e, s.objectFiles.FindOrAdd(path));
  s.effectorAux[e] = LW_EffectorImportAux{};
}

}  // namespace

// Keywords apply to the object added last, held in "object"; before the first one it is null.
// Parent and target numbers go to the reader's top item instead.
void LightWaveReadObjectSection(LightWaveSceneReader& r) {
  LightWaveImportState& s = r.State();
  Element* object = nullptr;
  // Null before the first object and for null objects, which get no entry. The branches below
  // therefore read their values first and store them only if there is a record.
  auto aux = [&]() -> LW_EffectorImportAux* {
    auto found = object ? s.effectorAux.find(object) : s.effectorAux.end();
    return found == s.effectorAux.end() ? nullptr : &found->second;
  };
  r.RunSection(kLWObjectSection, [&](const std::string& k) {
    if (k == "LoadObject") {
      NewFileObject(r, r.Line(), false);
      object = r.TopItem()->element;
      return true;
    }
    if (k == "LoadObjectLayer") {
      r.Word();
      if (r.Version() >= 4) s.currentItemId = r.Word();
      // The path is the rest of the line: folders and files may hold spaces.
      NewFileObject(r, r.Line(), true);
      object = r.TopItem()->element;
      // A bone's parent in old files is the previous one in this list, so it starts empty for the
      // new layer.
      s.boneList.clear();
      return true;
    }
    if (k == "AddNullObject") {
      Element* e = NewEffector(r.Line());
      Element_ConvertSubtype(e, kSubtypeNull);
      Element_AddToScene(e);
      // Pushed with 0 in place of a file index, as there is no model to load.
      r.PushItem(e, 0);
      object = e;
      return true;
    }
    if (k == "ShowObject") return r.Integer(), LightWaveSetLabel(object, r.Integer()), true;
    if (k == "ObjectMotion") return LightWaveReadItemMotion(r, object), true;
    for (const char* integer : {"LockedChannels", "GoalStrength", "IKAnchor", "FullTimeIK", "MTSEMorphing",
                                "MorphSurfaces", "DistanceDissolve", "UnseenByRays", "BoneFalloffType"})
      if (k == integer) return r.Integer(), true;
    if (k == "ParentObject") {
      // Kept as a number because the parent may come later in the file; LightWaveLinkItems
      // resolves it once the items are read.
      const std::int32_t n = r.Integer();
      if (LightWaveItem* top = r.TopItem()) top->parent = n;
      return true;
    }
    if (k == "GoalObject" || k == "TargetObject") {
      const std::int32_t n = r.Integer();
      if (LightWaveItem* top = r.TopItem()) top->target = n;
      return true;
    }
    if (IsLimits(k)) return ReadLimits(r, object, k), true;
    if (k == "PivotPoint") {
      double p[3];
      r.Vector(p);
      if (object) {
        // Only loff changes here. The matching move of the effector waits for
        // LightWaveFinishElements.
        HierarchyLink link;
        Element_GetBaseFrame(object, &link);
        for (int a = 0; a < 3; ++a) link.loff[a] = p[a];
        Element_SetBaseFrame(object, link);
      }
      return true;
    }
    if (k == "ObjDissolve") {
      LW_EffectorImportAux* a = aux();
      // Made once for each object, so a repeated keyword fills the same channel.
      if (a && !a->dissolve) a->dissolve = NewScalarChannel(2180);
      return LightWaveReadChannelValue(r, a ? a->dissolve : nullptr), true;
    }
    if (k == "Metamorph") {
      // With morph import off the record counts as absent, so no channel is made and the reader is
      // handed null.
      LW_EffectorImportAux* a = s.importMorphs ? aux() : nullptr;
      if (a && !a->morphAmount) a->morphAmount = NewScalarChannel(kLWMorphAmountChannel);
      return LightWaveReadChannelValue(r, a ? a->morphAmount : nullptr), true;
    }
    for (const char* value : {"MaxDissolveDistance", "PolygonSize"})
      if (k == value) return LightWaveSkipValue(r), true;
    if (k == "MorphTarget") {
      const std::int32_t n = r.Integer();
      if (LW_EffectorImportAux* a = s.importMorphs ? aux() : nullptr) a->morphTarget = n;
      return true;
    }
    if (k == "Particle/LineSize") {
      const std::int32_t v = r.Integer();
      if (LW_EffectorImportAux* a = aux()) a->lineSize = v;
      return true;
    }
    if (k == "ObjPolygonEdges") {
      const std::int32_t v = r.Integer();
      if (LW_EffectorImportAux* a = aux()) a->polygonEdges = v;
      return true;
    }
    if (k == "ObjEdgeColor") {
      // The braces guarantee that the three reads run left to right, which the arguments of a
      // function call would not.
      std::int32_t c[3] = {r.Integer(), r.Integer(), r.Integer()};
      if (LW_EffectorImportAux* a = aux())
        for (int i = 0; i < 3; ++i) a->edgeColor[i + 1] = std::uint8_t(c[i] & 0xff);
      return true;
    }
    if (k == "UnaffectedByFog" || k == "UnseenByCamera" || k == "ShadowOptions") {
      const std::int32_t v = r.Integer();
      if (LW_EffectorImportAux* a = aux()) {
        // The file states the exception and the record the normal case, so the value is inverted:
        // 1 gives false.
        if (k == "UnaffectedByFog") a->affectedByFog = v == 0;
        if (k == "UnseenByCamera") a->seenByCamera = v == 0;
        if (k == "ShadowOptions") a->shadowOptions = v;
      }
      return true;
    }
    if (k == "AddBone") {
      // The first bone's id is read here; those of the following bones are read in
      // ReadBoneKeywords.
      if (r.Version() >= 4) s.currentItemId = r.Word();
      if (!object) throw LightWaveImportException(kLWBone, r.ErrorLine());
      ReadBones(r, object);
      // The last bone's loop ends on a keyword that is not a bone's. It is handed back so that
      // this section can treat it as the object's own.
      r.TakeKeywordAgain();
      return true;
    }
    if (k == "DisplacementMap" || k == "ClipMap") return true;
    return LightWaveReadAmbient(r, k);
  });
}
