#include "animator/program/program_services.h"
#include "animator/program/workspace_preferences.h"
#include "animator/layout/layout_window_state.h"

#include "animator/handoff/map_list_provider.h"

#include <algorithm>

#include "animator/channels/channel_windows.h"
#include "animator/channels/layout_channel_services.h"
#include "animator/deformers/deformer_bone_host.h"
#include "animator/deformers/deformer_list_services.h"
#include "animator/dialogs/key_channel_dialog.h"
#include "animator/dialogs/modify_axis_dialog.h"
#include "animator/dialogs/offset_key_dialog.h"
#include "animator/dialogs/plugin_about_dialog.h"
#include "animator/dialogs/selection_set_dialog.h"
#include "animator/dialogs/sibling_programs.h"
#include "animator/dialogs/small_dialogs_install.h"
#include "animator/dialogs/splash_screen.h"
#include "animator/dialogs/unmatched_dialogs.h"
#include "animator/display/bounds/scene_bounds.h"
#include "animator/display/bounds/scene_extents.h"
#include "animator/display/install/interactive_display_install.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/display/modeled/icon_bodies.h"
#include "animator/elements/force_primitive.h"
#include "animator/elements/smoke_primitive.h"
#include "animator/elements/camera_conversions.h"
#include "animator/program/display_window_menu.h"
#include "animator/elements/camera_dialog.h"
#include "animator/materials/surfaces/material_dialog/material_dialog.h"
#include "animator/materials/texture_ui/texture_dialog.h"
#include "animator/elements/camera_element.h"
#include "animator/elements/camera_lock_set.h"
#include "animator/elements/camera_settings_paste.h"
#include "animator/elements/camera_motion_lens.h"
#include "animator/elements/camera_primitive.h"
#include "animator/elements/camera_services.h"
#include "animator/elements/dialog_live_values.h"
#include "animator/elements/effector_element.h"
#include "animator/elements/ik_handle_primitive.h"
#include "animator/elements/smoke_dialog.h"
#include "animator/elements/smoke_element.h"
#include "animator/elements/smoke_records.h"
#include "animator/program/view_tool_routes.h"
#include "animator/elements/light_accessors.h"
#include "animator/elements/records/effector_links.h"
#include "animator/elements/light_flares.h"
#include "animator/elements/effector_dialog.h"
#include "animator/elements/light_dialog.h"
#include "animator/elements/light_primitive.h"
#include "animator/elements/light_services.h"
#include "animator/elements/object_file_records.h"
#include "animator/elements/photon_map_files.h"
#include "animator/elements/sound_dialog.h"
#include "animator/elements/sound_element.h"
#include "animator/elements/lighting_stage_dialog.h"
#include "animator/elements/records/element_kind_records.h"
#include "animator/elements/records/icon_shape_services.h"
#include "animator/elements/records/lighting_stage_record.h"
#include "animator/elements/rotoscope_layers.h"
#include "animator/elements/tool_picks.h"
#include "animator/files/display_mesh_passes.h"
#include "animator/files/fact_record_transfer.h"
#include "animator/files/group_conversions.h"
#include "animator/dynamics/dynamics_install.h"
#include "animator/files/object_element_readers.h"
#include "animator/files/project_element_chunks.h"
#include "animator/files/movie_option_chunks.h"
#include "animator/files/plugin_list_chunks.h"
#include "animator/files/project_references.h"
#include "animator/files/selection_set_chunks.h"
#include "animator/files/project_open_services.h"
#include "animator/files/project_render_services.h"
#include "animator/files/project_state.h"
#include "animator/files/render_settings_chunks.h"
#include "animator/files/project_chunk_services.h"
#include "animator/files/scratch_file.h"
#include "animator/files/undo_transfers.h"
#include "animator/deformers/dialog/deform_dialog.h"
#include "animator/deformers/morph_file_services.h"
#include "animator/deformers/skin_dialog/skin_dialog.h"
#include "animator/deformers/morph_dialog/morph_dialog.h"
#include "animator/groups/model_plugin_marks.h"
#include "animator/groups/group_dialog.h"
#include "animator/groups/model_dialog.h"
#include "animator/elements/records/effector_bone_services.h"
#include "animator/elements/records/skin_bone_records.h"
#include "animator/groups/group_record_slots.h"
#include "animator/groups/group_texture_set.h"
#include "animator/groups/group_scene_slot.h"
#include "animator/groups/model_plugin_channels.h"
#include "animator/groups/model_plugin_creation.h"
#include "animator/rigging/bone_weight_transform.h"
#include "animator/rigging/dependency_graph.h"
#include "animator/plugin_host/shader_dialog.h"
#include "animator/materials/texture_ui/texture_lists.h"
#include "animator/handoff/material_paste.h"
#include "animator/materials/surfaces/surface_links.h"
#include "animator/shell/glow_layer_chunks.h"
#include "animator/shell/glow_layers.h"
#include "animator/shell/tool_modes.h"
#include "animator/shell/splash_services.h"
#include "animator/text3d/text_tool.h"
#include "animator/handoff/effect_dialog.h"
#include "animator/rigging/commands/constraint_commands.h"
#include "animator/rigging/commands/constraint_dialog.h"
#include "animator/rigging/commands/force_dialog.h"
#include "animator/rigging/commands/ik_handle_binding.h"
#include "animator/rigging/commands/ik_handle_dialog.h"
#include "animator/rigging/commands/world_dialog.h"
#include "animator/rigging/ik_handle_display.h"
#include "animator/handoff/effect_settings.h"
#include "animator/handoff/farm_job_files.h"
#include "animator/handoff/gi_dialogs.h"
#include "animator/handoff/gi_dialogs_hdri.h"
#include "animator/handoff/missing_files.h"
#include "animator/handoff/network_render_settings.h"
#include "animator/handoff/render_dialog.h"
#include "animator/interchange/motion/motion_import_install.h"
#include "animator/interchange/radiosity/radiosity_install.h"
#include "animator/interchange/fbx/import/fbx_scene_import.h"
#include "animator/interchange/lightwave/lightwave_scene_import.h"
#include "animator/interchange/shockwave/shockwave_dialog.h"
#include "animator/shell/scene_import_services.h"
#include "animator/layout/custom_channel_dialog.h"
#include "animator/layout/layout_project.h"
#include "animator/layout/time_marker_dialog.h"
#include "animator/materials/ibl/environment_ui/environment_dialog.h"
#include "animator/materials/ibl/environment_ui/ibl_palette.h"
#include "animator/materials/ibl/ibl_load_dialog.h"
#include "animator/materials/ibl/ibl_preset_services.h"
#include "animator/materials/ibl/ibl_project_state.h"
#include "animator/materials/ibl/ibl_save_dialog.h"
#include "animator/dialogs/verify_file_services.h"
#include "animator/materials/surfaces/material_record_slot.h"
#include "animator/media/vid_compressor_qtv.h"
#include "animator/media/vid_engines.h"
#include "animator/palettes/modifier_key_state.h"
#include "animator/palettes/palette_record.h"
#include "animator/palettes/palette_startup.h"
#include "animator/palettes/strength/strength_palette.h"
#include "animator/palettes/projected_image.h"
#include "animator/palettes/scene_commands_install.h"
#include "animator/palettes/tw_event_dispatcher.h"
#include "animator/plugin_host/api/gl_window_context_services.h"
#include "animator/plugin_host/api/tw_gl_view.h"
#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/plugin_host_slot.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/program/element_editor_door.h"
#include "animator/program/program_icon_shapes.h"
#include "animator/program/program_startup_steps.h"
#include "animator/rigging/constraint_kinds.h"
#include "animator/rigging/constraint_nodes.h"
#include "animator/rigging/force_element.h"
#include "animator/rigging/ik_handle_element.h"
#include "animator/deformers/deformer_slot_services.h"
#include "animator/scene/element_deleted_notice.h"
#include "animator/rigging/world_element.h"
#include "animator/scene/rigging_services.h"
#include "animator/scene/display_mesh_services.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/model_file_element.h"
#include "animator/scene/scene_owner_services.h"
#include "animator/scene/scene_start.h"
#include "animator/scene/selection.h"
#include "animator/scene/selection_services.h"
#include "animator/scene/selection_set.h"
#include "animator/scene/undo_records.h"
#include "animator/shell/app_services.h"
#include "animator/shell/gallery_entry_services.h"
#include "animator/shell/element_editor_services.h"
#include "animator/shell/drag_routines.h"
#include "animator/shell/long_operation_feedback.h"
#include "animator/shell/prefs_owners.h"
#include "animator/shell/render_file_kind_services.h"
#include "animator/shell/shell_alerts.h"
#include "animator/shell/startup_sequence.h"
#include "animator/shell/translator_module_services.h"
#include "animator/translators/dialogs/translator_dialogs_install.h"
#include "animator/translators/translator_registry.h"
#include "animator/translators/translator_startup.h"
#include "animator/views/TriD/GL/gl_window_context_service.h"
#include "animator/views/timeline/timeline_install.h"
#include "animator/views/tw_window_view.h"
#include "animator/views/view_element.h"
#include "animator/views/views_install.h"

