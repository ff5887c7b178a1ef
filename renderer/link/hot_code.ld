/* The hot paths of a frame, each in a block of its own at a page boundary
   with its functions caller before callee, so that the first-level
   instruction cache sets they take do not hang on the size of unrelated code
   linked before them.  The renderer is compiled with -ffunction-sections; a
   name that no longer matches only drops that function back into .text.
   Cold parts (.text.unlikely.*) stay out. */
SECTIONS
{
  /* The per-pixel path; its code fills most of the cache. */
  .text.pixel : ALIGN(4096)
  {
    *(.text._Z14ListBandFacetsRK12ShadeContextRSt6vectorIP5FacetSaIS4_EE*)
    *(.text._ZN12_GLOBAL__N_19DrawFacetERNS_13PriorityStateENS_9ProcedureEiij*)
    *(.text._Z10WalkBlocksIZN12_GLOBAL__N_111PaintOpaqueILi4EEEvR12ShadeContextbbEUlRK10PaintBlockE_EvS3_iT_*)
    *(.text._Z9UEAbortedv*)
    *(.text._Z8PollHostSt8optionalIjE*)
    *(.text._Z9CalcColorP12ShadeContextiiii*)
    *(.text._ZN13StepperCursor4ReadEiffPf*)
    *(.text._Z11EvalStepperRK7Stepperbff*)
    *(.text._Z7CalcPosPK5FacetPdS2_S2_dd*)
    *(.text._ZN12_GLOBAL__N_16ViewOfEP13ShaderVarsRec*)
    *(.text._Z6CalcUVPK6UVDataddPfS2_*)
    *(.text._Z11CalcTextureP13ShaderVarsRecbbPKf*)
    *(.text._ZN12_GLOBAL__N_18ApplyMapEP13ShaderVarsRecb*)
    *(.text._Z14SampleMapColorPK9MapBufferPffffffPjfP7PageSet*)
    *(.text._ZN12_GLOBAL__N_110GatherWithINS_L10kReadColorMUlRT_llPfE_EEENS_8GatheredER14MapTexelReaderPK9MapBufferffffPjNS_8WeighingES1_*)
    *(.text._ZN14MapTexelReader8NewBlockEllll*)
    *(.text._ZN14MapTexelReader9ReadEntryEP14CachePageEntryimPf*)
    *(.text._ZN14MapTexelReader9SeamBlockEllll*)
    *(.text._ZN14MapTexelReader15FirstInQuadrantEillPf*)
    *(.text._ZN14SharedMapPages3ForEPK9MapBuffer*)
    *(.text._Z14TakeThreadHoldP14CachePageEntry*)
    *(.text._Z14ReleasePageSetP7PageSet*)
    *(.text._ZN12_GLOBAL__N_112ColourResultERKNS_8GatheredEPK9MapBufferPfffb*)
    *(.text._Z19CalcBumpFourSamplesP13ShaderVarsRec*)
    *(.text._Z10MapHeightsPK13TextureMapRecPA2_KfifffPjPfP7PageSet*)
    *(.text._Z9ApplyBumpP13ShaderVarsRecffffPfS1_S1_*)
    *(.text._Z8XYZ2Seedddd*)
    *(.text._Z16ApplyShaderColorPfPKfj*)
    *(.text._Z11ApplyShaderP13ShaderVarsRecPfjj*)
    *(.text._Z9CalcShadeP13ShaderVarsRec*)
    *(.text._Z9CalcLightP13ShaderVarsRecP8LightRecfff*)
    *(.text._Z15GetLightDropoffPK8LightRecd*)
    *(.text._Z13GroupExcludedPK8GroupRecPK8LightRec*)
    *(.text._Z21SetupEdgeTransparencyP13ShaderVarsRec*)
    *(.text._Z16CalcTransparencyP13ShaderVarsRec*)
    *(.text._Z15CalcFresnelTermP13ShaderVarsRec*)
    *(.text._Z9ShadeRaysP13ShaderVarsRec*)
    *(.text._Z15AntialiasedRaysP13ShaderVarsRec*)
    *(.text._Z12FinishSampleP12ShadeContextiibff*)
    *(.text._Z7To12Bitf*)
    *(.text._ZN12_GLOBAL__N_112PlainAverageILi16EEEvPKPKhPhPj*)
    *(.text._Z10FixDPixelsPKPhS_i*)
    *(.text._Z15ReduceBy2PixelsPKhS0_Phi*)
    *(.text._Z14GetSlabCountMPP12ShadeContextPPf*)
  }
  /* A ray's walk of the frame's tree and its leaf test, which every cast
     ray and shadow ray takes. */
  .text.ray : ALIGN(4096)
  {
    *(.text._Z7CastRayP9RayRecord*)
    *(.text._Z15RayBoxIntersectPKdS0_S0_S0_PdS1_*)
    *(.text._Z16RayNodeIntersectP9RayRecordP7BSPLeafPP8GroupRec*)
    *(.text._ZN12_GLOBAL__N_113QuadLanesAvx2EPK9RayRecordPK7BSPLeafjP11LaneFigures*)
    *(.text._Z14RecordFacetHitP9RayRecordP5FacetRK8FacetHit*)
    *(.text._Z9AddVolumeP10VolumeListP8GroupRec*)
    *(.text._Z10CopyVolumeP10VolumeListPKS_*)
  }
  /* The area light's soft-shadow sampler of a point: weighing its cells,
     the budget walk, the samples and sub-cells between the rays it casts,
     then those rays. */
  .text.soft_shadow : ALIGN(4096)
  {
    *(.text._Z16SampleSoftShadowP13ShaderVarsRecP8LightReci*)
    *(.text._Z11SampleBoundP19CLightSoftShadowRecP8LightRecb*)
    *(.text._ZN12_GLOBAL__N_110SampleAreaEP19CLightSoftShadowRecP8LightRecb*)
    *(.text._ZN15CLightHighlight5GivesEPK8LightRecPK13ShaderVarsRec*)
    *(.text._ZNK10TCellLanes4FitsEPK7TSamplejRK9CellFramed*)
    *(.text._ZNK13TCellProducts4FitsEPK7TSamplej*)
    *(.text._ZN12_GLOBAL__N_118WeighLaneCellsAvx2ERK19CLightSoftShadowRecP7TSamplejRKNS_5FrameE*)
    *(.text._ZN12_GLOBAL__N_118AimLaneCellsAvx512ERK10TCellLanesR12TCellTargetsjjRKNS_5FrameE*)
    *(.text._ZN12_GLOBAL__N_110BudgetWalk4PlanEPNS_4TurnE*)
    *(.text._ZN12_GLOBAL__N_110BudgetWalk12PlanRoundingEPNS_4TurnE*)
    *(.text._ZN12_GLOBAL__N_124SampleTurnsShadowedPlainEP19CLightSoftShadowRecP8LightRecPKNS_4TurnEjRKNS_5FrameE*)
    *(.text._ZN12_GLOBAL__N_111ExecMSampleEP19CLightSoftShadowRecP8LightRecP7TSampleibRKNS_5FrameE*)
    *(.text._ZN12_GLOBAL__N_110WeighCellsEP19CLightSoftShadowRecP8LightRecP7TSamplejRKNS_5FrameE*)
    *(.text._ZN12_GLOBAL__N_119WeighPlainCellsAvx2ERK19CLightSoftShadowRecP7TSamplejRKNS_5FrameE*)
    *(.text._ZN12_GLOBAL__N_110ExecSampleILb1ELb1EEEbP19CLightSoftShadowRecP8LightRecP7TSamplePKd*)
    *(.text._ZN12_GLOBAL__N_110ExecSampleILb0ELb1EEEbP19CLightSoftShadowRecP8LightRecP7TSamplePKd*)
    *(.text._ZN12_GLOBAL__N_121SampleTurnsUnshadowedEP19CLightSoftShadowRecP8LightRecPKNS_4TurnEjRKNS_5FrameE*)
    *(.text._Z9CloseSumsP19CLightSoftShadowRec*)
    *(.text._Z5CloseP15SoftShadowAccumPKd*)
    /* The shadow rays it casts, from their entry to their leaf visit (the
       walk's tests are in .text.ray): the sampler's figures are judged
       against them. */
    *(.text._Z16AliasedShadowRayP13ShaderVarsRecP8LightRecPKdS4_Pf*)
    *(.text._ZN12_GLOBAL__N_112TraceSegmentEP13ShaderVarsRecP8LightRecPKdS5_Pf*)
    *(.text._Z19PrepareShadowRecordP13ShaderVarsRecPKdS2_f*)
    *(.text._Z12NewShadowRayi*)
    *(.text._Z22ShadowRayNodeIntersectP8LightRecP9RayRecordP7BSPLeafPf*)
    *(.text._ZN12_GLOBAL__N_114ShadowRayStopsEP8LightRecP9RayRecordP5FacetRK8FacetHitPf*)
    /* Up to a page boundary: the code after the block keeps its place when
       the sampler's grows or shrinks. */
    . = ALIGN(4096);
  }
}
INSERT BEFORE .text;
