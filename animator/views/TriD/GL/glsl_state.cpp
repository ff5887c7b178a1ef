/*
 * Builds the process's single shader program from two text resources and feeds it from a table of
 * named values. GLSLState::Start asks for availability, reads the texts and has the manager
 * compile and link them; callers fill the ManagerGLSL table, and Bind(true) uses the program and
 * uploads the table into it. Availability, state and table are function-local statics shared by
 * the whole process without locking, so calls must not overlap between threads. The GL calls act
 * on the current context, so one must be current before Start. Release drops the program but keeps
 * the table and the availability verdict.
 */
#include "animator/views/TriD/GL/glsl_state.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstring>

#include "animator/views/TriD/GL/gl_context.h"
#include "base/files/resource_file.h"
#include "base/fourcc.h"

namespace Engine3D {

namespace {

// Filled once by GLSL_Available; geometry and gpuShader4 are recorded but take no part in the
// verdict.
struct Availability {
  bool checked = false, available = false, geometry = false, gpuShader4 = false;
};

Availability& Avail() {
  static Availability a;
  return a;
}

// Prints a pending GL error with where it was found; 1 when there was one.
int CheckGLError(const char* file, int line) {
  const GLenum error = glGetError();
  if (error == GL_NO_ERROR) return 0;
  const GLubyte* text = gluErrorString(error);
  if (text)
    std::printf("GL Error #%d (%s) in File %s, at line %d\n", int(error), reinterpret_cast<const char*>(text), file,
                line);
  else
    std::printf("GL Error #%d (no message available) in File %s, at line %d\n", int(error), file, line);
  glGetError();
  return 1;
}
// A macro, so that __LINE__ is the line of the check and not one inside the helper.
#define CHECK_GL_ERROR() CheckGLError("glsl_state.cpp", __LINE__)

// The two texts stay here because the shader objects borrow their pointers. The program belongs to
// the manager, so this pointer must be cleared whenever the manager goes.
struct State {
  bool initialised = false;
  std::unique_ptr<glShaderManager> manager;
  glShader* program = nullptr;
  std::vector<char> vertex, fragment;
};

State& St() {
  static State state;
  return state;
}

std::map<std::string, ManagerGLSL::Value>& Vars() {
  static std::map<std::string, ManagerGLSL::Value> vars;
  return vars;
}

// Finds the value or makes a default one. A name asked for as another type loses its old value:
// after IntVar("a") = 3, FloatVar("a") starts at 0 and the int is gone. A returned reference
// survives later insertions, since map nodes do not move, but not such a change of type.
template <typename T>
T& Entry(const char* name) {
  auto& vars = Vars();
  auto it = vars.find(name);
  if (it == vars.end() || !std::holds_alternative<T>(it->second)) it = vars.insert_or_assign(name, T{}).first;
  return std::get<T>(it->second);
}

// A resource's bytes with a closing NUL; empty without the resource.
std::vector<char> ReadText(int id) {
  std::vector<char> text;
  Handle handle = GetResource(Atlas::MakeFourCC("GLSL"), id);
  if (!handle) return text;
  const std::uint32_t size = GetHandleSize(handle);
  text.assign(handle->data, handle->data + size);
  // With the NUL a resource that was found is never empty, even one of zero bytes, so an empty
  // result means that there was none.
  text.push_back('\0');
  ReleaseResource(handle);
  return text;
}

}  // namespace

bool GLSL_AvailabilityChecked() { return Avail().checked; }

bool GLSL_Available() {
  Availability& a = Avail();
  if (a.checked) return a.available;
  // Set before the checks, so the first verdict stands for the whole process, a negative one too.
  // The first call therefore needs a current context with its entry points loaded.
  a.checked = true;
  auto str = [](GLenum name) {
    const GLubyte* s = glGetString(name);
    return s ? reinterpret_cast<const char*>(s) : "";
  };
  std::printf("OpenGL Vendor: %s\n", str(GL_VENDOR));
  std::printf("OpenGL Renderer: %s\n", str(GL_RENDERER));
  std::printf("OpenGL Version: %s\n\n", str(GL_VERSION));
  a.geometry = ExtensionSupported("GL_EXT_geometry_shader4");
  a.gpuShader4 = ExtensionSupported("GL_EXT_gpu_shader4");
  if (!ExtensionSupported("GL_ARB_fragment_shader")) {
    std::printf("[WARNING] GL_ARB_fragment_shader extension is not available!\n");
  } else if (!ExtensionSupported("GL_ARB_vertex_shader")) {
    std::printf("[WARNING] GL_ARB_vertex_shader extension is not available!\n");
  } else if (!ExtensionSupported("GL_ARB_shader_objects")) {
    std::printf("[WARNING] GL_ARB_shader_objects extension is not available!\n");
  } else {
    // The extension names alone are not enough: GLEW's function pointers are null until loaded,
    // and calling through a null one would crash.
    a.available = glCreateShader && glCreateProgram;
    if (a.available) std::printf("[OK] OpenGL Shading Language is available!\n\n");
  }
  std::fflush(stdout);
  return a.available;
}

glShaderObject::glShaderObject(int kind) : kind_(kind) {}

glShaderObject::~glShaderObject() {
  if (object_ && GLSL_Available()) glDeleteShader(object_);
}

void glShaderObject::AttachText(const char* text) { text_ = text; }

// Needs both a GL object and a text. Without them it returns false and leaves compiled_ as it was.
bool glShaderObject::CompileText() {
  if (!GLSL_Available() || !text_ || !object_) return false;
  const GLint length = GLint(std::strlen(text_));
  glShaderSource(object_, 1, &text_, &length);
  glCompileShader(object_);
  GLint status = 0;
  glGetShaderiv(object_, GL_COMPILE_STATUS, &status);
  CHECK_GL_ERROR();
  compiled_ = status != 0;
  return compiled_;
}

std::string glShaderObject::CompileReport() {
  if (!GLSL_Available()) return "[e00] GLSL is not available!";
  if (!object_) return "[e01] Not a valid program object!";
  GLint length = 0;
  glGetShaderiv(object_, GL_INFO_LOG_LENGTH, &length);
  // The length counts the closing NUL, so 1 means an empty log. With a length of 12, GL writes 11
  // characters and the NUL, and the resize to 11 drops the NUL from the string.
  if (length <= 1) return "[e06] Compiler log is not available!";
  std::string log(std::size_t(length), '\0');
  GLsizei written = 0;
  glGetShaderInfoLog(object_, length, &written, log.data());
  log.resize(std::size_t(written));
  return log;
}

aVertexShader::aVertexShader() : glShaderObject(1) {
  if (GLSL_Available()) object_ = glCreateShader(GL_VERTEX_SHADER);
}

aFragmentShader::aFragmentShader() : glShaderObject(2) {
  if (GLSL_Available()) object_ = glCreateShader(GL_FRAGMENT_SHADER);
}

glShader::glShader() {
  if (GLSL_Available()) program_ = glCreateProgram();
}

// Shaders are detached before they are deleted, because GL keeps a deleted shader alive while a
// program still holds it. The C++ objects are freed only if SetOwnsObjects(true) handed them over.
glShader::~glShader() {
  if (GLSL_Available()) {
    for (glShaderObject* object : objects_) {
      if (program_ && object->object_) glDetachShader(program_, object->object_);
      if (ownsObjects_) delete object;
    }
    if (program_) glDeleteProgram(program_);
  } else if (ownsObjects_) {
    for (glShaderObject* object : objects_) delete object;
  }
}

// Only records the object; GL attaches it in LinkObjects. An object not yet compiled is compiled
// here, and one that fails is not added and stays with the caller.
void glShader::AppendObject(glShaderObject* object) {
  if (!GLSL_Available() || !object) return;
  if (!object->IsCompiled()) {
    std::printf("**warning** please compile program before adding object! trying to compile now...\n");
    if (!object->CompileText()) {
      std::printf("...compile ERROR!\n");
      return;
    }
    std::printf("...ok!\n");
  }
  objects_.push_back(object);
}

bool glShader::LinkObjects() {
  if (!GLSL_Available() || !program_) return false;
  if (linked_) {
    std::printf("**warning** Object is already linked, trying to link again\n");
    // Attaching a shader that is already attached is a GL error, so the earlier attachments are
    // undone first.
    for (glShaderObject* object : objects_) glDetachShader(program_, object->object_);
  }
  for (glShaderObject* object : objects_) glAttachShader(program_, object->object_);
  glLinkProgram(program_);
  GLint status = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &status);
  CHECK_GL_ERROR();
  if (status) {
    linked_ = true;
    return true;
  }
  std::printf("**linker error**\n");
  return false;
}