namespace {

class HandoffFileKinds : public RenderFileKindServices {
 public:
  void RegisterRenderFileKinds() override { ::RegisterRenderFileKinds(); }
  void ReleaseRenderFileKinds() override { ::ReleaseRenderFileKinds(); }
};

// What removals ask of the subsystems built on the scene, as far as they
// are built: the camera's projection locks let go of what leaves, and lights
// let go of a removed master light, of removed smoke elements and of removed
// selection sets; the radiosity lists drop a removed light or group.
// The constraints leave a removed element's constraints themselves.
class ProgramSceneOwners : public ConstraintSceneOwners {
 public:
  // The display meshes, so that the purge after a removal (an undone import
  // among them) frees the meshes no group uses: left, they name the model
  // file that went with their groups.
  GroupDisplayMesh* MeshList_First() override { return MeshListFirst(); }
  GroupDisplayMesh* MeshList_Next(GroupDisplayMesh* mesh) override {
    return static_cast<GroupDisplayMesh*>(Atlas::ObjectNodeNext(mesh));
  }
  void MeshList_Unlink(GroupDisplayMesh* mesh) override { MeshListRemove(mesh); }
  void MeshList_Free(GroupDisplayMesh* mesh) override { MeshDelete(mesh); }
  void CLSet_Forget(Atlas::ObjectNode* object, int32_t role, bool recordUndo) override {
    ::CLSet_Forget(object, role, recordUndo);
  }
  void TextureMap_Remove(Atlas::ObjectNode* map, bool recordUndo) override { MapListProvider_RemoveMap(map, recordUndo); }
  void TextureMap_DeleteChannels(Atlas::ObjectNode* map) override { MapListProvider_DeleteChannels(map); }
  void GlowLayers_ForgetElement(Element* element, bool recordUndo) override {
    ::GlowLayers_ForgetElement(element, recordUndo);
  }
  Element* Light_LinkedElement(Element* light) override { return LightOrStageGetMaster(light); }
  void Light_SetLinkedElement(Element* light, Element* linked) override { LightOrStageSetMaster(light, linked); }
  Element* Light_ElementReference(Element* light, int32_t n) override { return LightGetSmokeReference(light, n); }
  void Light_SetElementReference(Element* light, int32_t n, Element* element) override {
    LightSetSmokeReference(light, n, element);
  }
  void SelectionSet_ForgetReferences(Atlas::ObjectNode* set, bool recordUndo) override {
    LightsForgetSelectionSet(static_cast<SelectionSet*>(set), recordUndo);
    EffectorsForgetSet(static_cast<SelectionSet*>(set), recordUndo);
    ForceForgetSet(static_cast<SelectionSet*>(set), recordUndo);
    Dynamics_ForgetSelectionSet(set);
  }
  void Deformers_ForgetGroup(Element* group, bool recordUndo) override { EffectorsForgetGroup(group, recordUndo); }
  void Radiosity_Forget(Element* element, bool recordUndo) override { RadiosityForgetElement(element, recordUndo); }
  Element* RotoscopeLayer_Owner(Atlas::ObjectNode* layer, int32_t* position) override {
    return CameraFindRotoscopeLayer(layer, position);
  }
  bool RotoscopeLayer_RemoveAt(Element* camera, int32_t position) override {
    return CameraRemoveRotoscopeLayerAt(camera, position);
  }
};

// A merged project's projection locks join the open project's, or go when
// the merge fails; the scene's photon bake settings stay as they were,
// whatever the merged lights carried.
class ProgramProjectOwners : public ProjectOpenServices {
 public:
  void LoadSoundFiles() override { ReloadAllSounds(); }
  // The radiosity entries find their elements; the solution at the output
  // place is taken over.
  // A merge's entries join the open project's record after it.
  void RereadRadiosity() override {
    if (!Project_State().merging) RadiosityAfterProjectRead();
  }
  // And the solution follows a project saved in another folder.
  void ProjectWritten(const Atlas::FS_Locator& project) override { RadiosityAfterProjectWritten(project); }
  void SetAsideForMerge() override {
    GlowLayers_SetAsideForMerge();
    RadiositySetAsideForMerge();
    CLSet_SetAside();
    PhotonBakeSettings::SaveBackup();
    Dynamics_SetAsideForMerge();
  }
  void JoinAfterMerge(const std::vector<Element*>&) override {
    GlowLayers_JoinAfterMerge();
    RadiosityJoinAfterMerge();
    CLSet_RestoreAndMerge(true);
    PhotonBakeSettings::RestoreBackup();
    Dynamics_JoinAfterMerge();
  }
  void RestoreAfterFailedMerge() override {
    GlowLayers_RestoreAfterFailedMerge();
    RadiosityRestoreAfterFailedMerge();
    CLSet_RestoreAndMerge(false);
    PhotonBakeSettings::RestoreBackup();
    Dynamics_RestoreAfterFailedMerge();
  }
  // A new project's camera is the one the views look through.
  void MakeViewCamera(Element* camera) override { SetViewElement(camera); }
  // And its movies start from the compressors' defaults.
  void ResetMovieCompressor() override {
    VideoImage::Vid_CompressorQTV::Instance().Init();
    PreviewMovieCompressor().Init();
  }
  // The files an opened project refers to are looked for where they moved.
  std::int32_t ReferencedFileCount() override { return CountProjectFileReferences(); }
  bool CheckReferencedFiles() override { return CheckProjectFiles(Project_State().locator); }
  // Older projects kept the render background in the world.
  void UpdateCameraFromWorld() override { CameraMoveWorldBackground(); }
  // And named no file type with their images.
  void FixOldTextureTypes() override { Project_MarkOldImageFileTypes(); }
  void SetUpWindowsForNewProject() override { ShowViewWindowsForNewProject(); }
  // The windows and palettes come up as the project stored them.
  void FitWindowsToScreen(bool geometryDiffers) override {
    ShowViewWindowsForOpenedProject(geometryDiffers);
    PalettesShowAfterRead(geometryDiffers);
  }
  // A new project's camera and light are placed for what the top and front
  // windows show.
  bool VisibleExtents(double box[6]) override { return ViewWindows_VisibleExtents(box); }
  // The views pan, zoom and fit within the scene as set up.
  void ComputeSceneBounds() override { Scene_UpdateExtents(kBoundsEverything); }
  // New, Open and Close start from the output settings of a fresh start.
  void ResetRenderSettings() override { ResetProjectRenderSettings(); }
  void ResetRadiosity() override { RadiosityNewScene(); }
  // An opened project's effect settings show in their dialog.
  void RefreshEffectSettings() override { EffectDialogShow(); }
  // Elements join the scene without telling the layout window: once a
  // project is made or loaded, its grid is the one the project brought or
  // is built from the scene.
  bool RedrawDeferredLayout() override { return Layout_KeepReadGrid(); }
  std::int32_t LayoutRebuildSteps() override { return 1; }
  void LayoutRebuildStep(std::int32_t) override { Layout_RebuildFromScene(); }
  // Groups that found no model are listed; Cancel stops the opening.
  bool ConfirmGroupsWithoutModel() override { return !AnyGroupUnmatched() || !AskUnmatchedModel(); }
  std::int32_t PlugInInstanceCount() override { return PlugInList_ReadCount(); }
  // The read instances name their owner by kind and number: lights take
  // their flares again, groups their model plug-ins; an instance whose owner
  // is gone, or whose flare fails to start, is freed.  A merge's open
  // project keeps its own instances as they are.
  void ReattachPlugIns() override {
    bool modified = false;
    for (PlugInInstance* p : PlugInList_TakeRead()) {
      if (!RebindReadInstance(p)) {
        PlugInListRemove(p);
        PlugInInstanceFree(p, false);
        modified = true;
      } else if (p->stateFlags & (1u << kPlugInChannelsChanged)) {
        if (LayoutChannelServices* layout = LayoutChannels::Get()) layout->Layout_UpdateElementChannel(p->element, 3010);
        p->stateFlags &= ~(1u << kPlugInChannelsChanged);
        modified = true;
      }
    }
    if (modified) Element_PostChange(39, nullptr, 0x7fffffff);
  }

