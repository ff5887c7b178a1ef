#pragma once
// The FBX kit the scene import calls: a manager that makes scenes and
// importers, an importer that reads a file into a scene, and the scene's
// nodes with their attributes, pivots, curves, meshes, links and materials.
// It wraps the base library's reader (base/fbx); times and matrices are the
// reader's.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "base/fbx/fbx_matrix.h"
#include "base/fbx/fbx_scene.h"
#include "base/fbx/fbx_time.h"

namespace Atlas {

using KTime = FbxTime;
using KFbxVector4 = std::array<double, 4>;

class KFbxMesh;
class KFbxGeometryConverter;

// A transform matrix whose translation, rotation (Euler XYZ, degrees) and
// scaling are set apart: T * R * S.
class KFbxXMatrix {
 public:
  KFbxXMatrix() = default;
  explicit KFbxXMatrix(const FbxMatrix& m) : m_(m) {}
  void SetT(const KFbxVector4& t);
  void SetR(const KFbxVector4& degrees);
  void SetS(const KFbxVector4& s);
  KFbxVector4 GetT() const;
  KFbxVector4 GetR() const;
  KFbxVector4 GetS() const;
  KFbxXMatrix operator*(const KFbxXMatrix& b) const { return KFbxXMatrix(m_ * b.m_); }
  KFbxXMatrix Inverse() const { return KFbxXMatrix(m_.Inverse()); }
  KFbxVector4 MultT(const KFbxVector4& p) const;
  const FbxMatrix& Matrix() const { return m_; }

 private:
  FbxMatrix m_;
};

// A curve that always exists: the take's keys, or the node's own value.
class KFCurve {
 public:
  KFCurve(const FbxModel& model, std::string path) : model_(model), path_(std::move(path)) {}
  double Evaluate(KTime t) const { return model_.scene->Evaluate(model_, path_, t); }

 private:
  const FbxModel& model_;
  std::string path_;
};

class KFbxNode {
 public:
  explicit KFbxNode(const FbxModel& model);
  ~KFbxNode();
  KFbxNode(const KFbxNode&) = delete;
  KFbxNode& operator=(const KFbxNode&) = delete;
  const char* GetName() const { return model_.name.c_str(); }
  KFbxNode* GetParent() const { return parent_; }
  int GetChildCount() const { return static_cast<int>(children_.size()); }
  KFbxNode* GetChild(int i) const { return i >= 0 && i < GetChildCount() ? children_[i] : nullptr; }
  KFbxNode* GetTarget() const { return target_; }
  // The attribute type (0-11), or -1 for a node without attribute; a NURBS
  // or patch node the geometry converter tessellated is a mesh (4).
  int GetAttributeType() const { return attributeType_; }
  int GetTransformInheritType() const { return model_.InheritType(); }
  // Pivot set 0 only, the one files carry.
  int GetPivotState() const { return 0; }
  int GetRotationOrder() const { return model_.RotationOrder(); }
  bool GetRotationSpaceForLimitOnly() const;
  KFbxVector4 GetRotationPivot() const { return Vector("RotationPivot", {0, 0, 0}); }
  KFbxVector4 GetPreRotation() const { return Vector("PreRotation", {0, 0, 0}); }
  KFbxVector4 GetPostRotation() const { return Vector("PostRotation", {0, 0, 0}); }
  KFbxVector4 GetGeometricTranslation() const { return Vector("GeometricTranslation", {0, 0, 0}); }
  KFbxVector4 GetGeometricRotation() const { return Vector("GeometricRotation", {0, 0, 0}); }
  KFbxVector4 GetGeometricScaling() const { return Vector("GeometricScaling", {1, 1, 1}); }
  // "Transform" with "T", "R", "S" and "X", "Y", "Z"; "Color" with "X",
  // "Y", "Z"; "Intensity", "Cone angle", "Fog", "Roll" alone.
  const KFCurve& GetCurve(const std::string& group, const std::string& channel = {},
                          const std::string& axis = {}) const;
  KFbxXMatrix GetGlobalFromCurrentTake(KTime t) const;
  KFbxXMatrix GetLocalFromCurrentTake(KTime t) const;

  // Skeleton type 0-3, light type 0-2.
  int GetSkeletonType() const { return model_.skeletonType; }
  int GetLightType() const { return AttributeInt("LightType", 0); }
  // Camera values: aperture format 0-11, aperture mode 0-2, aperture in
  // inches, aspect ratio mode 0-4 with its width and height, pixel ratio,
  // field of view in degrees.
  int GetApertureFormat() const { return AttributeInt("ApertureFormat", 0); }
  int GetApertureMode() const { return AttributeInt("ApertureMode", 0); }
  double GetApertureWidth() const { return Attribute("FilmWidth", 0.816); }
  double GetApertureHeight() const { return Attribute("FilmHeight", 0.612); }
  int GetAspectRatioMode() const { return AttributeInt("AspectRatioMode", 0); }
  double GetAspectWidth() const { return Attribute("AspectWidth", 320); }
  double GetAspectHeight() const { return Attribute("AspectHeight", 200); }
  double GetPixelRatio() const { return Attribute("PixelAspectRatio", 1); }
  double GetFieldOfView() const { return Attribute("FieldOfView", 25.114999); }

