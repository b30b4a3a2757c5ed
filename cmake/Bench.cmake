# Benchmarks (Google Benchmark). Built with the release flavour into
# ${CMAKE_BINARY_DIR}/bench/bench_<name>; never run as tests. bench/ is added only when
# M3_BENCH is on and the flavour is not the fuzz one.
#
#   m3_add_benchmark(<name> SOURCES ... LIBS ...)
function(m3_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(bench_${name} ${ARG_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  target_include_directories(bench_${name} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(bench_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
