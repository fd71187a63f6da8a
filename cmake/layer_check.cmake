# Layer check: every header of the ground floor (run/) and every process
# record header is compiled on its own against an include path that holds
# only what that header may see, so that an include in the wrong direction
# fails the build:
#   - a run/ header sees run/ only (run/model_state.h, the roof that composes
#     the records, and the builders of the views on it, run/*_view_of.h, are
#     the exceptions);
#   - a record header (<folder>/*_record.h, output/run_files.h) sees run/, its
#     own folder and the mapping-table row types, never an input reader.
set(TORVA_LAYER_DIR ${CMAKE_BINARY_DIR}/layer_check)
add_custom_target(layer_check ALL)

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
  add_library(${name} OBJECT ${TORVA_LAYER_DIR}/${name}/check.cpp)
  target_include_directories(${name} PRIVATE ${root})
  target_link_libraries(${name} PRIVATE OpenMP::OpenMP_CXX)
  add_dependencies(layer_check ${name})
endfunction()

file(GLOB TORVA_RUN_HEADERS CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/src/run/*.h)
list(REMOVE_ITEM TORVA_RUN_HEADERS run/model_state.h)
# The views' builders stand beside the roof: each binds a view to model_state.
list(FILTER TORVA_RUN_HEADERS EXCLUDE REGEX "_view_of\\.h$")
foreach(h ${TORVA_RUN_HEADERS})
  string(MAKE_C_IDENTIFIER "layer_${h}" name)
  torva_layer(${name} ${h} run)
endforeach()

file(GLOB TORVA_RECORD_HEADERS CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src
     ${CMAKE_SOURCE_DIR}/src/*/*_record.h ${CMAKE_SOURCE_DIR}/src/output/run_files.h)
list(FILTER TORVA_RECORD_HEADERS EXCLUDE REGEX "^run/")  # checked above, against run/ alone
foreach(h ${TORVA_RECORD_HEADERS})
  get_filename_component(folder ${h} DIRECTORY)
  get_filename_component(h_name ${h} NAME)
  string(MAKE_C_IDENTIFIER "layer_${h}" name)
  if(folder STREQUAL "input")
    torva_layer(${name} ${h} run input/table_records.h input/${h_name})
  else()
    torva_layer(${name} ${h} run ${folder} input/table_records.h)
  endif()
endforeach()
