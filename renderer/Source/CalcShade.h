#pragma once
// The surface shading functions: a sample's colour, opacity and transmission
// from its attributes, the lights and the fog.  Each works on the sample
// record and changes the attribute block it points at, so callers hand them a
// working copy.
struct ShaderVarsRec;

// Tints and edge transparency before lighting; SetupShading also applies
// the shadow amount to opacity and alpha when the group asks for it.
void SetupShading(ShaderVarsRec* sample);
void SetupEdgeTransparency(ShaderVarsRec* sample);
// Folds the opacity word into the transmission words; 1 - opacity.
float SetupTransparency(ShaderVarsRec* sample);
// Transparency with edges and volume absorption from the group's own block.
void SetupVolumeTransparency(ShaderVarsRec* sample);
// The edge transparency for the cosine between normal and view.
void CalcEdgeOpacity(ShaderVarsRec* sample, float cosine);
// The sample's opacity and transmission; false when it is invisible.
bool CalcTransparency(ShaderVarsRec* sample);
// The lit colour added into the record; the sample's alpha (0 when the
// colour came another way).
float CalcShade(ShaderVarsRec* sample);
void ShadeFog(ShaderVarsRec* sample);
// The glow pass's colour: the glow of the layer's group, black for others.
void ShadeGlow(ShaderVarsRec* sample);
// The transmitted fraction of a surface with Fresnel transmission (1 when
// it asks for none); Fresnel reflectivity raises the reflectivity words.
float CalcFresnelTerm(ShaderVarsRec* sample);
