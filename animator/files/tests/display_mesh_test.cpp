/*
 * Checks a display mesh through its whole life: written to a memory stream and read back, copied,
 * refreshed from its faces, and kept in the global list. Most tests build the same unit square,
 * add the parts they need, run one operation and look at what survives. Stream tests rewind before
 * reading, and several compare the final position with the size to show that the reader consumes
 * exactly what the writer produced. Copy tests compare pointers as well as contents, because a
 * copy must own its parts.
 */
#include "animator/display/mesh/display_mesh.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "animator/files/display_mesh_transfer.h"
#include "animator/files/fields/field_transfer.h"
#include "animator/scene/element.h"
#include "animator/scene/element_registry.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"
#include "base/files/strm_stream.h"

namespace {

// The vertex count is the number of values given, so an empty value list makes a list object
// holding no vertices, which is not the same as a null list.
std::unique_ptr<VertexList> List(std::int32_t size, std::vector<std::array<double, 4>> values) {
  auto list = VertexList_New(size, std::int32_t(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i) list->Set(std::int32_t(i), values[i].data());
  return list;
}

// A unit square in the z = 0 plane as two triangles.
std::unique_ptr<GroupDisplayMesh> Square() {
  // The triangles share the diagonal from corner 0 to corner 2. Their colours and attributes
  // differ, so swapped or merged faces show up in a comparison.
  auto mesh = std::make_unique<GroupDisplayMesh>();
  mesh->vertices = List(12, {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}});
  mesh->faceSet = std::make_unique<PolygonSet>();
  mesh->faceSet->Add({0, 1, 2}, {1, 2, 3, 4}, 7, {});
  mesh->faceSet->Add({0, 2, 3}, {5, 6, 7, 8}, 9, {});
  return mesh;
}

TEST(DisplayMesh, AMeshWithoutPartsIsItsHeadAndSixEmptyCounts) {
  SizedBlockResetStack();
  GroupDisplayMesh mesh;
  Atlas::Strm_MemoryStream s;
  TransferDisplayMesh(s, &mesh, kTransferWrite);
  const std::uint8_t* b = s.Data();
  // The parts add up to 101 bytes: 4 for the length word, 1 + 4, five slots of 12 bytes, 8, and
  // six counts of 4.
  ASSERT_EQ(s.GetSize(), 4u + 1 + 4 + 5 * 12 + 8 + 6 * 4);
  // The length does not include its own four bytes: 101 - 4 = 97, which fits in the first byte.
  EXPECT_EQ(b[0], s.GetSize() - 4);
  // The last 24 bytes are the six counts, each zero for a part the mesh lacks.
  for (std::uint32_t i = s.GetSize() - 24; i < s.GetSize(); ++i) EXPECT_EQ(b[i], 0) << i;
  s.SetPosition(0);
  GroupDisplayMesh back;
  // Filled before the read, so that a slot the reader leaves alone can be told from one it clears.
  back.source.slots[5] = {Atlas::MakeFourCC("XTRA"), 1, 2};
  TransferDisplayMesh(s, &back, kTransferRead);
  EXPECT_EQ(s.GetPosition(), s.GetSize());
  EXPECT_EQ(back.vertices, nullptr);
  EXPECT_EQ(back.source.slots[1].id, Atlas::MakeFourCC("????"));
  EXPECT_EQ(back.source.slots[5].id, Atlas::MakeFourCC("XTRA"));  // slot 6 is not carried
}

TEST(DisplayMesh, PartsComeBackWithTheirFormsAndOrder) {
  SizedBlockResetStack();
  Element_ResetRegistry();
  // The owner is a reference to an element, so its kind is registered and the element put in the
  // scene before the mesh is written and read.
  Element_RegisterKind(3);
  Element model;
  Element_InitLight(&model, 3);
  Element_AddToScene(&model);

  auto mesh = Square();
  MeshSourceSetOwner(&mesh->source, &model, 42);
  // The setter numbers slots from 1 and the array from 0: slot 1 is slots[0] and slot 2 is
  // slots[1].
  MeshSourceSetSlot(&mesh->source, 1, Atlas::MakeFourCC("VRTX"), 100, 48);
  MeshSourceSetSlot(&mesh->source, 2, Atlas::MakeFourCC("ELEM"), 200, 64);
  // The three vertex lists use three element sizes (12, 16 and 24), so a reader that assumed one
  // size for them all would fail the ElementSize checks. The differing fourth components here show
  // that w is carried for each vertex.
  mesh->vertexNormals = List(16, {{0, 0, 1, 0.25}, {0, 0, 1, 0.5}, {0, 0, 1, 0.75}, {0, 0, 1, 2}});
  mesh->faceNormals = List(24, {{0, 0, 1, 1}, {0, 0, -1, 1}});
  mesh->colours = std::make_unique<VertexColorList>();
  // Two colours for four vertices: the transfer carries the list as it stands and does not match
  // its length to the vertices.
  mesh->colours->colours = {0x11223344u, 0x55667788u};
  mesh->colours->encoding = 3;
  mesh->requestedFlips = kMeshFlipNormals;
  MeshRebuildFaceList(mesh.get());

  Atlas::Strm_MemoryStream s;
  TransferDisplayMesh(s, mesh.get(), kTransferWrite);
  s.SetPosition(0);
  GroupDisplayMesh back;
  TransferDisplayMesh(s, &back, kTransferRead);
  EXPECT_EQ(s.GetPosition(), s.GetSize());

  // The reference comes back as the very same object, since the model stayed in the scene between
  // the write and the read.
  EXPECT_EQ(back.source.modelFile, &model);
  EXPECT_EQ(back.source.slotValue, 42);
  EXPECT_EQ(back.source.slots[0].id, Atlas::MakeFourCC("VRTX"));
  EXPECT_EQ(back.source.slots[1].position, 200u);
  EXPECT_EQ(back.requestedFlips, kMeshFlipNormals);
  ASSERT_TRUE(back.vertices && back.vertexNormals && back.faceNormals && back.faceSet && back.faces);
  EXPECT_EQ(back.vertices->ElementSize(), 12);
  EXPECT_EQ(back.vertexNormals->ElementSize(), 16);
  EXPECT_EQ(back.faceNormals->ElementSize(), 24);
  double v[4];
  back.vertexNormals->Get(3, v);
  EXPECT_EQ(v[3], 2.0);  // the fourth component survives
  back.vertices->Get(2, v);
  EXPECT_EQ(v[0], 1.0);
  EXPECT_EQ(v[1], 1.0);
  EXPECT_EQ(back.faceSet->colours[1], (std::array<std::uint8_t, 4>{5, 6, 7, 8}));
  EXPECT_EQ(back.faceSet->attributes[1], 9u);
  EXPECT_EQ(back.faceSet->indices[1], (std::vector<std::int32_t>{0, 2, 3}));
  EXPECT_EQ(back.faces->size(), 2u);
  EXPECT_EQ((*back.faces)[1].words[2], 3);
  EXPECT_EQ(back.colours->colours, mesh->colours->colours);
  EXPECT_EQ(back.colours->encoding, 3);

  // The model is a local variable, so it has to leave the scene list before the test returns.
  ElementList_Remove(&model);
  Element_ResetRegistry();
}

TEST(DisplayMesh, AVertexListOfAnotherElementSizeIsReadAndDropped) {
  Atlas::Strm_MemoryStream s;
  // The header gives two elements of 20 bytes, a size that is none of the 12, 16 and 24 used for
  // lists in these tests.
  std::int32_t count = 2, size = 20;
  TransferInt32(s, &count, kTransferWrite);
  TransferInt32(s, &size, kTransferWrite);
  // Eight doubles are two elements of four: on the stream a vertex takes four doubles whatever its
  // element size.
  for (int i = 0; i < 8; ++i) {
    double d = i;
    TransferDouble(s, &d, kTransferWrite);
  }
  // A marker right behind the list. It reads back as 77 only if the reader stepped over all eight
  // doubles of the list it dropped.
  std::int32_t marker = 77;
  TransferInt32(s, &marker, kTransferWrite);
  s.SetPosition(0);
  // Starts as a real list, so the null afterwards shows that the old one was released and not left
  // in place.
  std::unique_ptr<VertexList> list = List(12, {{1, 2, 3, 1}});
  TransferVertexList(s, &list, kTransferRead);
  EXPECT_EQ(list, nullptr);
  std::int32_t read = 0;
  TransferInt32(s, &read, kTransferRead);
  EXPECT_EQ(read, 77);

  // A count the stream cannot hold raises before anything is allocated.
  Atlas::Strm_MemoryStream huge;
  count = 0x7FFFFFFF;
  size = 24;
  TransferInt32(huge, &count, kTransferWrite);
  TransferInt32(huge, &size, kTransferWrite);
  huge.SetPosition(0);
  // The count of 2147483647 is followed by no data at all, and the reader reports that as the end
  // of the data.
  EXPECT_THROW(TransferVertexList(huge, &list, kTransferRead), Atlas::FS_EndOfDataX);
}

TEST(DisplayMesh, SourceSlotsCompareIdAndSizeOnly) {
  MeshSourceRecord record;
  MeshSourceClear(&record);
  MeshSourceSetSlot(&record, 3, Atlas::MakeFourCC("NRML"), 100, 36);
  MeshSourceSetSlot(&record, 7, Atlas::MakeFourCC("NRML"), 100, 36);  // no such slot
  EXPECT_FALSE(MeshSourceSlotDiffers(&record, 3, Atlas::MakeFourCC("NRML"), 36));
  EXPECT_TRUE(MeshSourceSlotDiffers(&record, 3, Atlas::MakeFourCC("NRML"), 40));
  EXPECT_TRUE(MeshSourceSlotDiffers(&record, 3, Atlas::MakeFourCC("VRTX"), 36));
  // A slot number out of range never counts as different, just as the setter ignored it above.
  EXPECT_FALSE(MeshSourceSlotDiffers(&record, 7, Atlas::MakeFourCC("VRTX"), 1));
  // Slot 3 is slots[2]. Moving the data inside its file does not make the slot differ.
  record.slots[2].position = 999;
  EXPECT_FALSE(MeshSourceSlotDiffers(&record, 3, Atlas::MakeFourCC("NRML"), 36));
  MeshSourceSetOwner(&record, nullptr, 5);
  // With a null owner the comparison rests on the value alone: 6 differs from the stored 5.
  EXPECT_TRUE(MeshSourceOwnerDiffers(&record, 6));
  EXPECT_FALSE(MeshSourceOwnerDiffers(&record, 5));
}

TEST(DisplayMesh, CopiesKeepTheTargetsUseCountAndOwnTheirLists) {
  auto source = Square();
  source->useCount = 4;
  source->words[1] = 8;
  source->overrideMark = 1;
  source->textureVertices[1].list = List(12, {{0, 0, 0, 1}});
  GroupDisplayMesh target;
  target.useCount = 2;
  // The source has no face normals, so a copy that only overwrote existing parts would leave these
  // behind.
  target.faceNormals = List(12, {{1, 1, 1, 1}});
  MeshCopy(source.get(), &target);
  // The use count belongs to the target object, not to its contents, so it stays 2 and does not
  // become 4.
  EXPECT_EQ(target.useCount, 2);
  EXPECT_EQ(target.words[1], 8);
  EXPECT_EQ(target.overrideMark, 1);
  EXPECT_EQ(target.faceNormals, nullptr);
  ASSERT_TRUE(target.vertices);
  EXPECT_NE(target.vertices.get(), source->vertices.get());
  EXPECT_EQ(target.faceSet->indices, source->faceSet->indices);
  // Checked with count first, because operator[] on the next line would create a missing entry.
  ASSERT_EQ(target.textureVertices.count(1), 1u);
  EXPECT_NE(target.textureVertices[1].list.get(), source->textureVertices[1].list.get());
}

// A tessellator that must never run: copies do not carry one.
class UnusedTessellator : public NURBTesselator {
 public:
  // Reaching this marks the test as failed, and returning false tells the caller that nothing was
  // produced.
  bool Tesselate(NURBSurfaceData*, std::unique_ptr<VertexList>*, std::unique_ptr<VertexList>*,
                 std::unique_ptr<VertexList>*, std::unique_ptr<PolygonSet>*, std::vector<ParameterRecord>*) override {
    ADD_FAILURE() << "a copied surface ran a tessellator";
    return false;
  }
};

TEST(DisplayMesh, TheSurfaceIsCopiedDeepWithoutItsTessellatorAndFreedWithTheParts) {
  auto source = Square();
  source->overrideCopy = std::make_unique<NURBSurfaceData>();
  NURBSurfaceData& surface = *source->overrideCopy;
  auto patch = std::make_unique<NURBSPatch>();
  patch->Setup(2, 1, 2, 2, 1, 2);
  surface.AddPatch(std::move(patch), List(16, {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}}));
  surface.vertices = List(12, {{5, 5, 5, 1}});
  surface.polygons = std::make_unique<PolygonSet>();
  surface.polygons->Add({0}, {1, 1, 1, 1}, 0, {});
  surface.edgeTable = std::make_unique<EdgeTable>(3);
  surface.pendingTessellator = std::make_unique<UnusedTessellator>();

