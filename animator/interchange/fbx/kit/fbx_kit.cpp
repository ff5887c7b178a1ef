/*
 * Turns what the base reader makes of a file into the kit's objects. An importer reads the file in
 * Initialize and gives the scene away in Import; the scene's Take then makes one node per model,
 * joins the nodes to each other and builds their meshes. Nodes, curves and meshes keep references
 * into the reader's scene, so they are valid only while their KFbxScene holds it. Curves and take
 * infos are made on first request and kept for later calls.
 */
#include "animator/interchange/fbx/kit/fbx_kit.h"

#include "animator/interchange/fbx/kit/fbx_kit_mesh.h"

#include <algorithm>
#include <cctype>

#include "base/fbx/fbx_node_transforms.h"
#include "base/fbx/fbx_read.h"
#include "base/files/fs_exceptions.h"
#include "base/files/fs_locator.h"

namespace Atlas {

namespace {

KFbxVector4 Four(const FbxVector3& v, double w) { return {v[0], v[1], v[2], w}; }
FbxVector3 Three(const KFbxVector4& v) { return {v[0], v[1], v[2]}; }

}  // namespace

// ---- matrices

void KFbxXMatrix::SetT(const KFbxVector4& t) { m_.SetTranslation(Three(t)); }
// Only the composed matrix is stored, so a new rotation means reading translation and scaling back
// out of it and composing all three again.
void KFbxXMatrix::SetR(const KFbxVector4& r) { m_ = FbxMatrix::Compose(m_.GetTranslation(), Three(r), m_.GetScaling()); }
void KFbxXMatrix::SetS(const KFbxVector4& s) { m_ = FbxMatrix::Compose(m_.GetTranslation(), m_.GetRotation(), Three(s)); }
KFbxVector4 KFbxXMatrix::GetT() const { return Four(m_.GetTranslation(), 0); }
KFbxVector4 KFbxXMatrix::GetR() const { return Four(m_.GetRotation(), 0); }
KFbxVector4 KFbxXMatrix::GetS() const { return Four(m_.GetScaling(), 0); }
// The fourth component of p is ignored and the result carries 1, so p is treated as a point and
// translation applies.
KFbxVector4 KFbxXMatrix::MultT(const KFbxVector4& p) const { return Four(m_.TransformPoint(Three(p)), 1); }

// ---- nodes

KFbxNode::KFbxNode(const FbxModel& model) : model_(model), attributeType_(model.attributeType) {}
// Defined here because unique_ptr needs the whole KFbxMesh to delete it, and fbx_kit.h only
// declares that class.
KFbxNode::~KFbxNode() = default;

bool KFbxNode::GetRotationSpaceForLimitOnly() const {
  return model_.Properties().Number("RotationSpaceForLimitOnly", 0) != 0;
}

KFbxVector4 KFbxNode::Vector(const char* name, const FbxVector3& fallback) const {
  return Four(model_.Properties().Vector(name, fallback), 1);
}

// Joins the parts that are not empty with bars: "Transform", "T", "X" becomes "Transform|T|X",
// while "Fog" alone stays "Fog".
const KFCurve& KFbxNode::GetCurve(const std::string& group, const std::string& channel, const std::string& axis) const {
  std::string path = group;
  if (!channel.empty()) path += "|" + channel;
  if (!axis.empty()) path += "|" + axis;
  const auto it = std::find(curvePaths_.begin(), curvePaths_.end(), path);
  // curvePaths_ and curves_ grow together, so a path's position is also its curve's. The curves
  // sit behind pointers, which keeps references handed out earlier good when the vector grows.
  if (it != curvePaths_.end()) return *curves_[static_cast<std::size_t>(it - curvePaths_.begin())];
  curvePaths_.push_back(path);
  curves_.push_back(std::make_unique<KFCurve>(model_, path));
  return *curves_.back();
}

KFbxXMatrix KFbxNode::GetGlobalFromCurrentTake(KTime t) const { return KFbxXMatrix(FbxNodeGlobalTransform(model_, t)); }

KFbxXMatrix KFbxNode::GetLocalFromCurrentTake(KTime t) const {
  return KFbxXMatrix(model_.scene->LocalTransform(model_, t));
}

// ---- the scene

void KFbxScene::Take(std::unique_ptr<FbxScene> scene) {
  scene_ = std::move(scene);
  nodes_.clear();
  takeInfos_.clear();
  std::map<const FbxModel*, KFbxNode*> nodeOf;
  for (const FbxModel* m : scene_->Models()) {
    nodes_.push_back(std::make_unique<KFbxNode>(*m));
    nodeOf[m] = nodes_.back().get();
  }
  // A model may name a parent, target or child that comes later in the list, so links are made
  // only once every node exists.
  for (const auto& n : nodes_) {
    const FbxModel& m = n->Model();
    if (m.parent) n->parent_ = nodeOf[m.parent];
    if (m.target) n->target_ = nodeOf[m.target];
    for (const FbxModel* c : m.children) n->children_.push_back(nodeOf[c]);
  }
  // Meshes come last because their links look up bones in nodeOf, which has to be complete by
  // then.
  for (const auto& n : nodes_)
    if (n->Model().mesh) n->mesh_ = std::make_unique<KFbxMesh>(*n, nodeOf);
}

const KFbxTakeInfo* KFbxScene::GetTakeInfo(const std::string& name) const {
  if (!scene_) return nullptr;
  const FbxTake* take = scene_->TakeInfo(name);
  if (!take) return nullptr;
  // One info per name is kept, so repeated calls return the same pointer; it stays good until the
  // next Take clears the list.
  for (const auto& info : takeInfos_)
    if (info->name == name) return info.get();
  takeInfos_.push_back(std::make_unique<KFbxTakeInfo>(KFbxTakeInfo{take->name, take->localStart, take->localStop}));
  return takeInfos_.back().get();
}

KFbxVector4 KFbxScene::GetAmbientColor() const { return Four(scene_ ? scene_->AmbientColor() : FbxVector3{}, 1); }

KFbxVector4 KFbxScene::GetFogColor() const { return Four(scene_ ? scene_->Fog().color : FbxVector3{1, 1, 1}, 1); }

// ---- the importer

bool KFbxImporter::Initialize(const char* path) {
  // Everything from an earlier file is dropped first, so a failed call leaves no old scene for
  // Import to hand over.
  scene_.reset();
  version_ = 0;
  error_ = kFbxImportOk;
  errorText_.clear();
  if (format_ != kNative) {
    error_ = kFbxImportFormatNotRead;
    errorText_ = "the kit reads FBX files only";
    return false;
  }
  try {
    scene_ = FbxReadScene(FS_Locator(path), FbxReadLimits{});
    version_ = scene_->Version();
  } catch (const FS_Exception&) {
    error_ = kFbxImportCannotOpen;
    errorText_ = "the file cannot be opened";
    return false;
  } catch (const FbxFormatErrorX& e) {
    // Opened but damaged: Import reports it.
    error_ = kFbxImportFileDamaged;
    errorText_ = e.what();
  }
  // A damaged file gets here too, with scene_ null and error_ set, so true does not promise that
  // Import will succeed.
  return true;
}

bool KFbxImporter::Import(KFbxScene& scene) {
  if (!scene_) {
    // An error recorded by Initialize, such as damage, is kept; this one is set only when none
    // was.
    if (error_ == kFbxImportOk) {
      error_ = kFbxImportCannotOpen;
      errorText_ = "no file was initialised";
    }
    return false;
  }
  // The scene is moved out, so a second Import needs another Initialize, and the take count reads
  // 0 from here on while the version remains.
  scene.Take(std::move(scene_));
  return true;
}

// Splits the number by decimal digits: 7350 gives major 7, minor 3, revision 50.
void KFbxImporter::GetFileVersion(int& major, int& minor, int& revision) const {
  major = static_cast<int>(version_ / 1000);
  minor = static_cast<int>(version_ / 100 % 10);
  revision = static_cast<int>(version_ % 100);
}

void KFbxImporter::GetSdkVersion(int& major, int& minor, int& revision) {
  // The kit's own format version, 6000.
  major = 6;
  minor = 0;
  revision = 0;
}

// ---- the manager

KFbxSdkManager::KFbxSdkManager() = default;
// Needs the complete converter class for the same reason as the node's destructor.
KFbxSdkManager::~KFbxSdkManager() = default;

KFbxGeometryConverter* KFbxSdkManager::CreateGeometryConverter() {
  converters_.push_back(std::make_unique<KFbxGeometryConverter>());
  return converters_.back().get();
}

// A pointer this manager does not own, null included, matches nothing and is ignored.
void KFbxSdkManager::DestroyGeometryConverter(KFbxGeometryConverter* converter) {
  std::erase_if(converters_, [converter](const auto& c) { return c.get() == converter; });
}

// There is no call to destroy a scene, so it lives as long as the manager.
KFbxScene* KFbxSdkManager::CreateScene() {
  scenes_.push_back(std::make_unique<KFbxScene>());
  return scenes_.back().get();
}

KFbxImporter* KFbxSdkManager::CreateImporter() {
  importers_.push_back(std::make_unique<KFbxImporter>());
  return importers_.back().get();
}

void KFbxSdkManager::DestroyImporter(KFbxImporter* importer) {
  std::erase_if(importers_, [importer](const auto& i) { return i.get() == importer; });
}

}  // namespace Atlas
