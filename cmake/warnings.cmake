# Warnings for our own code. Qt, GoogleTest and Google Benchmark come in as
# imported targets, so their headers are system includes and stay silent.
#
# A member-initialiser list in another order than the members' declaration
# runs in declaration order, not in the order it reads: always an error.
# Everything else is an error only where ZMT_WERROR is on (the test command's
# builds): a user's build with a newer compiler must not stop on a warning
# that compiler has just learned.
option(ZMT_WERROR "Treat every compiler warning as an error (the test command turns it on)" OFF)

add_compile_options(
  -Wall
  -Wextra
  -Wshadow
  -Wnon-virtual-dtor
  -Wold-style-cast
  -Werror=reorder)
if(ZMT_WERROR)
  add_compile_options(-Werror)
endif()
