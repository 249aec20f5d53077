# add_deliverable(<name> SOURCES ... [LIBS ...])
# Builds <name>.so into the driver folder. Only the symbols a deliverable marks
# for export are visible, and it may not leave symbols unresolved: deliverables
# bind each other at run time, never at link time.
function(add_deliverable name)
  cmake_parse_arguments(D "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${D_SOURCES})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${PRINTHOST_DRIVER_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PRIVATE platform ${D_LIBS})
  if(NOT PRINTHOST_SANITIZE)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  set_property(GLOBAL APPEND PROPERTY PRINTHOST_DELIVERABLES ${name})
endfunction()

# add_driver_static(<name> SOURCES ...): code shared between deliverables,
# linked into each that needs it.
function(add_driver_static name)
  cmake_parse_arguments(D "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${D_SOURCES})
  set_target_properties(${name} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PUBLIC platform ${D_LIBS})
endfunction()
