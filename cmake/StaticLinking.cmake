# Static archives instead of shared libraries where start-up time counts.

# Debian's Ceres is a static library whose dependencies come as some twenty
# shared libraries (glog, gflags, SuiteSparse, LAPACK, ATLAS, gfortran,
# OpenMP). Loading and relocating them costs every start of a program about
# 6 ms, as much as a small fit. Their static archives link in only the parts
# the solver reaches. When any archive is missing the shared libraries stay.
function(kiv_link_ceres_dependencies_statically)
  set(names glog gflags spqr cholmod amd camd ccolamd colamd suitesparseconfig cxsparse lapack blas f77blas atlas)
  set(archives)
  foreach(name ${names})
    find_library(KIV_STATIC_${name} NAMES lib${name}.a)
    if(NOT KIV_STATIC_${name})
      message(STATUS "No static lib${name}: Ceres's dependencies stay shared")
      return()
    endif()
    list(APPEND archives ${KIV_STATIC_${name}})
  endforeach()
  # The compiler's own runtime archives (Fortran for LAPACK, OpenMP for CHOLMOD).
  foreach(name gfortran quadmath gomp)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=lib${name}.a
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      message(STATUS "No static lib${name}: Ceres's dependencies stay shared")
      return()
    endif()
    list(APPEND archives ${path})
  endforeach()
  # Shared still: METIS (no archive in Debian) and libunwind (glog's, not
  # built position independent).
  find_library(KIV_METIS NAMES metis libmetis.so.5)
  find_library(KIV_UNWIND NAMES unwind)
  if(NOT KIV_METIS OR NOT KIV_UNWIND)
    message(STATUS "No METIS or libunwind: Ceres's dependencies stay shared")
    return()
  endif()
  # Programs only: a shared object (the Python module) keeps the shared
  # libraries, as the compiler's runtime archives hold thread-local data laid
  # out for programs alone.
  get_target_property(shared Ceres::ceres INTERFACE_LINK_LIBRARIES)
  set(program "$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>")
  set(links)
  foreach(item ${archives} ${KIV_METIS} ${KIV_UNWIND})
    list(APPEND links "$<${program}:${item}>")
  endforeach()
  foreach(item ${shared})
    list(APPEND links "$<$<NOT:${program}>:${item}>")
  endforeach()
  set_target_properties(Ceres::ceres PROPERTIES INTERFACE_LINK_LIBRARIES
    "Threads::Threads;${links};Eigen3::Eigen")
endfunction()

# FFTW's static archive when there is one, else the pkg-config target.
function(kiv_fftw3_library out)
  find_library(KIV_STATIC_FFTW3 NAMES libfftw3.a)
  if(KIV_STATIC_FFTW3)
    set(${out} ${KIV_STATIC_FFTW3} PARENT_SCOPE)
  else()
    set(${out} PkgConfig::FFTW3 PARENT_SCOPE)
  endif()
endfunction()

# The C++ runtime of the programs that load no other C++ library, linked in:
# a shared libstdc++ is the largest relocation at start-up. Not for the
# wxWidgets program or the Google Benchmark programs, whose libraries bring
# their own shared one.
function(kiv_link_cxx_runtime_statically target)
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
endfunction()
