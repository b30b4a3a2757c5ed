# Deliverables: shared libraries whose file name is exactly their module name, laid
# out in the host root image where the drivers expect them.
#
#   m3_add_module(<target> FILE_NAME <name> [DRIVE_DIR <drive-relative dir>]
#                 VERSION_SCRIPT <map file> SOURCES ... LIBS ...)
#
# The module is built into ${M3_MODULE_DIR} and copied into the root image at
# ${M3_ROOT_IMAGE}/<DRIVE_DIR>/<FILE_NAME>. It links the host layer and nothing of
# another deliverable. Default symbol visibility is hidden, so only what the export
# file marks M3_EXPORT is visible. Every deliverable also gives a version script that
# names its exports, so that library code the module instantiates (standard templates,
# resolvers of functions built for several processors) stays inside too.

set(M3_MODULE_DIR ${CMAKE_BINARY_DIR}/modules)
set(M3_ROOT_IMAGE ${CMAKE_BINARY_DIR}/root)
# Drive C of the root image, and the folders the print subsystem uses on it.
set(M3_SYSTEM_DIR C/WINDOWS/system32)
set(M3_DRIVER_DIR ${M3_SYSTEM_DIR}/spool/drivers/w32x86/3)
file(MAKE_DIRECTORY ${M3_MODULE_DIR} ${M3_ROOT_IMAGE}/${M3_DRIVER_DIR})

define_property(GLOBAL PROPERTY M3_MODULES BRIEF_DOCS "deliverable targets" FULL_DOCS "deliverable targets")

function(m3_add_module target)
  cmake_parse_arguments(ARG "" "FILE_NAME;DRIVE_DIR;VERSION_SCRIPT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_FILE_NAME)
    message(FATAL_ERROR "m3_add_module(${target}): FILE_NAME is required")
  endif()
  if(NOT ARG_VERSION_SCRIPT)
    message(FATAL_ERROR "m3_add_module(${target}): VERSION_SCRIPT is required")
  endif()
  if(NOT ARG_DRIVE_DIR)
    set(ARG_DRIVE_DIR ${M3_DRIVER_DIR})
  endif()
  add_library(${target} SHARED ${ARG_SOURCES})
  # The export files call into their own module's internals.
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE m3host ${ARG_LIBS})
  # Every symbol a module needs must resolve at link time, except under clang's
  # sanitizers, whose run-time comes from the program that loads the module.
  if(NOT (CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND (M3_SANITIZE OR M3_FUZZ)))
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX "" OUTPUT_NAME ${ARG_FILE_NAME}
    LIBRARY_OUTPUT_DIRECTORY ${M3_MODULE_DIR})
  target_link_options(${target} PRIVATE -Wl,--version-script=${ARG_VERSION_SCRIPT})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ARG_VERSION_SCRIPT})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${M3_ROOT_IMAGE}/${ARG_DRIVE_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> ${M3_ROOT_IMAGE}/${ARG_DRIVE_DIR}/${ARG_FILE_NAME}
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY M3_MODULES ${target})
endfunction()

# Copies a data file (a model file, a sample) into the root image.
function(m3_add_root_file target source drive_dir)
  get_filename_component(name ${source} NAME)
  add_custom_target(${target} ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${M3_ROOT_IMAGE}/${drive_dir}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${source} ${M3_ROOT_IMAGE}/${drive_dir}/${name}
    DEPENDS ${source} VERBATIM)
endfunction()

# A GoogleTest executable registered with CTest, run with the sanitizer options.
# SERIAL runs its tests alone, for tests that time a peer they start (a server and its
# client) and so must not share the machine with the rest of a parallel run.
function(m3_add_test target)
  cmake_parse_arguments(ARG "SERIAL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE m3test_support ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  set(serial FALSE)
  if(ARG_SERIAL)
    set(serial TRUE)
  endif()
  include(GoogleTest)
  gtest_discover_tests(${target} PROPERTIES ENVIRONMENT "${M3_TEST_ENVIRONMENT}" TIMEOUT 300
    RUN_SERIAL ${serial} DISCOVERY_TIMEOUT 60)
endfunction()

# A test that the module's dynamic symbol table holds exactly the names of a list file
# (one name a line, sorted in byte order): every documented export is there, nothing
# else is.
#
#   m3_add_export_test(NAME <test> MODULE <target> LIST <file>)
function(m3_add_export_test)
  cmake_parse_arguments(ARG "" "NAME;MODULE;LIST" "" ${ARGN})
  add_test(NAME ${ARG_NAME}
    COMMAND sh -c "nm -D --defined-only \"$0\" | awk '{print $3}' | LC_ALL=C sort | diff \"$1\" -"
            $<TARGET_FILE:${ARG_MODULE}> ${ARG_LIST})
endfunction()