 private:
  static bool RebindReadInstance(PlugInInstance* p) {
    const std::int16_t kind = p->elementKind;
    Element* owner = kind == kKindLight || kind == kKindGroup ? Element_NthOfKind(kind, StoredNumberOf(p->element)) : nullptr;
    p->element = nullptr;
    if (!owner) return false;
    PlugInRebindLibrary(p);
    p->elementKind = kind;
    if (kind == kKindGroup) {
      p->element = owner;
      p->callback = PlugInHostCallbackModel;
      Element_SetPlugInInstance(owner, p);
      // A project keeps the settings, not the geometry: the group is made
      // again at its next regeneration.
      MarkModelPlugInChange(owner, kModelChangeOwnSettings);
      return true;
    }
    AttachFlareInstance(p, owner);
    if (RestoreLightFlare(owner)) return true;
    p->element = nullptr;
    return false;
  }
};

// A double-clicked element opens the editor its kind and the keys held
// choose (the dialogs answer the change notices themselves).
class ProgramLiveValues final : public DragLiveValueServices {
 public:
  explicit ProgramLiveValues(DragLiveValueServices* elements) : elements_(elements) {}
  void Dialog_ShowLiveValue(Element* element, std::int32_t valueKind, const double value[3]) override {
    if (Group_Record(element)) GroupDialogShowLiveValue(element, valueKind, value);
    else if (Force_Record(element)) ForceDialogDragPoint(element, valueKind, value);
    else if (SmokeRecord(element)) SmokeDialogDragPoint(element, valueKind, value);
    else if (elements_) elements_->Dialog_ShowLiveValue(element, valueKind, value);
  }

