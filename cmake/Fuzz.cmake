# Fuzz targets. In the fuzz flavour (clang, M3_FUZZ) each becomes a libFuzzer program
# ${CMAKE_BINARY_DIR}/fuzz/fuzz_<name>; in every other flavour it becomes a CTest test
# that replays the seeds in fuzz/seeds/<name>/ and every crash input kept in
# fuzz/regressions/<name>/ through the same entry point.
#
#   m3_add_fuzzer(<name> SOURCES <file defining LLVMFuzzerTestOneInput> ... LIBS ...)
function(m3_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(target fuzz_${name})
  if(M3_FUZZ)
    add_executable(${target} ${ARG_SOURCES})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  else()
    add_executable(${target} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/replay_main.cpp)
    add_test(NAME fuzz_replay_${name}
      COMMAND ${target} ${CMAKE_SOURCE_DIR}/fuzz/seeds/${name} ${CMAKE_SOURCE_DIR}/fuzz/regressions/${name})
    set_tests_properties(fuzz_replay_${name} PROPERTIES ENVIRONMENT "${M3_TEST_ENVIRONMENT}" TIMEOUT 300)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
endfunction()
