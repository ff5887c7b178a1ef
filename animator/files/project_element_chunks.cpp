/*
 * Runs the registration function of each chunk module included here, so that one call hooks up
 * their file forms and the caller need not know the separate modules. The calls run in sequence
 * and return nothing; if one throws, those after it are not made. A further chunk module needs
 * both its include and its call here, or this function leaves its forms unregistered.
 */
#include "animator/files/project_element_chunks.h"

#include "animator/files/camera_chunks.h"
#include "animator/files/constraint_list_chunks.h"
#include "animator/files/deformer_element_chunks.h"
#include "animator/files/effector_chunks.h"
#include "animator/files/force_chunks.h"
#include "animator/files/morph_chunks.h"
#include "animator/files/light_chunks.h"
#include "animator/files/lighting_stage_chunks.h"
#include "animator/files/world_chunks.h"
#include "animator/files/group_chunks.h"
#include "animator/files/ik_handle_chunks.h"
#include "animator/files/model_file_chunks.h"
#include "animator/files/display_mesh_chunks.h"
#include "animator/files/material_chunks.h"
#include "animator/files/radiosity_chunks.h"
#include "animator/files/shockwave_chunks.h"
#include "animator/files/smoke_chunks.h"
#include "animator/files/sound_chunks.h"

void ProjectElementChunks_Register() {
  CameraChunks_Register();
  LightChunks_Register();
  LightingStageChunks_Register();
  WorldChunks_Register();
  GroupChunks_Register();
  DeformerElementChunks_Register();
  ConstraintListChunks_Register();
  EffectorChunks_Register();
  IKHandleChunks_Register();
  ForceChunks_Register();
  MorphChunks_Register();
  ModelFileChunks_Register();
  DisplayMeshChunks_Register();
  MaterialChunks_Register();
  SmokeChunks_Register();
  SoundChunks_Register();
  ShockwaveChunks_Register();
  RadiosityChunks_Register();
}