 private:
  DragLiveValueServices* elements_;
};

class ProgramDialogs : public ElementEditorServices {
 public:
  bool Element_OpenEditor(Element* element, std::uint32_t request) override {
    return ::Element_OpenEditor(element, request);
  }
};

// Scenes of other formats: FBX through its kit, LightWave through its reader.
class ProgramSceneImports final : public SceneImportServices {
 public:
  bool ImportFbxScene(const Atlas::FS_Locator& scene, bool merge, bool motionOnly) override {
    return FbxSceneImport(scene, merge, motionOnly);
  }
  bool ImportLightWaveScene(const Atlas::FS_Locator& scene, const Atlas::FS_Locator& project) override {
    return LightWaveSceneImport(scene, project);
  }
  bool IsLightWaveScene(const Atlas::FS_Locator& file) override { return LightWaveSceneProbe(file); }
};

// The model translators start and stop around the program's run.
class ProgramTranslators : public TranslatorModuleServices {
 public:
  void TranslatorStartup() override {
    BabelLib::TranslatorStartup();
    BabelLib::RegisterImporters();
    BabelLib::RegisterExporters();
  }
  void TranslatorShutdown() override {
    BabelLib::TranslatorShutdown();
    BabelLib::ReleaseImporters();
  }
};

// What a channel tells the windows that show it: the key channel dialog.
// The path window keeps no channel set of its own yet, so it has no entry to
// drop, select or report.
class ProgramChannelWindows : public ChannelWindowServices {
 public:
  bool KeyChannelDialog_Shows(Channel* channel) override { return ::KeyChannelDialog_Shows(channel); }
  void KeyChannelDialog_Close() override { ::KeyChannelDialog_Close(); }
  bool KeyChannelDialog_ShowsOther(Channel* channel) override { return ::KeyChannelDialog_ShowsOther(channel); }
  bool PathWindow_RemoveChannel(Channel*) override { return false; }
  void PathWindow_Select(Channel*) override {}
  bool PathWindow_HasSelection() override { return false; }
};

// The preferences' icon sizes: the manipulators' (groups 1 to 4) through
// their setters, the light and camera icons' in place.
class ProgramIconSizes : public PrefsIconOwnerServices {
  static constexpr int kEffectorIconGroup = 7;

