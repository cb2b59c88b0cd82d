# One library per source folder, one test program per test folder.

# The programs, and the shared libraries that they load from their own folder, are built into one folder.
set(OV_PROGRAM_FOLDER ${PROJECT_BINARY_DIR}/bin)

# ov_library(<target> [DEPS <targets>...])
# Builds the folder's sources into a static library; the project root is the include root.
function(ov_library target)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    else()
        # A folder of templates only.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# ov_shared_library(<target> OUTPUT_NAME <name> [FOLDER <folder>] EXPORTS <functions>...)
# Builds the folder's sources into the shared library lib<name>.so, which programs load at run time from their
# own folder (or from FOLDER). Only the named C functions are exported; everything else stays inside.
function(ov_shared_library target)
    cmake_parse_arguments(ARG "" "OUTPUT_NAME;FOLDER" "EXPORTS" ${ARGN})
    if(NOT ARG_FOLDER)
        set(ARG_FOLDER ${OV_PROGRAM_FOLDER})
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_library(${target} SHARED ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    list(JOIN ARG_EXPORTS ";\n        " globals)
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
    file(CONFIGURE OUTPUT ${script} CONTENT "{\n    global:\n        ${globals};\n    local: *;\n};\n")
    target_link_options(${target} PRIVATE -Wl,--version-script=${script} -Wl,--no-undefined)
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME ${ARG_OUTPUT_NAME}
        LIBRARY_OUTPUT_DIRECTORY ${ARG_FOLDER}
        LINK_DEPENDS ${script})
endfunction()

# ov_test(<target> [THREADED] [BESIDE_PROGRAMS] [DEPS <targets>...])
# Builds the folder's tests into one program and registers its cases with CTest.
# THREADED tests also run under ThreadSanitizer (label "threads"). BESIDE_PROGRAMS tests are built into the
# programs' folder, so that they find the shared libraries there as the programs do.
function(ov_test target)
    cmake_parse_arguments(ARG "THREADED;BESIDE_PROGRAMS" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    if(ARG_BESIDE_PROGRAMS)
        set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${OV_PROGRAM_FOLDER})
    endif()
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