std::string glShader::LinkReport() {
  if (!GLSL_Available()) return "[e00] GLSL is not available!";
  if (!program_) return "[e02] Not a valid object!";
  GLint length = 0;
  glGetProgramiv(program_, GL_INFO_LOG_LENGTH, &length);
  if (length <= 1) return "[e05] Linker log is not available!";
  std::string log(std::size_t(length), '\0');
  GLsizei written = 0;
  glGetProgramInfoLog(program_, length, &written, log.data());
  log.resize(std::size_t(written));
  return log;
}

// A program that has not linked is passed over silently, and whichever program was in use stays
// so.
void glShader::Use() {
  if (GLSL_Available() && usable_ && linked_) glUseProgram(program_);
}

void glShader::Unuse() {
  if (GLSL_Available() && usable_) glUseProgram(0);
}

// GL also answers -1 for a uniform that is declared but has no effect in the linked program, so a
// correct spelling alone does not ensure a location.
int glShader::Location(const char* name) {
  const GLint location = glGetUniformLocation(program_, name);
  if (location == -1) std::printf("Error: can't find uniform variable \"%s\"\n", name);
  return location;
}

// Pattern of the Put methods: false without GLSL or without the uniform, true with nothing done
// when usable_ is off. The location is looked up in program_, but glUniform writes to the program
// in use, so Use must have come first.
bool glShader::PutFloat(const char* name, float value) {
  if (!GLSL_Available()) return false;
  if (!usable_) return true;
  const int at = Location(name);
  if (at == -1) return false;
  glUniform1f(at, value);
  return true;
}

