#pragma once
// What the renderer's input side and process use of the output stage.
#include <cstdint>

#include "renderer/Source/LaterStage.h"

struct GroupRec;
struct LightRec;
struct ShaderVarsRec;
struct LRect;
struct ShadeContext;
struct UFFileRec;

// The frame's layer output: set up before the frame is prepared, written
// after a glow record, freed at the end of the frame.
void SetupLayers();
// Post-processes the layers of the record and writes the PSD.
void LayersWritePSD();
void FinishLayers();
// Has the host add the frame's written image to the job's movie (the image
// is deleted once it is added), or compress the frame's picture file.
void CompressFrame(UFFileRec* frame, UFFileRec* output);
// Bytes of cache pages the frame's layer output will use (its
// layerCacheNeed); 0 while layers are off.
std::int64_t LayerCacheNeed();
// Bytes the frame writers have written in this job.
std::int64_t FrameWriterBytes();
// A copied group joins the layer sets of the given membership record (the
// layer data of the group it copies).
void CopyGroupLayers(GroupRec* group, void* membership);
// Reads a group's 'layr' override record (its tag consumed) into its layer data.
void ReadGroupLayers(GroupRec* group);
// Removes the group from its layer sets and frees its membership record.
void DoneGroupLayers(GroupRec* group);
// Whether a light's photon settings need the ray tracer.
LATER_STAGE bool CheckPhotonLights();

// The frame output: opened once per output frame, written band by band (rows
// of 32-bit pixels: alpha, red, green, blue), closed also after an abort.
void OpenOutput(UFFileRec* output);
void WriteImage(UFFileRec* output, unsigned char** rows, const LRect* band, bool hasContent, bool showProgress);
// A band of the slab's pixel rows from its row `first` (ColorRows + first):
// the EFX writer reads the shading stage's layer rows of the same band.
void WriteSlabImage(UFFileRec* output, const ShadeContext& ctx, std::int32_t first, const LRect* band, bool hasContent,
                    bool showProgress);
void CloseOutput(UFFileRec* output);
// Whether the frame's writer is worth handing a slab's rows in bands while
// the slab is still being shaded (its compression is long), and takes them
// so: bands in order give the file one band gives.
bool OutputWritesWhileShading();
// Turns the slab's subpixels into its output pixels, in place: rows 0 to
// PixelRect.height - 1 of ColorRows hold the pixels afterwards.  The title
// suffix is appended to the status title (null: none).
void ThirdPass(ShadeContext* ctx, const unsigned char* titleSuffix);
// Layered output: around each shading pass of a slab, after each slab, and
// whether a group is pseudo-transparent for it.
void AddSlab2Layers(ShadeContext* ctx, std::int32_t pass, bool before, bool last);
void WriteLayers(ShadeContext* ctx);
bool IsPseudoTrans(const GroupRec* group);
// The thread's layer pixel: cleared at the start of a sample; value slot
// 1-16 set to (a, r, g, b) (-1 when the layers output is off or the slot is
// not 1 to 16); the finished sample handed to the layer sets; copied to
// another position a transparent or glowing facet covers.
void InitLayersPixel(std::uint32_t thread);
std::int32_t AddLayerValue(std::int32_t slot, float r, float g, float b, float a, std::uint32_t thread);
std::int32_t AcceptLayerPixel(ShaderVarsRec* sample);
// The layer shaders' callback on the calling thread's pixel.
std::int32_t TWLayerShade(std::int32_t kind, std::int32_t index, void* data);
void CopyLayersPixel(std::int32_t x, std::int32_t y, std::uint32_t thread);
// Adds, for each of the group's light-attached records that belong to the
// light, its contribution at the sample to the luminance words (three floats),
// weighted by the diffuse colour.
LATER_STAGE void AddLightAttachments(ShaderVarsRec* sample, LightRec* light, float luminance[3]);
