# One library per source folder, one test program per test folder.

# The programs, and the shared libraries that they load from their own folder, are built into one folder.
set(OV_PROGRAM_FOLDER ${PROJECT_BINARY_DIR}/bin)
# The tests note their skipped cases in files of this folder, in a folder of each ctest entry, which `make test`
# lists at its end (scripts/skipped-cases).
set(OV_SKIPPED_CASES ${PROJECT_BINARY_DIR}/skipped-cases)

# ov_library(<target> [DEPS <targets>...] [PRIVATE_DEPS <targets>...])
# Builds the folder's sources into a static library; the project root is the include root. Every
# dependency must already be defined: a folder uses only folders listed before it in OV_FOLDERS, so the
# libraries form no cycle. A plain name that is no target must be a library of the system (dl, uuid, expat).
# PRIVATE_DEPS are linked but not shown to the library's users.
function(ov_library target)
    cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
    foreach(dependency IN LISTS ARG_DEPS ARG_PRIVATE_DEPS)
        if(NOT TARGET ${dependency})
            find_library(OV_SYSTEM_LIBRARY_${dependency} ${dependency})
            if(dependency MATCHES "::" OR NOT OV_SYSTEM_LIBRARY_${dependency})
                message(FATAL_ERROR "${target} depends on ${dependency}, which is not defined yet: a library "
                                    "may use only the folders listed before its own in OV_FOLDERS")
            endif()
        endif()
    endforeach()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
        ov_unity_build(${target} 8 ${sources})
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

# ov_static_libraries(<directory> <result>)
# The files of the static libraries defined so far in the directory and those below it, as generator expressions.
function(ov_static_libraries directory result)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    set(found "")
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "STATIC_LIBRARY")
            list(APPEND found "$<TARGET_FILE:${target}>")
        endif()
    endforeach()
    foreach(subdirectory IN LISTS subdirectories)
        ov_static_libraries(${subdirectory} below)
        list(APPEND found ${below})
    endforeach()
    set(${result} ${found} PARENT_SCOPE)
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

# ov_test_compile_options(<target>)
# Test sources run little code of their own, and their many assertions cost most of a sanitized build when
# optimised: they are compiled unoptimised, while the code under test keeps the sanitizers' -O1. So are the
# benchmarks, which a sanitized build compiles and links but never runs.
function(ov_test_compile_options target)
    if(OV_SANITIZE)
        target_compile_options(${target} PRIVATE -O0)
    endif()
endfunction()

# ov_unity_build(<target> <batch size> <sources>...)
# A library's or a test program's sources compile in batches, each batch one translation unit: they share their
# headers and their many instances of the same templates (the framework's strings and containers, GoogleTest's
# assertions), which cost a build more than the sources themselves. A file-local name (an anonymous namespace's or a
# static one) is thus one name for the whole batch: two files of a target that define the same one do not compile
# together, so each such name is unique in its target. A file's `using namespace` reaches the files after it in its
# batch as well: each file says its own, as one that compiled only through another's would break when a batch
# changes. Xlib's headers define macros (FillTiled, None, Bool, ...)
# that would reach the framework's names in the sources after them, so a source that includes them compiles on its
# own.
function(ov_unity_build target size)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
    foreach(source IN LISTS ARGN)
        file(STRINGS ${source} xlib REGEX "#include [<\"](X11/|GL/glx|.*(X11ConnectionLoss|XClient|GLDisplay|XInputTest|GLRendererFixture)\\.h)")
        if(xlib)
            set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
    endforeach()
endfunction()

# ov_test(<target> [THREADED] [BESIDE_PROGRAMS] [RESOURCES <table>] [DEPS <targets>...])
# Builds the folder's tests into one program and registers its cases with CTest.
# THREADED tests also run under ThreadSanitizer (label "threads"). BESIDE_PROGRAMS tests are built into the
# programs' folder, so that they find the shared libraries there as the programs do. RESOURCES names the
# program's resource table, which the shell's resource lookup is given before the tests run.
function(ov_test target)
    cmake_parse_arguments(ARG "THREADED;BESIDE_PROGRAMS" "RESOURCES" "DEPS" ${ARGN})
    if(ARG_RESOURCES)
        list(APPEND ARG_RESOURCES test_resource_table)
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} ${ARG_RESOURCES} test_deadline GTest::gtest GTest::gmock)
    ov_test_compile_options(${target})
    target_precompile_headers(${target} REUSE_FROM test_precompiled_headers)
    ov_unity_build(${target} 8 ${sources})
    if(ARG_BESIDE_PROGRAMS)
        set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${OV_PROGRAM_FOLDER})
    endif()
    set(labels unit)
    if(ARG_THREADED)
        set(labels threads)
        set_property(GLOBAL APPEND PROPERTY OV_THREADED_TESTS ${target})
    endif()
    ov_register_test_shards(${target} ${labels})
