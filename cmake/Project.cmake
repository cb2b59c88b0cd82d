# One library per source folder, one test program per test folder.

# ov_library(<target> [DEPS <targets>...])
# Builds the folder's sources into a static library; the project root is the include root.
function(ov_library target)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
endfunction()

# ov_test(<target> [THREADED] [DEPS <targets>...])
# Builds the folder's tests into one program and registers its cases with CTest.
# THREADED tests also run under ThreadSanitizer (label "threads").
function(ov_test target)
    cmake_parse_arguments(ARG "THREADED" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    set(labels unit)
    if(ARG_THREADED)
        set(labels threads)
        set_property(GLOBAL APPEND PROPERTY OV_THREADED_TESTS ${target})
    endif()
    gtest_discover_tests(${target} PROPERTIES LABELS ${labels} DISCOVERY_TIMEOUT 60)
endfunction()

# ov_benchmark(<target> SOURCES <files>... DEPS <targets>...)
function(ov_benchmark target)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
    set_property(GLOBAL APPEND PROPERTY OV_BENCHMARKS ${target})
endfunction()
