# libmpg123 (LGPL 2.1), the MP3 frame decoder behind Mp3Api, built from
# Debian's mpg123 source package that scripts/setup keeps in a cache folder,
# through the package's own CMake port and with this build's toolchain and
# flags. Static, layer III only, 16-bit output only, no resampling, no output
# modules, no programs, and the portable C decoder (no hand-written assembly,
# so the sanitizer builds see every access).

set(ZV_MPG123_CACHE /var/cache/zv-src/mpg123 CACHE PATH "Folder holding Debian's mpg123 source package")

file(GLOB zv_mpg123_orig "${ZV_MPG123_CACHE}/mpg123_*.orig.tar.*")
file(GLOB zv_mpg123_debian "${ZV_MPG123_CACHE}/mpg123_*.debian.tar.*")
if(NOT zv_mpg123_orig)
  message(FATAL_ERROR "mpg123 sources not found in ${ZV_MPG123_CACHE}: run scripts/setup")
endif()
list(GET zv_mpg123_orig 0 zv_mpg123_orig)

set(zv_mpg123_root ${CMAKE_BINARY_DIR}/_mpg123)
set(zv_mpg123_stamp ${zv_mpg123_root}/unpacked.stamp)
if(NOT EXISTS ${zv_mpg123_stamp} OR ${zv_mpg123_orig} IS_NEWER_THAN ${zv_mpg123_stamp})
  file(REMOVE_RECURSE ${zv_mpg123_root}/src)
  file(MAKE_DIRECTORY ${zv_mpg123_root}/src)
  file(ARCHIVE_EXTRACT INPUT ${zv_mpg123_orig} DESTINATION ${zv_mpg123_root}/src)
  file(GLOB zv_mpg123_tree LIST_DIRECTORIES true ${zv_mpg123_root}/src/mpg123-*)
  # Debian's patches (security fixes among them) in the order of its series.
  if(zv_mpg123_debian)
    list(GET zv_mpg123_debian 0 zv_mpg123_debian)
    file(ARCHIVE_EXTRACT INPUT ${zv_mpg123_debian} DESTINATION ${zv_mpg123_tree})
    file(STRINGS ${zv_mpg123_tree}/debian/patches/series zv_mpg123_series REGEX "^[^#]")
    foreach(p ${zv_mpg123_series})
      execute_process(COMMAND patch -p1 -s -i debian/patches/${p}
                      WORKING_DIRECTORY ${zv_mpg123_tree} RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "mpg123: patch ${p} failed")
      endif()
    endforeach()
  endif()
  file(TOUCH ${zv_mpg123_stamp})
endif()
file(GLOB zv_mpg123_tree LIST_DIRECTORIES true ${zv_mpg123_root}/src/mpg123-*)

# Options of the port, set before it reads them.
set(BUILD_SHARED_LIBS OFF)
set(BUILD_LIBOUT123 OFF CACHE BOOL "" FORCE)
set(BUILD_PROGRAMS OFF CACHE BOOL "" FORCE)
set(NETWORK OFF CACHE BOOL "" FORCE)
set(GAPLESS OFF CACHE BOOL "" FORCE)
foreach(o NO_LAYER1 NO_LAYER2 NO_8BIT NO_32BIT NO_REAL NO_NTOM NO_DOWNSAMPLE NO_ICY NO_STRING
          NO_ID3V2 NO_MESSAGES NO_FEATURE_REPORT NO_MOREINFO NO_EQUALIZER)
  set(${o} ON CACHE BOOL "" FORCE)
endforeach()
# No processor-specific decoder: the probes count as answered, and negative.
foreach(a ARCH_IS_X86 ARCH_IS_X64 ARCH_IS_ARM32 ARCH_IS_ARM64)
  set(HAVE_${a} 0)
endforeach()

add_subdirectory(${zv_mpg123_tree}/ports/cmake ${zv_mpg123_root}/build EXCLUDE_FROM_ALL)
# The portable decoder asks no processor flags, but two files still name the
# probe: it answers "none".
file(WRITE ${zv_mpg123_root}/cpuflags_none.c
     "unsigned int INT123_getcpuflags(void* flags) { (void)flags; return 0; }\n")
target_sources(libmpg123 PRIVATE ${zv_mpg123_root}/cpuflags_none.c)
# Third-party code: its warnings are not ours.
target_compile_options(libmpg123 PRIVATE -w)
set_target_properties(libmpg123 PROPERTIES C_VISIBILITY_PRESET default)
# The public headers only (the generated mpg123.h is on libmpg123's interface).
configure_file(${zv_mpg123_tree}/src/libmpg123/fmt123.h ${zv_mpg123_root}/include/fmt123.h COPYONLY)
add_library(zv_mpg123 INTERFACE)
target_link_libraries(zv_mpg123 INTERFACE libmpg123)
target_include_directories(zv_mpg123 INTERFACE ${zv_mpg123_root}/include)