bool glShader::PutVec3(const char* name, float x, float y, float z) {
  if (!GLSL_Available()) return false;
  if (!usable_) return true;
  const int at = Location(name);
  if (at == -1) return false;
  glUniform3f(at, x, y, z);
  return true;
}

bool glShader::PutInt(const char* name, int value) {
  if (!GLSL_Available()) return false;
  if (!usable_) return true;
  const int at = Location(name);
  if (at == -1) return false;
  glUniform1i(at, value);
  return true;
}

// The count is in elements; with 0 nothing is written, yet the uniform must still exist for a true
// result.
bool glShader::PutFloats(const char* name, int count, const float* values) {
  if (!GLSL_Available()) return false;
  if (!usable_) return true;
  const int at = Location(name);
  if (at == -1) return false;
  glUniform1fv(at, count, values);
  return true;
}

bool glShader::PutInts(const char* name, int count, const int* values) {
  if (!GLSL_Available()) return false;
  if (!usable_) return true;
  const int at = Location(name);
  if (at == -1) return false;
  glUniform1iv(at, count, values);
  return true;
}

bool glShader::PutSampler(const char* name, int unit) {
  if (!GLSL_Available()) return false;
  if (!usable_) return true;
  const GLint at = glGetUniformLocationARB(program_, name);
  if (at == -1) {
    std::printf("Error: can't find uniform variable \"%s\"\n", name);
    return false;
  }
  glUniform1iARB(at, unit);
  return true;
}

glShaderManager::~glShaderManager() {
  for (glShader* program : programs_) delete program;
}

// Both texts are compiled and reported before giving up, so one run shows the errors of both. On
// the early return the unique_ptrs free everything. Later the program takes over the shader
// objects and the manager the program, so the caller must not delete the result.
glShader* glShaderManager::MakeProgram(const char* vertexText, const char* fragmentText) {
  auto program = std::make_unique<glShader>();
  auto vertex = std::make_unique<aVertexShader>();
  auto fragment = std::make_unique<aFragmentShader>();
  vertex->AttachText(vertexText);
  fragment->AttachText(fragmentText);
  const bool vertexOk = vertex->CompileText();
  std::printf(vertexOk ? "***GLSL Compiler Log (Vertex Shader):\n" : "***COMPILER ERROR (Vertex Shader):\n");
  std::printf("%s\n", vertex->CompileReport().c_str());
  const bool fragmentOk = fragment->CompileText();
  std::printf(fragmentOk ? "***GLSL Compiler Log (Fragment Shader):\n" : "***COMPILER ERROR (Fragment Shader):\n");
  std::printf("%s\n", fragment->CompileReport().c_str());
  if (!vertexOk || !fragmentOk) return nullptr;
  program->AppendObject(vertex.get());
  program->AppendObject(fragment.get());
  program->SetOwnsObjects(true);
  vertex.release();
  fragment.release();
  if (!program->LinkObjects()) {
    std::printf("**LINKER ERROR\n");
  }
  std::printf("***GLSL Linker Log:\n%s\n", program->LinkReport().c_str());
  std::fflush(stdout);
  programs_.push_back(program.get());
  return program.release();
}

