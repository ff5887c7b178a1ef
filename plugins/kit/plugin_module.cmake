# suite_plugin(<name> DIRS <folders> [RESOURCES <folders>] [FLARE] [NO_KIT]
#              [EXPORTS names...] [DEPS t...])
# A plug-in of the kit: a loadable module "<name>.plm" (".plf" for flares)
# exporting only its entry "Main" (or the EXPORTS named), and, with
# RESOURCES, its resource file "<name>.rsc" compiled beside it.
function(suite_plugin name)
  cmake_parse_arguments(A "FLARE;NO_KIT" "" "DIRS;RESOURCES;DEPS;EXPORTS" ${ARGN})
  _suite_glob(sources "*.cpp" ${A_DIRS})
  add_library(${name} MODULE ${sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(NOT A_NO_KIT)
    target_link_libraries(${name} PRIVATE plugin_kit)
  endif()
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  set(suffix .plm)
  if(A_FLARE)
    set(suffix .plf)
  endif()
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ${suffix}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  # Only the entries are exported: a version script hides the rest, the
  # standard library's template instances included.
  if(NOT A_EXPORTS)
    set(A_EXPORTS Main)
  endif()
  list(JOIN A_EXPORTS "; " names)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}.exports)
  file(WRITE ${script} "{ global: ${names}; local: *; };\n")
  target_link_options(${name} PRIVATE -Wl,--version-script=${script})
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${script})
  if(A_RESOURCES)
    suite_resource_file(${name} ${A_RESOURCES} OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}.rsc)
  endif()
endfunction()
