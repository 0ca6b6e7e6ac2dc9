# zz_include_folder(<target> <PUBLIC|PRIVATE|INTERFACE> <folder>)
# Makes the headers of <folder> (relative to the source root, e.g. core or
# platform/win32) includable as "<folder>/File.h" by <target> and, unless the
# scope is PRIVATE, by what links it; nothing else of the source tree comes
# with it. The include directory is one of the build tree's, holding a single
# symbolic link named like the folder. So a file that includes a header of a
# library its own does not link fails to build: the floors are kept by the build.
function(zz_include_folder target scope folder)
  set(root "${PROJECT_BINARY_DIR}/include/${target}")
  set(link "${root}/${folder}")
  get_filename_component(parent "${link}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  if(NOT IS_SYMLINK "${link}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${link}" SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} "${root}")
endfunction()

# zz_folder_library(<target> [DEPS <libs>...])
# One static library from every .cpp/.c in the calling folder, whose headers it
# and its dependants include as "<folder>/File.h". DEPS are the libraries its
# files use: their include paths come with them, and no others. A folder that
# has no sources yet gives an interface library, so that dependants link either way.
function(zz_folder_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    add_library(${target} STATIC ${sources})
    zz_include_folder(${target} PUBLIC ${folder})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    zz_include_folder(${target} INTERFACE ${folder})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# zz_test_suite(<name> [DEPS <libs>...] [LINK_OPTIONS <opts>...])
# One GoogleTest program from every .cpp in the calling folder, registered with
# CTest. DEPS are what it tests and the fixtures it uses; the suites' own
# helpers are included as "tests/<folder>/File.h".
function(zz_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPS;LINK_OPTIONS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  zz_include_folder(${name} PRIVATE tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(ARG_LINK_OPTIONS)
    target_link_options(${name} PRIVATE ${ARG_LINK_OPTIONS})
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 600)
  # The environment is a list, which gtest_discover_tests' PROPERTIES would cut
  # to its first entry: it is set on the discovered tests by a script of its own.
  set(environment_script "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
  file(WRITE "${environment_script}"
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"${ZZ_TEST_ENVIRONMENT}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${environment_script}")
endfunction()
