# Checks the layering for includes, as ov_library checks it for links: every `#include "<folder>/..."` in a
# source folder names its own folder or one listed above it in OV_FOLDERS, and no source includes a file of
# tests/. A folder that is part of another's library (PARTS, "part=library") counts as that library. The
# test folders, which mirror the source folders, keep to their folder's layering and include, of tests/, only
# their own files and tests/Support.
#
# Two edges at link time are deliberate and pass unseen here, as they are no includes: the text form of a
# counted object (LRefCountedObject::ToString, declared in OVFramework/ObjectBase) is defined in
# OVFramework/Utilities/Storage, and OV::LRenderer::Create (declared in OVFramework/Renderer) in
# OVFramework/Renderer/Factory. Their declarations say so.
#
# Usage: cmake -DROOT=<source folder> "-DFOLDERS=<folder|folder|...>" "-DPARTS=<part=library|...>"
#              -P CheckIncludes.cmake
string(REPLACE "|" ";" folders "${FOLDERS}")
string(REPLACE "|" ";" parts "${PARTS}")

# The rank of a folder: its library's place in the list.
set(index 0)
foreach(folder IN LISTS folders)
    set(rank_${folder} ${index})
    math(EXPR index "${index} + 1")
endforeach()
foreach(part IN LISTS parts)
    string(REPLACE "=" ";" pair "${part}")
    list(GET pair 0 name)
    list(GET pair 1 library)
    set(rank_${name} ${rank_${library}})
endforeach()

# The listed folder that holds a path: the longest one that is a prefix of it. Empty for none.
function(owner_of path result)
    set(found "")
    foreach(folder IN LISTS folders)
        string(LENGTH "${folder}/" length)
        string(SUBSTRING "${path}" 0 ${length} head)
        string(LENGTH "${found}" longest)
        if(head STREQUAL "${folder}/" AND length GREATER longest)
            set(found "${folder}")
        endif()
    endforeach()
    set(${result} "${found}" PARENT_SCOPE)
endfunction()

set(faults 0)

# Checks the includes of one file of the folder. Of tests/, a source includes nothing; a test file (tests_of
# names its test folder) only the files of its own test folder and of tests/Support. When layered, nothing of a
# folder listed later.
function(check_includes file owner tests_of layered)
    file(STRINGS ${ROOT}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    set(found ${faults})
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" included "${line}")
        if(included MATCHES "^tests/(.*)$")
            owner_of("${CMAKE_MATCH_1}" target)
            if(NOT tests_of)
                message("${file}: includes ${included}, a file of the tests")
                math(EXPR found "${found} + 1")
            elseif(NOT included MATCHES "^tests/Support/" AND NOT target STREQUAL tests_of)
                message("${file}: includes ${included}, a file of another test folder: what test folders share "
                        "lives in tests/Support")
                math(EXPR found "${found} + 1")
            endif()
            continue()
        endif()
        owner_of("${included}" target)
        if(layered AND target AND rank_${target} GREATER rank_${owner})
            message("${file}: includes ${included}, but ${owner} may use only the folders listed above it")
            math(EXPR found "${found} + 1")
        endif()
    endforeach()
    set(faults ${found} PARENT_SCOPE)
endfunction()

foreach(folder IN LISTS folders)
    file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
    foreach(source IN LISTS sources)
        owner_of("${source}" owner)
        # A file of a folder listed itself is checked as that folder's.
        if(owner STREQUAL folder)
            check_includes(${source} ${folder} "" TRUE)
        endif()
    endforeach()
endforeach()

# The test folders mirror the source folders. Tests may use any source folder (a test drives the simulated
# keyboard, the fuzzers' test control), so no layering holds for them; tests/Support is checked as a test
# folder of its own.
foreach(folder IN LISTS folders ITEMS Support)
    file(GLOB_RECURSE sources RELATIVE ${ROOT}/tests ${ROOT}/tests/${folder}/*.h ${ROOT}/tests/${folder}/*.cpp)
    foreach(source IN LISTS sources)
        owner_of("${source}" owner)
        if(owner STREQUAL folder OR folder STREQUAL "Support")
            check_includes(tests/${source} ${folder} ${folder} FALSE)
        endif()
    endforeach()
endforeach()

if(faults GREATER 0)
    message(FATAL_ERROR "${faults} includes reach a folder listed later or another test folder")
endif()
message("Every include names a folder that its folder may use.")
