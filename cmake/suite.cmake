# Helpers every folder uses, so a folder's CMakeLists.txt stays a few lines and
# new source files need no build edits.

# _suite_glob(<out-var> <patterns> <dirs...>): the files matching the
# ;-separated patterns in each of the folders, not recursing.
function(_suite_glob out patterns)
  set(found)
  foreach(d ${ARGN})
    foreach(p ${patterns})
      file(GLOB s CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/${p})
      list(APPEND found ${s})
    endforeach()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# suite_library(<name> [DIRS d...] [DEPS t...] [PUBLIC_DEPS t...])
# A static library from the *.cpp (and *.c) files of the listed folders
# (default: the current folder), not recursing.  Includes are rooted at the
# repository, e.g. #include "base/files/fs_locator.h".  With
# SUITE_CHECK_LAYERS it is a shared library that must resolve every symbol
# it uses from the libraries it links: built so, a library that calls one it
# does not link fails to link.  STATIC keeps it static then too: a library
# built whole into a shared object or into plug-in modules, which define the
# hooks it calls.
function(suite_library name)
  cmake_parse_arguments(A "STATIC" "" "DIRS;DEPS;PUBLIC_DEPS" ${ARGN})
  if(NOT A_DIRS)
    set(A_DIRS .)
  endif()
  _suite_glob(sources "*.cpp;*.c" ${A_DIRS})
  if(sources)
    if(SUITE_CHECK_LAYERS AND NOT A_STATIC)
      add_library(${name} SHARED ${sources})
      target_link_options(${name} PRIVATE -Wl,--no-undefined)
      set_property(GLOBAL APPEND PROPERTY SUITE_LAYER_CHECKED ${name})
    else()
      add_library(${name} STATIC ${sources})
    endif()
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_PUBLIC_DEPS} PRIVATE ${A_DEPS})
  else()
    # Header-only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_PUBLIC_DEPS} ${A_DEPS})
  endif()
  # The folders whose headers are this library's, for the layer check.
  set(dirs)
  foreach(d ${A_DIRS})
    get_filename_component(d ${d} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND dirs ${d})
  endforeach()
  set_target_properties(${name} PROPERTIES SUITE_DIRS "${dirs}")
endfunction()

# Leak checker flags for every test program. The checker's tracking of the
# dynamic TLS blocks of dlopen'ed modules guesses a block's bounds from a
# header older C libraries put before it; with today's, a block that happens
# to start 16 bytes into a page yields a wild range, and the scan at exit
# crashes ("Tracer caught signal 11"), e.g. in programs that load Mesa. No
# module of ours keeps heap pointers in dynamic TLS, so the scan is not needed.
set(SUITE_LSAN_FLAGS intercept_tls_get_addr=0)

# suite_tests(<name> [DIRS d...] [DEPS t...] [ENV k=v...] [PROPERTIES p v...])
# One GoogleTest program <name> from the *.cpp files of tests/ (or DIRS);
# each test runs in its own ctest entry with HOME and XDG_* pointed at a
# scratch folder of its own under the build tree, so no test touches the real
# user's files or another test's.
function(suite_tests name)
  cmake_parse_arguments(A "" "" "DIRS;DEPS;ENV;PROPERTIES" ${ARGN})
  if(NOT A_DIRS)
    set(A_DIRS tests)
  endif()
  _suite_glob(sources "*.cpp" ${A_DIRS})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE
    TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    TEST_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  set(home ${CMAKE_BINARY_DIR}/test-home/${name})
  # The suite's leak suppressions, unless the folder gives a file of its own;
  # the suite's leak checker flags in either case.
  if(A_ENV MATCHES "LSAN_OPTIONS=")
    list(TRANSFORM A_ENV REPLACE "^(LSAN_OPTIONS=.*)$" "\\1:${SUITE_LSAN_FLAGS}")
  else()
    list(PREPEND A_ENV LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:${SUITE_LSAN_FLAGS})
  endif()
  # The environment is set by running each test through "cmake -E env" and
  # run_test_in_home.sh, which gives every case a home of its own: a list in
  # the ENVIRONMENT test property does not survive test discovery.
  set(emulator ${CMAKE_COMMAND} -E env ${A_ENV} sh ${PROJECT_SOURCE_DIR}/cmake/run_test_in_home.sh ${home})
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${emulator}")
  # PROPERTIES (single values only, e.g. RESOURCE_LOCK) go to every test;
  # each carries its program's name as a label (ctest -L).
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS ${name} ${A_PROPERTIES})
endfunction()

