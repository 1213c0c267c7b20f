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
  # The core modules this one may include: itself, base, and what it
  # declares (with what those declare).
  set(allowed ${name} base)
  foreach(dep ${M_DEPENDS})
    if(dep MATCHES "^kiv_(.*)$")
      list(APPEND allowed ${CMAKE_MATCH_1})
      get_property(more GLOBAL PROPERTY KIV_MODULE_ALLOWED_${CMAKE_MATCH_1})
      list(APPEND allowed ${more})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_property(GLOBAL PROPERTY KIV_MODULE_ALLOWED_${name} ${allowed})
  set_property(GLOBAL APPEND PROPERTY KIV_CORE_MODULES ${name})
endfunction()

# The layers, enforced when the build is configured: a core module that
# includes a header of a module it does not declare (directly or through
# its declared modules) stops the configuration with the offending line.
function(kiv_check_core_layers)
  get_property(modules GLOBAL PROPERTY KIV_CORE_MODULES)
  set(problems "")
  foreach(name ${modules})
    get_property(allowed GLOBAL PROPERTY KIV_MODULE_ALLOWED_${name})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.h)
    foreach(file ${files})
      file(STRINGS ${file} includes REGEX "^#include \"[a-z_]+/")
      foreach(line ${includes})
        string(REGEX MATCH "^#include \"([a-z_]+)/" _ "${line}")
        if(NOT CMAKE_MATCH_1 IN_LIST allowed)
          file(RELATIVE_PATH where ${CMAKE_SOURCE_DIR} ${file})
          string(APPEND problems "\n  ${where}: ${line} (module ${name} declares: ${allowed})")
        endif()
      endforeach()
    endforeach()
  endforeach()
  if(problems)
    message(FATAL_ERROR "A core module includes a module it does not declare:${problems}")
  endif()
endfunction()
