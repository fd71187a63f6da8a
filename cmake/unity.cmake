# Unity builds: the sources of each library and test executable are compiled
# a few at a time, each group as one translation unit, so the standard
# library, GoogleTest and the records are parsed once per group instead of
# once per file.
#
# In a unity file a source sees what the sources before it declared, so the
# groups are not left to chance: tools/unity_groups.py reads every source
# and the headers it includes and puts two sources in one group only when
# neither declares a function, macro, type or variable that the other (or a
# header only the other includes) names. A clash between files can then not
# change which function a call picks; it only keeps the two files apart.
# A new source needs no edit: the folders are globbed, every source and
# header is a configure dependency, and the groups are worked out again
# whenever one changes. A source with a using-directive for a namespace no
# project header opens (std::...) is compiled alone.
#
# -DTORVA_UNITY=OFF compiles every source on its own, which also shows an
# include a file forgot and a unity neighbour supplied.
option(TORVA_UNITY "Compile the sources in unity groups (needs Python 3)" ON)
set(TORVA_UNITY_BATCH 8 CACHE STRING "Most sources in one unity group")

set_property(GLOBAL PROPERTY TORVA_UNITY_TARGETS "")

# torva_unity(<target>...): the targets whose sources are grouped.
function(torva_unity)
  set_property(GLOBAL APPEND PROPERTY TORVA_UNITY_TARGETS ${ARGN})
endfunction()

# Called once, after every target is defined: groups the sources of the
# targets named by torva_unity().
function(torva_unity_groups)
  if(NOT TORVA_UNITY)
    return()
  endif()
  find_package(Python3 COMPONENTS Interpreter)
  if(NOT Python3_Interpreter_FOUND)
    message(STATUS "Unity builds off: no Python 3 to group the sources")
    return()
  endif()
  get_property(targets GLOBAL PROPERTY TORVA_UNITY_TARGETS)
  set(manifest "")
  set(watched "")
  foreach(target ${targets})
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source ${sources})
      get_filename_component(path ${source} ABSOLUTE BASE_DIR ${dir})
      # A source with options of its own is compiled alone.
      get_property(options SOURCE ${path} TARGET_DIRECTORY ${target} PROPERTY COMPILE_OPTIONS)
      if(path MATCHES "\\.cpp$" AND NOT options)
        string(APPEND manifest "${target}\t${path}\n")
        list(APPEND watched ${path})
      endif()
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  endforeach()
  file(GLOB_RECURSE headers ${CMAKE_SOURCE_DIR}/src/*.h ${CMAKE_SOURCE_DIR}/tests/support/*.h)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${watched} ${headers} ${CMAKE_SOURCE_DIR}/tools/unity_groups.py)
  set(out ${CMAKE_BINARY_DIR}/unity)
  file(MAKE_DIRECTORY ${out})
  file(WRITE ${out}/sources.txt "${manifest}")
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/unity_groups.py ${out}/sources.txt
            ${out}/groups.cmake ${TORVA_UNITY_BATCH} "${CMAKE_SOURCE_DIR}/src;${CMAKE_SOURCE_DIR}/tests/support"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "tools/unity_groups.py could not group the sources (see above); "
                        "configure with -DTORVA_UNITY=OFF to build without unity groups")
  endif()
  include(${out}/groups.cmake)
endfunction()