endfunction()

# Registers a test program's cases with CTest once it is built, in shards (cmake/TestShards.cmake); until then the
# program stands as one test that says it is not built.
function(ov_register_test_shards target labels)
    set(shards ${CMAKE_CURRENT_BINARY_DIR}/${target}_shards.cmake)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DWORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}
            -DLABELS=${labels} -DSHARD_SIZE=10 -DOUTPUT=${shards} -DSKIPPED_CASES=${OV_SKIPPED_CASES}
            -P ${PROJECT_SOURCE_DIR}/cmake/TestShards.cmake
        BYPRODUCTS ${shards}
        VERBATIM)
    set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
    file(WRITE ${include} "if(EXISTS [==[${shards}]==])\n    include([==[${shards}]==])\nelse()\n"
        "    add_test([==[${target}_NOT_BUILT]==] [==[${target}_NOT_BUILT]==])\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# ov_benchmark(<target> SOURCES <files>... [RESOURCES <table>] DEPS <targets>...)
# RESOURCES names the program's resource table, which the shell's resource lookup is given as a test program's is.
function(ov_benchmark target)
    cmake_parse_arguments(ARG "" "RESOURCES" "SOURCES;DEPS" ${ARGN})
    if(ARG_RESOURCES)
        list(APPEND ARG_RESOURCES test_resource_table)
    endif()
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} ${ARG_RESOURCES} benchmark::benchmark
                                            benchmark::benchmark_main)
    # Benchmarks measure only in an optimised build: a sanitized one just compiles and links them, unoptimised.
    ov_test_compile_options(${target})
    # `make bench` builds the target `benchmarks`: each benchmark joins it where it is declared, so that one declared
    # late is not left out.
    if(NOT TARGET benchmarks)
        add_custom_target(benchmarks)
    endif()
    add_dependencies(benchmarks ${target})
endfunction()

# Embedded resources need the assembler for their bytes.
enable_language(ASM)