  GroupDisplayMesh target;
  MeshCopy(source.get(), &target);
  ASSERT_TRUE(target.overrideCopy);
  NURBSurfaceData& copy = *target.overrideCopy;
  EXPECT_EQ(copy.pendingTessellator, nullptr);
  // With no tessellator to run, Regenerate reports false and the copy keeps the vertices and
  // polygons it was given.
  EXPECT_FALSE(copy.Regenerate());
  ASSERT_EQ(copy.patches.size(), 1u);
  // The patch is a new object while its grid compares equal: the copy goes down to the patches,
  // not just to the list of them.
  EXPECT_NE(copy.patches[0].get(), surface.patches[0].get());
  EXPECT_EQ(copy.patches[0]->grid, surface.patches[0]->grid);
  ASSERT_TRUE(copy.controlPoints && copy.vertices && copy.polygons && copy.edgeTable);
  EXPECT_NE(copy.vertices.get(), surface.vertices.get());
  EXPECT_EQ(copy.controlPoints->Count(), 4);
  EXPECT_EQ(copy.edgeTable->size(), 3u);
  EXPECT_EQ(copy.polygons->indices, surface.polygons->indices);

  // Freeing the target's parts must leave the source untouched; had the two shared a surface, the
  // source's would now be gone.
  MeshFreeParts(&target);
  EXPECT_EQ(target.overrideCopy, nullptr);
  ASSERT_TRUE(source->overrideCopy);  // the source keeps its own
  EXPECT_NE(source->overrideCopy->pendingTessellator, nullptr);
}

