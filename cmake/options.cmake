# One place for warnings and sanitizers, applied to every target. Beyond
# -Wall -Wextra -Wpedantic: shadowed names, implicit conversions that can
# change a value or its sign, C casts, classes with virtual functions but no
# virtual destructor, hidden overloads, float made double unseen, casts that
# drop const, unchecked printf formats and unmarked fallthrough. Not
# -Wnull-dereference: GCC 12 reports it inside the standard library's own
# stream iterators. CI makes every warning an error (CXXFLAGS=-Werror).
set(PISKO_WARNINGS -Wall -Wextra -Wpedantic -Werror=return-type
    -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual
    -Wdouble-promotion -Wcast-qual -Wformat=2 -Wimplicit-fallthrough)
function(pisko_set_options target)
  target_compile_options(${target} PRIVATE ${PISKO_WARNINGS})
  if(PISKO_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()