# suite_benchmarks(<name> [DIRS d...] [DEPS t...])
# A Google Benchmark program from bench/*.cpp; built, never run by ctest.
function(suite_benchmarks name)
  if(NOT SUITE_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "DIRS;DEPS" ${ARGN})
  if(NOT A_DIRS)
    set(A_DIRS bench)
  endif()
  _suite_glob(sources "*.cpp" ${A_DIRS})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# suite_subdirectories(): add every direct subfolder that has a CMakeLists.txt,
# in name order, so a new subsystem folder needs no edit of its parent.
function(suite_subdirectories)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      get_filename_component(n ${child} NAME)
      if(NOT n STREQUAL "tests" AND NOT n STREQUAL "bench")
        add_subdirectory(${child})
      endif()
    endif()
  endforeach()
endfunction()

# suite_resource_file(<target> <source-folder>... [OUTPUT <file>])
# Compiles the resource sources of the folders (relative to the current source
# folder; a program lists the shared folders of the libraries it links, such as
# ${PROJECT_SOURCE_DIR}/resources/base, with its own) at build time into
# <file> (default: "<target's file name>.rsrc" beside the target in the current
# build folder); recompiled when a source or the compiler changes, and built
# before <target>.
function(suite_resource_file target)
  cmake_parse_arguments(A "" "OUTPUT" "" ${ARGN})
  set(output ${A_OUTPUT})
  if(NOT output)
    get_target_property(name ${target} OUTPUT_NAME)
    if(NOT name)
      set(name ${target})
    endif()
    set(output ${CMAKE_CURRENT_BINARY_DIR}/${name}.rsrc)
  endif()
  set(folders)
  set(sources)
  foreach(folder ${A_UNPARSED_ARGUMENTS})
    get_filename_component(folder ${folder} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND folders ${folder})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${folder}/*)
    list(APPEND sources ${s})
  endforeach()
  add_custom_command(OUTPUT ${output}
    COMMAND rsrc compile ${folders} ${output}
    DEPENDS rsrc ${sources}
    COMMENT "Compiling resources into ${output}"
    VERBATIM)
  string(MAKE_C_IDENTIFIER "${target}" id)
  add_custom_target(${id}_resources DEPENDS ${output})
  add_dependencies(${target} ${id}_resources)
endfunction()

# suite_fuzzers(<prefix> SOURCE <file> DRIVER <files...> DEPS <targets...>
#               READERS <name>...)
# With SUITE_FUZZ, one libFuzzer program <prefix>_<name> per reader, built
# from SOURCE with FUZZ_READER=<name> defined and the DRIVER sources beside it.
function(suite_fuzzers prefix)
  if(NOT SUITE_FUZZ)
    return()
  endif()
  cmake_parse_arguments(A "" "SOURCE" "DRIVER;DEPS;READERS" ${ARGN})
  foreach(reader ${A_READERS})
    set(target ${prefix}_${reader})
    add_executable(${target} ${A_SOURCE} ${A_DRIVER})
    target_compile_definitions(${target} PRIVATE FUZZ_READER=${reader})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PRIVATE ${A_DEPS})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  endforeach()
endfunction()

# suite_module_exports(<target> names...): only the named entries of the
# loadable module are exported; a version script hides the rest, the
# standard library's template instances included.
function(suite_module_exports target)
  list(JOIN ARGN "; " names)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
  file(WRITE ${script} "{ global: ${names}; local: *; };\n")
  target_link_options(${target} PRIVATE -Wl,--version-script=${script})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()

# suite_front_end_beside(<target> <program>...)
# Puts the renderer front end (Radeda, its renderer library and resource file,
# and the renderer process) beside each program, as an installed suite has
# it, so that the program finds it there; <target> (built by default) does it.
function(suite_front_end_beside target)
  set(files $<TARGET_FILE:Radeda> $<TARGET_FILE:Optrel> $<TARGET_FILE_DIR:Radeda>/Radeda.rsrc $<TARGET_FILE:Rezaro_64>)
  set(programs Radeda Optrel Radeda_resources Rezaro_64)
  if(TARGET PluginBridge32)
    list(APPEND files $<TARGET_FILE:PluginBridge32>)
    list(APPEND programs PluginBridge32)
  endif()
  set(stamps)
  foreach(program ${ARGN})
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${program}_front_end.stamp)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DFOLDER=$<TARGET_FILE_DIR:${program}> -DSTAMP=${stamp}
              -P ${PROJECT_SOURCE_DIR}/cmake/front_end_beside.cmake -- ${files}
      DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/front_end_beside.cmake ${programs} ${program}
      COMMENT "Putting the front end beside ${program}"
      VERBATIM)
    list(APPEND stamps ${stamp})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${stamps})
endfunction()

# i386 targets: the 32-bit plug-in bridge and the 32-bit plug-ins it hosts
# build with -m32 from this tree when an i386 C++ tool chain links
# (gcc-multilib, g++-multilib; lib32asan8 and lib32ubsan1 for SUITE_SANITIZE).
# SUITE_HAVE_I386 says whether it does; without it those targets and their
# tests are left out.  They link nothing of the 64-bit libraries.
include(CheckCXXSourceCompiles)
function(_suite_check_i386)
  set(CMAKE_REQUIRED_FLAGS -m32)
  set(CMAKE_REQUIRED_LINK_OPTIONS -m32)
  if(SUITE_SANITIZE)
    string(APPEND CMAKE_REQUIRED_FLAGS " -fsanitize=address,undefined")
    list(APPEND CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=address,undefined)
  endif()
  check_cxx_source_compiles("#include <string>\nint main() { std::string s(\"i386\"); return sizeof(void*) == 4 ? 0 : 1; }"
                            SUITE_HAVE_I386)
  if(NOT SUITE_HAVE_I386)
    message(STATUS "No i386 C++ tool chain (install gcc-multilib g++-multilib lib32asan8 lib32ubsan1): "
                   "the 32-bit plug-in bridge and its tests are left out")
  endif()
endfunction()
_suite_check_i386()

# The -m32 flags on one target; ThreadSanitizer has no i386 runtime, so the
# target builds without it.
function(_suite_arch32 target)
  target_compile_options(${target} PRIVATE -m32)
  target_link_options(${target} PRIVATE -m32)
  foreach(property COMPILE_OPTIONS LINK_OPTIONS)
    get_target_property(options ${target} ${property})
    if(options)
      list(REMOVE_ITEM options -fsanitize=thread)
      set_target_properties(${target} PROPERTIES ${property} "${options}")
    endif()
  endforeach()
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# suite_executable32(<name> <sources...>): an i386 program.
function(suite_executable32 name)
  add_executable(${name} ${ARGN})
  _suite_arch32(${name})
endfunction()

# suite_module32(<name> <sources...> [OUTPUT <file>] [DEFINES d...] [EXPORTS names...]):
# an i386 loadable module, exporting only the named entries.
function(suite_module32 name)
  cmake_parse_arguments(A "" "OUTPUT" "DEFINES;EXPORTS" ${ARGN})
  add_library(${name} MODULE ${A_UNPARSED_ARGUMENTS})
  _suite_arch32(${name})
  target_compile_definitions(${name} PRIVATE ${A_DEFINES})
  if(A_OUTPUT)
    get_filename_component(dir ${A_OUTPUT} DIRECTORY)
    get_filename_component(file ${A_OUTPUT} NAME_WE)
    get_filename_component(suffix ${A_OUTPUT} EXT)
    set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${file} SUFFIX ${suffix}
      LIBRARY_OUTPUT_DIRECTORY ${dir})
  endif()
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(A_EXPORTS)
    suite_module_exports(${name} ${A_EXPORTS})
  endif()
endfunction()