namespace ManagerGLSL {

int& IntVar(const char* name) { return Entry<int>(name); }
float& FloatVar(const char* name) { return Entry<float>(name); }
Fxyz& VectorVar(const char* name) { return Entry<Fxyz>(name); }
std::vector<int>& IntArray(const char* name) { return Entry<std::vector<int>>(name); }
std::vector<float>& FloatArray(const char* name) { return Entry<std::vector<float>>(name); }

// Grows the array as needed: index 3 in an empty array makes it 4 long, with zeros at 0 to 2. A
// negative index is ignored.
void SetIntElement(const char* name, int index, int value) {
  if (index < 0) return;
  auto& array = IntArray(name);
  if (int(array.size()) <= index) array.resize(std::size_t(index) + 1, 0);
  array[std::size_t(index)] = value;
}

void SetFloatElement(const char* name, int index, float value) {
  if (index < 0) return;
  auto& array = FloatArray(name);
  if (int(array.size()) <= index) array.resize(std::size_t(index) + 1, 0.0f);
  array[std::size_t(index)] = value;
}

const std::map<std::string, Value>& Table() { return Vars(); }

// Uploads in name order and stops at the first failure. Each name in the table must therefore be a
// uniform of the program, or the values after it stay unsent and Bind leaves the program.
bool UploadVariables() {
  glShader* program = St().program;
  if (!program) return false;
  for (const auto& [name, value] : Vars()) {
    bool ok = false;
    if (auto* i = std::get_if<int>(&value))
      ok = program->PutInt(name.c_str(), *i);
    else if (auto* f = std::get_if<float>(&value))
      ok = program->PutFloat(name.c_str(), *f);
    else if (auto* v = std::get_if<Fxyz>(&value))
      ok = program->PutVec3(name.c_str(), v->x, v->y, v->z);
    else if (auto* ia = std::get_if<std::vector<int>>(&value))
      ok = program->PutInts(name.c_str(), int(ia->size()), ia->data());
    else if (auto* fa = std::get_if<std::vector<float>>(&value))
      ok = program->PutFloats(name.c_str(), int(fa->size()), fa->data());
    else
      std::printf("%s unknown var\n", name.c_str());
    if (!ok) return false;
  }
  // With u_TextureCount at 2, texture1 gets unit 1 and texture0 gets unit 0. A missing sampler is
  // printed but does not fail the upload. If the count is absent, IntVar adds it as 0 and no
  // sampler is set.
  for (int n = IntVar("u_TextureCount") - 1; n >= 0; --n) {
    char sampler[16];
    std::snprintf(sampler, sizeof sampler, "texture%d", n);
    program->PutSampler(sampler, n);
  }
  return true;
}

}  // namespace ManagerGLSL

void GLSLState::Start() {
  State& state = St();
  if (state.initialised) return;
  // Set before the work, so a build that failed is not tried again at every draw; only Release
  // allows another attempt.
  state.initialised = true;
  GL_CountGLSLStart();
  state.manager = std::make_unique<glShaderManager>();
  state.vertex = ReadText(128);
  state.fragment = ReadText(129);
  state.program = nullptr;
  if (!state.vertex.empty() && !state.fragment.empty() && GLSL_Available())
    state.program = state.manager->MakeProgram(state.vertex.data(), state.fragment.data());
  GLint lights = 0, textures = 0;
  glGetIntegerv(GL_MAX_LIGHTS, &lights);
  glGetIntegerv(GL_MAX_TEXTURE_COORDS, &textures);
  std::printf("maxLights = %d, maxTextures = %d\n\n", int(lights), int(textures));
  std::fflush(stdout);
}

bool GLSLState::HasProgram() {
  Start();
  // MakeProgram also returns a program that failed to link, so a non-null pointer is not enough.
  return St().program && St().program->IsLinked();
}

// The order matters: uniforms go to the program in use, so it is used first, and lightUniforms
// runs before the upload so that the values it stores in the table go out with the rest.
void GLSLState::Bind(bool on, const std::function<void()>& lightUniforms) {
  Start();
  glShader* program = St().program;
  if (!program) return;
  if (!on) {
    program->Unuse();
    return;
  }
  program->Use();
  if (lightUniforms) lightUniforms();
  if (!ManagerGLSL::UploadVariables()) program->Unuse();
}

void GLSLState::Release() {
  State& state = St();
  if (!state.initialised) return;
  state.initialised = false;
  // Cleared before the manager deletes the program it points to. The deletion calls GL, so the
  // context must still be there.
  state.program = nullptr;
  state.manager.reset();
}

glShader* GLSLState::Program() { return St().program; }
bool GLSLState::IsStarted() { return St().initialised; }

}  // namespace Engine3D