// Undo records hold each colour as the 32-bit word alpha, red, green, blue in
// the record's byte order, after the count and the form word (the list's
// encoding); the colours read back are the ones written.
TEST(DisplayMesh, ColoursTravelAsTheirPackedWordsAfterTheFormWord) {
  // The four bytes of a colour all differ, so swapped channels show, and the second colour has
  // bytes with the top bit set, which would expose a sign extension while packing.
  const std::uint8_t argb[2][4] = {{0x11, 0x22, 0x33, 0x44}, {0x80, 0xFF, 0x00, 0x7F}};
  auto colours = std::make_unique<VertexColorList>();
  colours->encoding = 2;
  for (const auto& c : argb) colours->colours.push_back(VertexColourFromARGB(c));

  Atlas::Strm_MemoryStream expected;
  // Sixteen bytes in all: count 2, encoding 2, then one word for each colour. They go through the
  // stream's own word writer, so the comparison does not fix a byte order.
  for (std::uint32_t word : {2u, 2u, 0x11223344u, 0x80FF007Fu}) Atlas::Strm_Write32Native(expected, word);
  Atlas::Strm_MemoryStream s;
  TransferVertexColors(s, &colours, kTransferWrite);
  ASSERT_EQ(s.GetSize(), expected.GetSize());
  EXPECT_EQ(0, std::memcmp(s.Data(), expected.Data(), s.GetSize()));

  s.SetPosition(0);
  std::unique_ptr<VertexColorList> back;
  TransferVertexColors(s, &back, kTransferRead);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->encoding, 2);
  EXPECT_EQ(back->colours, colours->colours);
  // Writing the list just read must give the same bytes, so nothing is lost in either direction.
  Atlas::Strm_MemoryStream again;
  TransferVertexColors(again, &back, kTransferWrite);
  ASSERT_EQ(again.GetSize(), s.GetSize());
  EXPECT_EQ(0, std::memcmp(again.Data(), s.Data(), s.GetSize()));
}