 public:
  float* IconSizes(int group) override {
    if (group == 5) return gLightIconSizes;
    if (group == 6) return gCameraIconSizes;
    return nullptr;
  }
  bool GetIconSizes(int group, float out[4]) override {
    if (group == kEffectorIconGroup) {
      const float sizes[4] = {float(gEffectorIconSize), 3, 6, float(gEffectorLineWidth)};
      std::copy(sizes, sizes + 4, out);
      return true;
    }
    return Manipulators_GetPrefsSizes(group, out) || PrefsIconOwnerServices::GetIconSizes(group, out);
  }
  // The icons' setters bring every light or camera up to date.
  void SetIconSizes(int group, const float in[4]) override {
    if (group == 5) LightIconSetSizes(in[0], in[1], in[2], in[3]);
    else if (group == kEffectorIconGroup) {
      gEffectorIconSize = in[0];
      gEffectorLineWidth = in[3];
    } else if (group == 6) CameraIconSetSizes(in[0], in[1], in[2], in[3]);
    else if (!Manipulators_SetPrefsSizes(group, in)) PrefsIconOwnerServices::SetIconSizes(group, in);
  }
};

// A gallery entry's group and about box, from the model plug-ins' owners.
class ProgramGalleryEntries : public GalleryEntryServices {
 public:
  Element* GalleryEntry_MakeGroup(PlugInGallery& gallery, std::int32_t entry) override {
    return CreateModelPlugInGroupFrom(gallery, entry);
  }
  void GalleryEntry_ShowAbout(PlugInGallery& gallery, std::int32_t entry) override { ShowPlugInAbout(gallery, entry); }
};

// A preset's missing image or shader is asked about with the verify-file
// dialog, as a texture.
class IBLMissingImagesByVerifyFile : public IBLMissingImageServices {
 public:
  std::int32_t AskForMissingImage(const FWString& prompt, const Atlas::FS_Locator& missing,
                                  Atlas::FS_Locator& located) override {
    VerifyFileServices* verify = VerifyFiles::Get();
    return verify ? verify->VerifyFile(prompt, FWDynamicString(""), 4, missing, located) : kVerifyCancel;
  }
};

}  // namespace

// The morph sets ask which groups a new target file left unpaired.
class UnmatchedTargetQuestion : public MorphQuestionServices {
 public:
  bool AskUnmatchedTarget(Element* modelFile) override { return ::AskUnmatchedTarget(modelFile); }
};

