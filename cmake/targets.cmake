# The kinds of target. Each takes
#   FOLDERS  folders whose .cpp files, those of subfolders included, are its sources
#   SOURCES  single source files
#   LINKS    the targets that it may include from

# All that is installed.
add_custom_target(deliverables)

macro(kestrune_parse_target)
  cmake_parse_arguments(arg "" "EXPORTS" "FOLDERS;SOURCES;LINKS" ${ARGN})
  foreach(folder IN LISTS arg_FOLDERS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${folder}/*.cpp)
    list(APPEND arg_SOURCES ${found})
  endforeach()
endmacro()

# A layer: a static library, linked into deliverables and tests.
function(kestrune_layer name)
  kestrune_parse_target(${ARGN})
  add_library(${name} STATIC ${arg_SOURCES})
  target_link_libraries(${name} PUBLIC ${arg_LINKS})
endfunction()

# An installed shared library. EXPORTS is the pattern of the only symbols that it shows.
function(kestrune_shared_library name)
  kestrune_parse_target(${ARGN})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}.exports)
  file(CONFIGURE OUTPUT ${script} CONTENT "{ global: ${arg_EXPORTS}; local: *; };\n")
  add_library(${name} SHARED ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LINKS})
  target_link_options(${name} PRIVATE "LINKER:--version-script=${script}")
  if(NOT KESTRUNE_SANITIZE)
    target_link_options(${name} PRIVATE LINKER:--no-undefined)
  endif()
  add_dependencies(deliverables ${name})
  install(TARGETS ${name} LIBRARY DESTINATION lib)
endfunction()

# An installed program.
function(kestrune_program name)
  kestrune_parse_target(${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LINKS})
  add_dependencies(deliverables ${name})
  install(TARGETS ${name} RUNTIME DESTINATION bin)
endfunction()

# A GoogleTest program in build/tests. CTest runs each of its tests in a process of its own.
function(kestrune_tests name)
  kestrune_parse_target(${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LINKS} test_main)
  target_compile_options(${name} PRIVATE -O1)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES LABELS ${name})
endfunction()