TEST(DisplayMesh, RefreshingDerivedParts) {
  auto mesh = Square();
  mesh->textureVertices[1].list = List(12, {{0, 0, 0, 1}});  // count differs from the vertices
  // Also one vertex against the square's four, yet this entry is kept: of the two, only entry 1 is
  // held to the vertex count.
  mesh->textureVertices[2].list = List(12, {{0, 0, 0, 1}});
  mesh->colours = std::make_unique<VertexColorList>();
  // The list exists but is empty, and the refresh drops it as it does the empty colour list.
  mesh->vertexNormals = List(12, {});
  mesh->appliedFlips = kMeshFlipFaces;
  MeshRefreshDerived(mesh.get());
  // Edges (1, 0, 0) and (1, 1, 0) of the first triangle give a cross product of (0, 0, 1), so the
  // refresh works the face normals out from the vertices.
  EXPECT_EQ(mesh->faceSet->normals[0].z, 1.0f);
  EXPECT_EQ(mesh->textureVertices.count(1), 0u);
  EXPECT_EQ(mesh->textureVertices.count(2), 1u);
  EXPECT_EQ(mesh->colours, nullptr);
  EXPECT_EQ(mesh->vertexNormals, nullptr);
  ASSERT_TRUE(mesh->faces);
  EXPECT_EQ(mesh->faces->size(), 2u);
  // The parts have been rebuilt, so no flip counts as applied any more.
  EXPECT_EQ(mesh->appliedFlips, 0u);

  // No faces: every part goes.
  auto empty = Square();
  // A polygon set that exists but holds no polygons is treated as having no faces.
  empty->faceSet = std::make_unique<PolygonSet>();
  empty->vertexNormals = List(12, {{0, 0, 1, 1}});
  empty->requestedFlips = kMeshFlipNormals;
  MeshRefreshDerived(empty.get());
  EXPECT_EQ(empty->vertices, nullptr);
  EXPECT_EQ(empty->faceSet, nullptr);
  EXPECT_EQ(empty->vertexNormals, nullptr);
  // The requested flips are a setting and not a derived part, so they outlive the parts.
  EXPECT_EQ(empty->requestedFlips, kMeshFlipNormals);
}

TEST(DisplayMesh, TheGlobalListFindsMeshesById) {
  // Allocated with new because MeshDelete and MeshListFreeAll delete what they are given or hold.
  auto* a = new GroupDisplayMesh;
  auto* b = new GroupDisplayMesh;
  MeshListAdd(nullptr, a);
  MeshListAdd(nullptr, b);
  EXPECT_EQ(MeshListFind(Atlas::ObjectNodeID(b)), b);
  // The second mesh went in behind the first, so the list keeps the order of adding.
  EXPECT_EQ(MeshListFirst(), a);
  MeshListRemove(a);
  // The id is taken from the live object, so the lookup comes before MeshDelete.
  EXPECT_EQ(MeshListFind(Atlas::ObjectNodeID(a)), nullptr);
  // Once off the list the mesh is no longer reached by MeshListFreeAll, so it is deleted by hand;
  // the other one is freed with the list.
  MeshDelete(a);
  MeshListFreeAll();
  EXPECT_EQ(MeshListFirst(), nullptr);
}

}  // namespace