void InstallProgramServices() {
  // The owners below register their steps of the reading's reference
  // resolution: a start again must not run them twice.
  ProjectResolvers_Reset();
  static HandoffFileKinds fileKinds;
  RenderFileKinds::Install(&fileKinds);
  Scene_Start();
  DependencyGraphs::Install(&DependencyGraphSolvers());
  // The constraint kinds in their fixed order, and what the scene and the
  // project reader ask of constraints.
  ConstraintKinds_Register();
  ConstraintCommands_Install();
  // The constraint dialog: made hidden at start-up, closed on a new
  // project, gone at the end.
  ConstraintDialog_Install();
  App_AddStartUpWork(11, ConstraintDialogCreate);
  App_AddResetWork(ConstraintDialogClose);
  App_AddTeardownWork(ConstraintDialogDestroy);
  // New IK Handle binds the handle to the selected chain.
  IKHandleBinding_Install();
  IKHandleDialog_Install();
  IKHandleDisplay_Install();
  App_AddStartUpWork(11, IKHandleDialogCreate);
  App_AddResetWork(IKHandleDialogClose);
  App_AddTeardownWork(IKHandleDialogDestroy);
  WorldDialog_Install();
  App_AddStartUpWork(11, WorldDialogCreate);
  App_AddResetWork(WorldDialogClose);
  App_AddTeardownWork(WorldDialogDestroy);
  ForceDialog_Install();
  App_AddStartUpWork(11, ForceDialogCreate);
  App_AddResetWork(ForceDialogClose);
  App_AddTeardownWork(ForceDialogFree);
  SmokeDialog_Install();
  App_AddStartUpWork(11, SmokeDialogCreate);
  App_AddResetWork(SmokeDialogClose);
  App_AddTeardownWork(SmokeDialogDestroy);
  ConstraintInventory::Install(&ConstraintRegistryServices());
  Rigging::Install(&ConstraintRiggingServices());
  // Display meshes and written objects follow their skins' bones.
  Skins::Install(&BoneWeightSkinServices());
  static UnmatchedTargetQuestion morphQuestions;
  MorphQuestions::Install(&morphQuestions);
  SkinRecords::Install(&SkinBoneRecordServices());
  // The Bones deformers fetch their bones from the bone effectors.
  DeformerBoneHost::Install(&EffectorBoneHostServices());
  // The scene tells the plug-in host of channel changes of plug-in groups.
  PlugInHost_Install();
  ShaderDialogs_Install();
  static ProgramSceneOwners sceneOwners;
  SceneOwners::Install(&sceneOwners);
  // Whatever path frees an element, the records that keep its address for
  // evaluation and the render hand-off let go of it.
  for (ElementDeletedHolder holder : {&RadiosityElementDeleted, &GlowLayers_ElementDeleted, &ConstraintsElementDeleted,
                                      &IKHandlesElementDeleted, &MorphTargetsElementDeleted, &EffectorsElementDeleted})
    ElementDeleted_AddHolder(holder);
  // The scene's use counts, mesh copies and deformation passes of the
  // display meshes.
  static DisplayMeshLibrary displayMeshes;
  DisplayMeshes::Install(&displayMeshes);
  static ProgramProjectOwners projectOwners;
  ProjectOpen::Install(&projectOwners);
  ProjectRender_Install();
  Cameras_Install();
  Lights_Install();
  Sounds_Install();
  Smoke_Install();
  SmokeRecords_Install();
  ViewToolRoutes_Install();
  LightFlarePhoton_Install();
  ObjectFileRecords_Install();
  Effectors_Install();
  CameraMotionLens_Install();
  ToolPicks_InstallLists();
  ElementDialogs_InstallLiveValues();
  // The group dialog shows a dragged group's values; the element dialogs
  // the other kinds'.
  static ProgramLiveValues liveValues(DragLiveValues::Get());
  DragLiveValues::Install(&liveValues);
  Groups_Install();
  GroupScene_Install();
  // The radiosity lists answer the scene, views and render; a new project
  // starts with empty lists.
  Radiosity_Install();
  App_AddStartUpWork(11, RadiosityStartUp);
  App_AddResetWork(RadiosityNewScene);
  App_AddTeardownWork(RadiosityTeardown);
  // The shaded views' group textures.
  GroupTextures_Install();
  App_AddResetWork(GroupTextures_Forget);
  App_AddTeardownWork(GroupTextures_Forget);
  Materials_Install();
  // Model files: the kind that names an object file and owns its groups.
  static ModelFileKindRoutines modelFileKind;
  Element_SetKindRoutines(kKindModelFile, &modelFileKind);
  static ModelFileSpecs modelFileSpecs;
  ModelFiles::Install(&modelFileSpecs);
  // The hand-off pools the frame's FACT records through the files' writers.
  static FactRecordWriters factWriters;
  FactRecords::Install(&factWriters);
  // The deformer kinds and the deformers' services.
  Deformers_Install();
  Worlds_Install();
  Forces_Install();
  ForcePrimitives_Install();
  SmokePrimitives_Install();
  IKHandles_Install();
  IKHandlePrimitives_Install();
  Dynamics_Install();
  // Picks and rectangle selections reach the scene's selection list.
  Selection::Install(&Selection_Service());
  // A new project and the end of the program let go of the locks before the
  // elements they name go.
  App_AddResetWork(CLSet_FreeAll);
  App_AddTeardownWork(CLSet_FreeAll);
  static ProgramGalleryEntries galleryEntries;
  GalleryEntries::Install(&galleryEntries);
  // The element dialogs are made, hidden, at start-up, let go of the old
  // project's element (hidden) on a new one, and go at the end.
  static ProgramDialogs dialogs;
  ElementEditors::Install(&dialogs);
  App_AddStartUpWork(11, CreateCameraDialog);
  // The four view windows: made hidden at start-up, shown for a project.
  ViewWindows_Install();
  // Their drags, nudges and scene bounds.
  InteractiveDisplay_Install(true);
  // The camera and light icons are drawn and picked with the display's
  // primitives.
  IconShapes::Install(&ProgramIconShapes());
  // The camera and light icon models must load before any view shows one.
  App_AddStartUpWork(kIconsStartUpStep, App_LoadIconBodies);
  // The layout and path windows after them, with the layout grid's services.
  TimelineWindows_Install();
  App_AddResetWork(CloseCameraDialog);
  App_AddTeardownWork(DestroyCameraDialog);
  App_AddStartUpWork(11, GroupDialogStartup);
  App_AddResetWork(CloseGroupDialog);
  App_AddTeardownWork(GroupDialogShutdown);
  GroupDialog_Install();
  App_AddStartUpWork(11, ModelDialogStartup);
  App_AddResetWork(CloseModelDialog);
  App_AddTeardownWork(ModelDialogShutdown);
  ModelDialog_Install();
  App_AddStartUpWork(11, DeformDialogInit);
  App_AddResetWork(DeformDialogReset);
  App_AddTeardownWork(DeformDialogShutdown);
  DeformDialog_Install();
  App_AddStartUpWork(11, SkinDialogStartup);
  App_AddResetWork(CloseSkinDialog);
  App_AddTeardownWork(SkinDialogShutdown);
  SkinDialog_Install();
  App_AddStartUpWork(11, MorphDialogInit);
  App_AddResetWork(CloseMorphDialog);
  App_AddTeardownWork(MorphDialogShutdown);
  MorphDialog_Install();
  App_AddStartUpWork(11, ShowSoundDialog);
  App_AddResetWork(SoundDialogHide);
  App_AddTeardownWork(DestroySoundDialog);
  SoundDialog_Install();
  App_AddStartUpWork(11, CreateLightDialog);
  App_AddResetWork(CloseLightDialog);
  App_AddTeardownWork(DestroyLightDialog);
  App_AddStartUpWork(11, CreateEffectorDialog);
  App_AddResetWork(CloseEffectorDialog);
  App_AddTeardownWork(DestroyEffectorDialog);
  // The texture dialog: made hidden at start-up, emptied and hidden on a new
  // project.
  App_AddStartUpWork(11, TextureDialog_Create);
  App_AddResetWork(TextureDialog_Hide);
  App_AddTeardownWork(TextureDialog_Close);
  // The material dialog: made hidden at start-up, let go of its element on
  // a new project; the layout grid and the editor door reach it by its slot.
  MaterialDialog_Install();
  App_AddStartUpWork(11, CreateLightingStageDialog);
  App_AddResetWork(CloseLightingStageDialog);
  App_AddTeardownWork(DestroyLightingStageDialog);
  App_AddStartUpWork(11, TimeMarkerDialog_Create);
  App_AddResetWork(TimeMarkerDialog_Hide);
  App_AddTeardownWork(TimeMarkerDialog_Destroy);
  // The deformer table, the plug-in galleries and the layer sets.
  ProgramStartUpSteps_Install();
  App_AddStartUpWork(11, CreateRenderDialog);
  App_AddResetWork(RenderDialogRefresh);
  App_AddTeardownWork(DestroyRenderDialog);
  RenderDialog_Install();
  // The effect settings and their dialog live until the program ends.
  EffectSettings_Install();
  App_AddTeardownWork(EffectDialogDestroy);
  App_AddTeardownWork(EffectSettingsDestroy);
  App_AddStartUpWork(11, CreateGlobalIlluminationDialog);
  App_AddResetWork(HideGlobalIlluminationDialog);
  App_AddTeardownWork(DestroyGlobalIlluminationDialog);
  GIDialogs_Install();
  TextureLists_Install();
  MissingFileMaps_Install();
  static IBLMissingImagesByVerifyFile iblMissingImages;
  IBLMissingImages::Install(&iblMissingImages);
  IBLLoadDialog_Install();
  IBLSaveDialog_Install();
  // The environment dialog and the IBL palette, made hidden at start-up.
  EnvironmentDialog_Install();
  // The Edit menu's paste of materials, texture maps and camera settings.
  MaterialClipboardPaste_Install();
  CameraSettingsClipboardPaste_Install();
  // The material links leave the tool mode once they changed the scene.
  static struct : MaterialLinkShellServices {
    void App_CancelToolMode(bool restorePrevious) override { ::App_CancelToolMode(restorePrevious); }
  } materialLinkShell;
  MaterialLinkShell::Install(&materialLinkShell);
  Undo_InstallStore();
  Files_InstallUndoTransfers();
  // The forms other records embed, and the scratch file of copy and paste.
  Files_InstallProjectChunks();
  // Once the "Temp" folder is known.
  App_AddStartUpWork(11, +[] {
    ScratchFile_RemoveStale();
    return true;
  });
  Files_InstallObjectElementReaders();
  // Projects read and write their elements.
  ProjectElementChunks_Register();
  GlowLayerChunks_Register();
  GlowLayers_InstallUndo();
  // And their render settings and movie options, with the hand-off's parts.
  RenderSettingsChunks_Register();
  MovieOptionChunks_Register();
  SelectionSetChunks_Register();
  PlugInListChunks_Register();
  IBLProjectState_Register();
  NetworkRenderSettings_Install();
  VideoImage::Vid_RegisterEngines();
  Feedback_Install();
  ShellAlerts_Install();
  ShellServices_Install();
  static ProgramTranslators translators;
  TranslatorModule::Install(&translators);
  TranslatorDialogs_Install();
  // The 3-D text tool sets itself up on its first use and shows that on the
  // splash, which is gone by then unless the start-up runs it.
  Glyphar::TextToolSetStatusSink([](const char* text) {
    if (SplashServices* splash = Splash::Get()) splash->Splash_SetText(FWDynamicString(text));
  });
  Glyphar::TextTool_Install();
  App_AddTeardownWork(Glyphar::TextToolTeardown);
  MotionImports_Install();
  // File > Open and the merge read LightWave and FBX scenes through it.
  static ProgramSceneImports sceneImports;
  SceneImports::Install(&sceneImports);
  static ProgramIconSizes iconSizes;
  PrefsIconOwners::Install(&iconSizes);
  Splash_Install();
  SmallDialogs_Install();
  // Once the program's folders are known.
  App_AddStartUpWork(1, +[] {
    RegisterFavouriteFolders();
    return true;
  });
  // The modify-axis dialog: made hidden at start-up, hidden on a new
  // project, gone at the end.
  App_AddStartUpWork(11, ModAxis_Create);
  App_AddResetWork(ModAxis_Hide);
  App_AddTeardownWork(ModAxis_Destroy);
  // The offset key dialog: the same life; its settings start anew with the
  // program, not with each project.
  App_AddStartUpWork(11, +[] {
    OffsetKeyDialog_ResetSettings();
    return OffsetKeyDialog_Create();
  });
  App_AddResetWork(OffsetKeyDialog_Hide);
  App_AddTeardownWork(OffsetKeyDialog_Delete);
  OffsetKeyDialog_Install();
  // The Shockwave 3D export dialog: the same life; a new document starts
  // with the default export options.
  ShockWaveDialog_Install();
  // The layout window's custom channel choice.
  CustomChannelDialog_Install();
  // The key channel dialog: made hidden at start-up, closed on a new
  // project (its channel goes with the old one), gone at the end.
  App_AddStartUpWork(11, KeyChannelDialog_Create);
  App_AddResetWork(KeyChannelDialog_Close);
  App_AddTeardownWork(KeyChannelDialog_Delete);
  static ProgramChannelWindows channelWindows;
  ChannelWindows::Install(&channelWindows);
  // The selection-sets dialog: the same life; its lists follow the sets.
  App_AddStartUpWork(11, SelectionSetDialog_Create);
  App_AddResetWork(SelectionSetDialog_Hide);
  App_AddTeardownWork(SelectionSetDialog_Delete);
  SelectionSetDialog_Install();
  TWEventDispatcher_Install();
  ModifierKeys_Install();
  PaletteRecord_Install();
  WorkspacePreferences_Install();
  LayoutWindowState_Install();
  SceneCommands_Install();
  Palettes_Install();
  StrengthPalette_Install();
  IBLPalette_Install();
  // The camera window draws projected maps through the image display.
  ImageDisplay_Install();
  DisplayWindowMenu_Install();
  // Plug-in dialogs draw their OpenGL views in the engine's window contexts.
  GL_InstallWindowContextService();
  // Last of the view factories, after every one made before main.
  TW_LinkGLViewFactory();
}
