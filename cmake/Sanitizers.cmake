# AddressSanitizer + UndefinedBehaviorSanitizer for the whole tree, and the
# libFuzzer flavour, which instruments everything for coverage as well.
if(M3_SANITIZE OR M3_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(M3_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Tests under the sanitizers: allocation failures are part of what the code handles,
# so an impossible size returns null instead of aborting.
set(M3_TEST_ENVIRONMENT
  "ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
