#pragma once
// The host callbacks shader plug-ins are handed: memory from the budget,
// the lights reaching the sample being shaded, a plain walk over the
// scene's lights, and rays from the sample.  Each finds its sample and
// shader through the calling thread's slots (ShaderLifecycle.h).
#include <cstdint>

struct GroupRec;
struct LightRec;

void* ShaderHostMalloc(std::int64_t size);
void ShaderHostFree(void* block);
void ShaderHostLight(void** cursor, std::int32_t* diffuse, std::int32_t* specular, float* value, float* directionX,
                     float* directionY, float* directionZ, float* red, float* green, float* blue);
void ShaderHostLightInfo(void** cursor, void** light);
void ShaderHostCastRay(float colour[3], double* distance, double originX, double originY, double originZ,
                       double directionX, double directionY, double directionZ);

// The empty host call of old-interface plug-in map entries (kinds 2 and 3):
// this renderer makes no such call.
void NoOpHostCallbackSetter(struct ShaderVarsRec* sample, struct GroupAttachment* entry);
