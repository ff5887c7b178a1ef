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
  if(NOT A_EXPORTS)
    set(A_EXPORTS Main)
  endif()
  suite_module_exports(${name} ${A_EXPORTS})
  if(NOT A_NO_KIT)
    # The entry lives in the kit's archive: a plug-in that calls nothing else
    # of the kit would otherwise link without it.
    foreach(entry ${A_EXPORTS})
      target_link_options(${name} PRIVATE -Wl,--undefined=${entry})
    endforeach()
  endif()
  if(A_RESOURCES)
    suite_resource_file(${name} ${A_RESOURCES} OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}.rsc)
  endif()
endfunction()

# suite_socket_plugin(<name>): after each build, the plug-in and its resource
# file "<name>.rsc" (beside it) are copied to the animation program's "TW
# Sockets" folder, whose model gallery lists the plug-ins there.
function(suite_socket_plugin name)
  set(sockets "${PROJECT_BINARY_DIR}/animator/TW Sockets")
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${sockets}
    COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${name}> ${CMAKE_CURRENT_BINARY_DIR}/${name}.rsc ${sockets}
    VERBATIM)
endfunction()
