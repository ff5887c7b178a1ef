// An older object file's parameter map read with the program's map model
// installed: the record pair fills the map, the map's own chunks follow.
#include <gtest/gtest.h>

#include "animator/files/fact_record_transfer.h"
#include "animator/files/legacy_map_forms.h"
#include "animator/scene/map_record.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_record_slots.h"
#include "animator/scene/fact_records.h"
#include "animator/scene/scene_start.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"

namespace {

using Atlas::MakeFourCC;

TEST(ParameterMapModel, TheRecordPairFillsTheMapAndTheMapsChunksFollow) {
  Scene_Start();
  MapRecords_Install();
  Atlas::Strm_MemoryStream s;
  MapRecordBody record;
  record.projection = 2;
  record.flags = 0x0040;
  ChunkWriteHeader(s, MakeFourCC("TMAP"), kTextureMapSize);
  TransferTextureMap(s, &record, kTextureMapSize, 1);
  MapExtraRecord extension;
  extension.word0 = 5;
  extension.vectors[1][0] = 1.5;
  ChunkWriteHeader(s, MakeFourCC("TMEI"), kTextureMapExtraSize);
  TransferTextureMapExtra(s, &extension, kTextureMapExtraSize, 1);
  ChunkWriteHeader(s, MakeFourCC("PFAB"), 4);
  Atlas::Strm_Write32(s, 6);
  ChunkWriteHeader(s, MakeFourCC("OPAC"), 8);
  Atlas::Strm_WriteDouble(s, 0.25);
  s.SetPosition(0);
  MapRecord* map = ReadParameterMap(s, s.GetSize(), nullptr);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->projection, 2);
  EXPECT_EQ(map->role, 1);
  EXPECT_EQ(map->mapType, 6);
  EXPECT_EQ(map->channelUse, 3);
  EXPECT_EQ(map->options, 0x0040u);
  EXPECT_EQ(map->mapFlags, 5u);
  EXPECT_EQ(map->offset[0], 1.5);
  // Set after the pair, so the record's default does not hide it.
  EXPECT_EQ(map->opacity, 0.25);
  MapRecordFree(map);
  for (auto uninstall : {+[] { Materials::Install(nullptr); }, +[] { MapRender::Install(nullptr); },
                         +[] { MapRecords::Install(nullptr); }, +[] { MapFactReading::Install(nullptr); },
                         +[] { Scene_Stop(); }})
    uninstall();
}

}  // namespace
