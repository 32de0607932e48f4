# clang-tidy over src/ and tools/ as a test, with the checks in .clang-tidy
# (scripts/check_tidy.sh). Off by default, as it needs clang-tidy and takes
# minutes; the test preset turns it on, so a finding fails the full round.
# Never in the sanitized round: the code it reads is the same.
option(ZMT_TIDY_TEST "Run clang-tidy over src/ and tools/ as a test" OFF)
if(ZMT_TIDY_TEST AND NOT ZMT_SANITIZE)
  add_test(NAME clang_tidy COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check_tidy.sh ${PROJECT_BINARY_DIR})
  # It runs two clang-tidy processes at once.
  set_tests_properties(clang_tidy PROPERTIES TIMEOUT 1800 PROCESSORS 2)
endif()
