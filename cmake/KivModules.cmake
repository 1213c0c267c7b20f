# The core's archives go into the Python module too, a shared object: their
# code is position independent (code for programs reaches the shared
# libraries' data in a way a shared object cannot). Without semantic
# interposition the compiler still inlines and calls directly within the
# archive, as in code for programs.
function(kiv_position_independent target)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(${target} PRIVATE -fno-semantic-interposition)
endfunction()

# One static library per core subsystem folder, so that a half-finished
# folder does not stop the others from building.
function(kiv_core_module name)
  cmake_parse_arguments(M "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(sources)
    add_library(kiv_${name} STATIC ${sources})
    kiv_position_independent(kiv_${name})
    target_include_directories(kiv_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(kiv_${name} PUBLIC ${M_DEPENDS})
  else()
    add_library(kiv_${name} INTERFACE)
    target_include_directories(kiv_${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(kiv_${name} INTERFACE ${M_DEPENDS})
  endif()
endfunction()
