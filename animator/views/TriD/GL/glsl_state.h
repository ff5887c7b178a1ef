#pragma once
// The small GLSL library of the shader material: shader objects, programs
// and their manager, the process-wide GLSL state that owns the one program,
// and the table of named uniform variables the engine fills before drawing.
// Problems are printed to the standard output; nothing throws.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "animator/views/TriD/trid_math.h"

namespace Engine3D {

// Whether GLSL can be used (decided once per process, printing the driver's
// strings and the verdict).
bool GLSL_Available();
// Whether that was decided already (it prints only then).
bool GLSL_AvailabilityChecked();

class glShaderObject {
 public:
  virtual ~glShaderObject();
  // Borrows the text.
  void AttachText(const char* text);
  bool CompileText();
  std::string CompileReport();
  int Kind() const { return kind_; }
  bool IsCompiled() const { return compiled_; }
  unsigned Object() const { return object_; }

 protected:
  explicit glShaderObject(int kind);
  int kind_;            // 1 vertex, 2 fragment
  unsigned object_ = 0;
  bool compiled_ = false;
  const char* text_ = nullptr;

  friend class glShader;
};

class aVertexShader : public glShaderObject {
 public:
  aVertexShader();
};

class aFragmentShader : public glShaderObject {
 public:
  aFragmentShader();
};

class glShader {
 public:
  glShader();
  ~glShader();
  glShader(const glShader&) = delete;
  glShader& operator=(const glShader&) = delete;

  void AppendObject(glShaderObject* object);
  bool LinkObjects();
  std::string LinkReport();
  void Use();
  void Unuse();
  bool PutFloat(const char* name, float value);
  bool PutVec3(const char* name, float x, float y, float z);
  bool PutInt(const char* name, int value);
  bool PutFloats(const char* name, int count, const float* values);
  bool PutInts(const char* name, int count, const int* values);
  bool PutSampler(const char* name, int unit);
  bool IsLinked() const { return linked_; }
  void SetOwnsObjects(bool owns) { ownsObjects_ = owns; }

 private:
  int Location(const char* name);
  unsigned program_ = 0;
  std::vector<glShaderObject*> objects_;
  bool linked_ = false, usable_ = true, ownsObjects_ = false;
};

class glShaderManager {
 public:
  ~glShaderManager();
  // Null when a text does not compile; a program that fails to link is
  // returned (and never used).
  glShader* MakeProgram(const char* vertexText, const char* fragmentText);

 private:
  std::vector<glShader*> programs_;
};

namespace ManagerGLSL {

using Value = std::variant<int, float, Fxyz, std::vector<int>, std::vector<float>>;

int& IntVar(const char* name);
float& FloatVar(const char* name);
Fxyz& VectorVar(const char* name);
std::vector<int>& IntArray(const char* name);
std::vector<float>& FloatArray(const char* name);
void SetIntElement(const char* name, int index, int value);
void SetFloatElement(const char* name, int index, float value);
// The table in name order.
const std::map<std::string, Value>& Table();
bool UploadVariables();

}  // namespace ManagerGLSL

class GLSLState {
 public:
  static void Start();
  static bool HasProgram();
  // On: the program is used, `lightUniforms` fills the light uniforms and
  // every variable is uploaded (the program is left again on failure).
  static void Bind(bool on, const std::function<void()>& lightUniforms);
  static void Release();
  static glShader* Program();
  static bool IsStarted();
};

}  // namespace Engine3D