# ov_embed_resources(<target> ENTRIES <type> <name> <file> [<type> <name> <file>]...)
# Builds an object library <target> that holds a table {type, name} -> bytes of the given files. A relative file
# is taken from the calling folder, an absolute one (a packager's file) as it is. The bytes come in through
# `.incbin`, so a changed file rebuilds only the table's assembly; a missing file or an entry named twice fails the
# configure step, except a file of the build tree, which the build makes (the caller makes the table depend on it). A
# program links exactly one table: it defines `EmbeddedResources()` of cmake/EmbeddedResourceTable.h, so a second
# table does not link and a missing one leaves the function undefined. Only the program names that function (its main
# hands the table on, as to Platform::Shell::UseResourceTable): no library needs a symbol that its user must define.
function(ov_embed_resources target)
    cmake_parse_arguments(ARG "" "" "ENTRIES" ${ARGN})
    list(LENGTH ARG_ENTRIES count)
    math(EXPR remainder "${count} % 3")
    if(NOT remainder EQUAL 0)
        message(FATAL_ERROR "ov_embed_resources(${target}): ENTRIES takes <type> <name> <file> triples")
    endif()
    string(MAKE_C_IDENTIFIER "ov_resource_${target}" prefix)
    set(assembly "\t.section .rodata.${prefix},\"a\"\n")
    set(declarations "")
    set(rows "")
    set(files "")
    set(seen "")
    while(ARG_ENTRIES)
        list(POP_FRONT ARG_ENTRIES type name file)
        if(type MATCHES "[\"\\\\\n]" OR name MATCHES "[\"\\\\\n]" OR type STREQUAL "" OR name STREQUAL "")
            message(FATAL_ERROR "ov_embed_resources(${target}): unusable resource type or name \"${type}\" \"${name}\"")
        endif()
        if("${type}\n${name}" IN_LIST seen)
            message(FATAL_ERROR "ov_embed_resources(${target}): ${type} ${name} is embedded twice")
        endif()
        list(APPEND seen "${type}\n${name}")
        get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        # A file of the build tree is made by the build (a custom command), so it need not exist yet.
        cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${file}" NORMALIZE generated)
        if(NOT generated AND (NOT EXISTS "${file}" OR IS_DIRECTORY "${file}"))
            message(FATAL_ERROR "ov_embed_resources(${target}): ${type} ${name}: no file ${file}")
        endif()
        if(file MATCHES "[\"\\\\\n]")
            message(FATAL_ERROR "ov_embed_resources(${target}): the assembler cannot name the file ${file}")
        endif()
        # A file named twice is carried once.
        list(FIND files "${file}" at)
        if(at EQUAL -1)
            list(LENGTH files at)
            list(APPEND files "${file}")
            set(symbol "${prefix}_${at}")
            string(APPEND assembly "\t.balign 16\n\t.globl ${symbol}\n${symbol}:\n\t.incbin \"${file}\"\n"
                "${symbol}_end:\n\t.balign 8\n\t.globl ${symbol}_size\n${symbol}_size:\n"
                "\t.quad ${symbol}_end - ${symbol}\n")
            string(APPEND declarations "extern \"C\" const unsigned char ${symbol}[];\n"
                "extern \"C\" const std::uint64_t ${symbol}_size;\n")
        endif()
        set(symbol "${prefix}_${at}")
        string(APPEND rows "        {\"${type}\", \"${name}\", ${symbol}, ${symbol}_size},\n")
    endwhile()
    string(APPEND assembly "\t.section .note.GNU-stack,\"\",@progbits\n")
    if(rows)
        set(body "    static const EmbeddedResource table[] = {\n${rows}    };\n    return table;\n")
    else()
        set(body "    return {};\n")
    endif()
    string(CONCAT source "// Generated by ov_embed_resources; edit the CMake call instead.\n"
        "#include \"cmake/EmbeddedResourceTable.h\"\n\n#include <cstdint>\n\n${declarations}\n"
        "std::span<const EmbeddedResource> EmbeddedResources() {\n${body}}\n")
    set(generated "${CMAKE_CURRENT_BINARY_DIR}/${target}")
    # Copied only when the text changed, so that a new configure run does not rebuild an unchanged table.
    foreach(kind s cpp)
        set(text "${source}")
        if(kind STREQUAL "s")
            set(text "${assembly}")
        endif()
        file(WRITE "${generated}.${kind}.new" "${text}")
        file(COPY_FILE "${generated}.${kind}.new" "${generated}.${kind}" ONLY_IF_DIFFERENT)
    endforeach()
    set_source_files_properties("${generated}.s" PROPERTIES OBJECT_DEPENDS "${files}")
    add_library(${target} OBJECT "${generated}.s" "${generated}.cpp")
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# ov_alsa_vm_test(<test-target> [ARGS <arguments>...])
# Runs a test program inside the small virtual machine of scripts/alsa-vm, which has a real kernel ALSA
# sequencer (label alsa-vm; it also runs in the ThreadSanitizer build). Where the machine cannot be
# started, the test is skipped and says why, also among the skipped cases. The guest's parts for the program are
# prepared by an entry of their own before it, with its own time limit: the run's limit guards the guest.
function(ov_alsa_vm_test target)
    cmake_parse_arguments(ARG "" "" "ARGS" ${ARGN})
    set(script ${PROJECT_SOURCE_DIR}/scripts/alsa-vm/run-in-alsa-vm.sh)
    add_test(NAME ${target}_prepare COMMAND ${script} --prepare $<TARGET_FILE:${target}>)
    set_tests_properties(${target}_prepare PROPERTIES LABELS "alsa-vm;threads" TIMEOUT 600
        FIXTURES_SETUP ${target}_guest)
    add_test(NAME ${target} COMMAND ${script} --timeout 240 $<TARGET_FILE:${target}> ${ARG_ARGS})
    set_tests_properties(${target} PROPERTIES LABELS "alsa-vm;threads" TIMEOUT 280 SKIP_RETURN_CODE 77
        FIXTURES_REQUIRED ${target}_guest ENVIRONMENT OV_SKIPPED_CASES=${OV_SKIPPED_CASES}/${target})
    set_property(GLOBAL APPEND PROPERTY OV_THREADED_TESTS ${target})
endfunction()