  // The mesh of a node whose attribute is a mesh, else null.
  KFbxMesh* GetMesh() const { return mesh_.get(); }
  // The surface of a NURBS or patch node as the file gives it, else null.
  const FbxSurface* GetSurface() const { return model_.surface.get(); }

  const FbxModel& Model() const { return model_; }

 private:
  friend class KFbxScene;
  friend class KFbxGeometryConverter;
  KFbxVector4 Vector(const char* name, const FbxVector3& fallback) const;
  double Attribute(const char* name, double fallback) const {
    return model_.AttributeProperties().Number(name, fallback);
  }
  int AttributeInt(const char* name, int fallback) const { return model_.AttributeProperties().Int(name, fallback); }

  const FbxModel& model_;
  int attributeType_;
  KFbxNode* parent_ = nullptr;
  KFbxNode* target_ = nullptr;
  std::vector<KFbxNode*> children_;
  std::unique_ptr<KFbxMesh> mesh_;
  mutable std::vector<std::unique_ptr<KFCurve>> curves_;
  mutable std::vector<std::string> curvePaths_;
};

struct KFbxTakeInfo {
  std::string name;
  KTime localStart, localStop;
};

class KFbxScene {
 public:
  KFbxNode* GetRootNode() const { return nodes_.empty() ? nullptr : nodes_.front().get(); }
  std::string GetCurrentTakeName() const { return scene_ ? scene_->CurrentTakeName() : std::string(); }
  std::vector<std::string> GetTakeNames() const { return scene_ ? scene_->TakeNames() : std::vector<std::string>{}; }
  bool SetCurrentTake(const std::string& name) { return scene_ && scene_->SetCurrentTake(name); }
  // Null for a take the file lacks.
  const KFbxTakeInfo* GetTakeInfo(const std::string& name) const;
  int GetTimeMode() const { return scene_ ? scene_->TimeMode() : kFbxTimeDefault; }
  double GetFrameRate() const { return scene_ ? scene_->FrameRate() : 30.0; }
  // Colours: red, green, blue, alpha from 0 to 1.
  KFbxVector4 GetAmbientColor() const;
  bool GetFogEnable() const { return scene_ && scene_->Fog().enabled; }
  int GetFogMode() const { return scene_ ? scene_->Fog().mode : 0; }
  KFbxVector4 GetFogColor() const;
  double GetFogStart() const { return scene_ ? scene_->Fog().start : 0; }
  double GetFogEnd() const { return scene_ ? scene_->Fog().end : 0; }

  const FbxScene* Scene() const { return scene_.get(); }

 private:
  friend class KFbxImporter;
  void Take(std::unique_ptr<FbxScene> scene);

  std::unique_ptr<FbxScene> scene_;
  std::vector<std::unique_ptr<KFbxNode>> nodes_;
  mutable std::vector<std::unique_ptr<KFbxTakeInfo>> takeInfos_;
};

// Error numbers of the importer.
enum KFbxImportError : int {
  kFbxImportOk = 0,
  kFbxImportCannotOpen = 1,
  kFbxImportFormatNotRead = 2,  // DXF, 3DS, OBJ and DAE go to the program's own importers
  kFbxImportFileDamaged = 3,
  kFbxImportPasswordNeeded = 9,  // never: the reader decrypts nothing
};

class KFbxImporter {
 public:
  enum FileFormat : int { kNative = 0, kDxf = 3, k3ds = 4, kObj = 5 };
  void SetFileFormat(int format) { format_ = format; }
  // False when the file cannot be opened (or its format is not the kit's to
  // read); the file is read whole here, so the take count and version are
  // known before Import.
  bool Initialize(const char* path);
  // False, leaving the scene empty, when the file is damaged.
  bool Import(KFbxScene& scene);
  int GetLastErrorID() const { return error_; }
  const std::string& GetLastErrorString() const { return errorText_; }
  void SetPassword(const std::string&) {}
  int GetTakeCount() const { return scene_ ? static_cast<int>(scene_->Takes().size()) : 0; }
  void GetFileVersion(int& major, int& minor, int& revision) const;
  static void GetSdkVersion(int& major, int& minor, int& revision);

 private:
  int format_ = kNative;
  int error_ = kFbxImportOk;
  std::string errorText_;
  std::uint32_t version_ = 0;
  std::unique_ptr<FbxScene> scene_;
};

class KFbxSdkManager {
 public:
  static std::unique_ptr<KFbxSdkManager> Create() { return std::make_unique<KFbxSdkManager>(); }
  KFbxScene* CreateScene();
  KFbxImporter* CreateImporter();
  void DestroyImporter(KFbxImporter* importer);
  KFbxGeometryConverter* CreateGeometryConverter();
  void DestroyGeometryConverter(KFbxGeometryConverter* converter);

  KFbxSdkManager();
  ~KFbxSdkManager();

 private:
  std::vector<std::unique_ptr<KFbxScene>> scenes_;
  std::vector<std::unique_ptr<KFbxImporter>> importers_;
  std::vector<std::unique_ptr<KFbxGeometryConverter>> converters_;
};

}  // namespace Atlas
