# Layer check: every header of the ground floor (base/) and every process
# record header is compiled on its own against an include path that holds
# only what that header may see, so that an include in the wrong direction
# fails the build:
#   - a base/ header sees base/ only;
#   - a record header (<folder>/*_record.h, output/run_files.h) sees base/,
#     its own folder and the mapping-table row types, never an input reader.
set(TORVA_LAYER_DIR ${CMAKE_BINARY_DIR}/layer_check)
# With TORVA_STATIC_CHECKS off, the checks are built only when asked for
# (`--target layer_check`).
if(TORVA_STATIC_CHECKS)
  add_custom_target(layer_check ALL)
  set(TORVA_CHECK_ALL "")
else()
  add_custom_target(layer_check)
  set(TORVA_CHECK_ALL EXCLUDE_FROM_ALL)
endif()

# torva_layer(<name> <header> <visible>...): <visible> are paths under src/,
# folders or single files, linked into the check's include root.
function(torva_layer name header)
  set(root ${TORVA_LAYER_DIR}/${name}/include)
  file(REMOVE_RECURSE ${root})
  foreach(item ${ARGN})
    get_filename_component(parent ${root}/${item} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${item} ${root}/${item} SYMBOLIC)
  endforeach()
  file(CONFIGURE OUTPUT ${TORVA_LAYER_DIR}/${name}/check.cpp CONTENT "#include \"${header}\"\n")
  add_library(${name} OBJECT ${TORVA_CHECK_ALL} ${TORVA_LAYER_DIR}/${name}/check.cpp)
  target_include_directories(${name} PRIVATE ${root})
  target_link_libraries(${name} PRIVATE OpenMP::OpenMP_CXX)
  add_dependencies(layer_check ${name})
endfunction()

file(GLOB TORVA_BASE_HEADERS CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/base/*.h)
foreach(h ${TORVA_BASE_HEADERS})
  string(MAKE_C_IDENTIFIER "layer_${h}" name)
  torva_layer(${name} ${h} base)
endforeach()

file(GLOB TORVA_RECORD_HEADERS CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src
     ${CMAKE_SOURCE_DIR}/src/*/*_record.h ${CMAKE_SOURCE_DIR}/src/output/run_files.h)
list(FILTER TORVA_RECORD_HEADERS EXCLUDE REGEX "^(run|base)/")
foreach(h ${TORVA_RECORD_HEADERS})
  get_filename_component(folder ${h} DIRECTORY)
  get_filename_component(h_name ${h} NAME)
  string(MAKE_C_IDENTIFIER "layer_${h}" name)
  if(folder STREQUAL "input")
    torva_layer(${name} ${h} base input/table_records.h input/${h_name})
  else()
    torva_layer(${name} ${h} base ${folder} input/table_records.h)
  endif()
endforeach()

# The ground floor declares only what it defines: a function defined above
# base/ (in the driver, run/) is declared in a header of its own folder, so
# that base/ promises nothing only a higher floor keeps
# (tools/base_declarations.py names each header, line and function that
# breaks it). Needs Python 3, as the unity grouping does.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  file(GLOB TORVA_BASE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/base/*.h ${CMAKE_SOURCE_DIR}/src/base/*.cpp)
  add_custom_command(OUTPUT ${TORVA_LAYER_DIR}/base_declarations.stamp
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/base_declarations.py ${CMAKE_SOURCE_DIR}/src/base
            ${TORVA_LAYER_DIR}/base_declarations.stamp
    DEPENDS ${TORVA_BASE_FILES} ${CMAKE_SOURCE_DIR}/tools/base_declarations.py ${CMAKE_SOURCE_DIR}/tools/unity_groups.py
    COMMENT "Checking that base/ declares only what it defines"
    VERBATIM)
  add_custom_target(base_declarations DEPENDS ${TORVA_LAYER_DIR}/base_declarations.stamp)
  add_dependencies(layer_check base_declarations)
else()
  message(STATUS "No Python 3: the check that base/ declares only what it defines is off")
endif()

# The roof is reached from nowhere below it: no file of base/, input/ or a
# process folder includes a header of run/ (the driver), wherever its
# library is (checked when configuring; every file is a configure
# dependency). What a process needs of the driver, the driver hands it: a
# view, a slot of its record, or a function (a calibration trial takes the
# run of a project as a pointer).
foreach(folder ${TORVA_FOLDERS})
  file(GLOB folder_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.h ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${folder_files})
  foreach(f ${folder_files})
    file(STRINGS ${f} roof REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]run/")
    if(roof)
      file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${f})
      list(GET roof 0 first)
      string(STRIP "${first}" first)
      message(FATAL_ERROR "${shown} includes the driver (${first}), but ${folder}/ stands below run/: take what "
                          "the driver hands it (a view, a slot or a function) or move the code into run/")
    endif()
  endforeach()
endforeach()

# Data check: the folders whose steps work on views. A step of such a folder
# takes its own record and a view of what it reads of others
# (<folder>/<process>_view.h), built by the driver (run/<process>_view_of.h);
# it never sees model_state. Every source of a listed folder is compiled once
# more against an include root that holds src/ without the driver (run/:
# model_state, the view builders, the steps), so a source that includes the
# driver or reaches a record its view does not hold fails the build:
#   "run/model_state.h: No such file or directory", or
#   "'const struct weather_view' has no member named 'sewer'", or, for a
#   record the view holds const, "assignment of read-only location".
# No file of a listed folder names model_state otherwise either, not even
# declared ahead, so that nothing can be handed through it (checked when
# configuring; every source and header is a configure dependency).
# A folder joins the list once all of its steps take views.
set(TORVA_VIEW_FOLDERS
  weather
  calibration
  sewer
  channel
  output
  subsurface
  input
  transport
  surface
)

set(view_root ${TORVA_LAYER_DIR}/views/include)
file(REMOVE_RECURSE ${view_root})
file(MAKE_DIRECTORY ${view_root})
file(GLOB src_folders LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/*)
foreach(item ${src_folders})
  if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/src/${item} AND NOT item STREQUAL "run")
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${item} ${view_root}/${item} SYMBOLIC)
  endif()
endforeach()

foreach(folder ${TORVA_VIEW_FOLDERS})
  file(GLOB folder_files CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/src/${folder}/*.h ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${folder_files})
  foreach(f ${folder_files})
    file(STRINGS ${f} named REGEX "model_state")
    # The include root stops the plain include, with the compiler's message.
    list(FILTER named EXCLUDE REGEX "^[ \t]*#[ \t]*include \"run/model_state\\.h\"[ \t]*$")
    if(named)
      file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${f})
      message(FATAL_ERROR "${shown} names model_state, but ${folder}/ works on views: take the view "
                          "(${folder}/*_view.h) or move the call into the driver")
    endif()
  endforeach()
  file(GLOB folder_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp)
  # A source placed in the driver (TORVA_PLACED_SOURCES) is the driver's.
  set(placed ${TORVA_PLACED_SOURCES})
  while(placed)
    list(POP_FRONT placed file lib)
    list(REMOVE_ITEM folder_sources ${CMAKE_SOURCE_DIR}/src/${file})
  endwhile()
  # Compiled without optimisation: the check needs the front end only.
  add_library(data_check_${folder} OBJECT ${TORVA_CHECK_ALL} ${folder_sources})
  target_include_directories(data_check_${folder} PRIVATE ${view_root})
  target_compile_options(data_check_${folder} PRIVATE -O0)
  target_link_libraries(data_check_${folder} PRIVATE OpenMP::OpenMP_CXX)
  torva_unity(data_check_${folder})
  add_dependencies(layer_check data_check_${folder})
endforeach()
