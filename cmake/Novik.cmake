# Shared build settings for every target of the project.

# Warnings as errors, the truncation warnings of optimised builds included:
# a bounded copy into a fixed field goes through the CP932 field copy.
set(NOVIK_WARNINGS -Wall -Wextra -Werror)
set(NOVIK_SAN_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)

if(NOVIK_SANITIZE)
  # Applied everywhere so that static libraries and programs agree.
  add_compile_options(${NOVIK_SAN_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()

# Warnings as errors and the shared include directory for one of our targets.
function(novik_target target)
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${NOVIK_ROOT}/include)
    return()
  endif()
  target_compile_options(${target} PRIVATE ${NOVIK_WARNINGS})
  target_include_directories(${target} PUBLIC ${NOVIK_ROOT}/include)
endfunction()

# novik_add_test(name SOURCES a.cc ... LIBS lib ...)
function(novik_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  novik_target(${name})
  target_include_directories(${name} PRIVATE ${NOVIK_ROOT}/tests/support)
  # Tests are white-box: they see the runtime's own headers too.
  target_link_libraries(${name} PRIVATE ${T_LIBS} novik_runtime_private GTest::gtest GTest::gtest_main
                        Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
