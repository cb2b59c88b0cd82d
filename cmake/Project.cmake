# One library per source folder, one test program per test folder.

# ov_library(<target> [DEPS <targets>...] [PRIVATE_DEPS <targets>...])
# Builds the folder's sources into a static library; the project root is the include root. Every
# dependency must already be defined: a folder uses only folders listed before it in OV_FOLDERS, so the
# libraries form no cycle. PRIVATE_DEPS are linked but not shown to the library's users.
function(ov_library target)
    cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
    foreach(dependency IN LISTS ARG_DEPS ARG_PRIVATE_DEPS)
        if(NOT TARGET ${dependency})
            message(FATAL_ERROR "${target} depends on ${dependency}, which is not defined yet: a library may "
                                "use only the folders listed before its own in OV_FOLDERS")
        endif()
    endforeach()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    else()
        # A folder of templates only.
        if(ARG_PRIVATE_DEPS)
            message(FATAL_ERROR "${target} has no sources to link ${ARG_PRIVATE_DEPS} into")
        endif()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# ov_test(<target> [THREADED] [DEPS <targets>...])
# Builds the folder's tests into one program and registers its cases with CTest.
# THREADED tests also run under ThreadSanitizer (label "threads").
function(ov_test target)
    cmake_parse_arguments(ARG "THREADED" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} test_deadline GTest::gtest GTest::gmock)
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

# ov_alsa_vm_test(<test-target> [ARGS <arguments>...])
# Runs a test program inside the small virtual machine of scripts/alsa-vm, which has a real kernel ALSA
# sequencer (label alsa-vm; it also runs in the ThreadSanitizer build). Where the machine cannot be
# started, the test is skipped and says why.
function(ov_alsa_vm_test target)
    cmake_parse_arguments(ARG "" "" "ARGS" ${ARGN})
    add_test(NAME ${target}
             COMMAND ${PROJECT_SOURCE_DIR}/scripts/alsa-vm/run-in-alsa-vm.sh --timeout 240
                     $<TARGET_FILE:${target}> ${ARG_ARGS})
    set_tests_properties(${target} PROPERTIES LABELS "alsa-vm;threads" TIMEOUT 280 SKIP_RETURN_CODE 77)
    set_property(GLOBAL APPEND PROPERTY OV_THREADED_TESTS ${target})
endfunction()
