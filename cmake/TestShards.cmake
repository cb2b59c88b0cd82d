# Run after a test program is built: lists its cases and writes the CTest file that runs them, a test suite's cases
# together in one process, in shards of at most SHARD_SIZE cases. Starting a sanitized test program costs far more
# than most cases do, and the cases of one suite share their fixtures (an X server, a skin), so one process per
# case would spend the test run on start-ups.
#   -DPROGRAM=<test program> -DWORKING_DIRECTORY=<folder> -DLABELS=<labels> -DSHARD_SIZE=<n> -DOUTPUT=<file>
#   -DSKIPPED_CASES=<folder where the programs note their skipped cases>
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
    WORKING_DIRECTORY "${WORKING_DIRECTORY}"
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result
    TIMEOUT 120)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()

# "Suite." lines begin at the margin, their cases follow indented; "# GetParam() = ..." comments are dropped.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE " *#.*" "" line "${line}")
    if(line MATCHES "^([^ ]+)\\.$")
        set(suite "${CMAKE_MATCH_1}")
        list(APPEND suites "${suite}")
        set(cases_${suite} "")
    elseif(line MATCHES "^  ([^ ]+)$")
        list(APPEND cases_${suite} "${suite}.${CMAKE_MATCH_1}")
    endif()
endforeach()

set(text "")
foreach(suite IN LISTS suites)
    list(LENGTH cases_${suite} count)
    math(EXPR shards "(${count} + ${SHARD_SIZE} - 1) / ${SHARD_SIZE}")
    # Shards of even size: 11 cases in 6 and 5, not 10 and 1.
    math(EXPR size "(${count} + ${shards} - 1) / ${shards}")
    set(shard 0)
    set(start 0)
    while(start LESS count)
        math(EXPR shard "${shard} + 1")
        list(SUBLIST cases_${suite} ${start} ${size} taken)
        math(EXPR start "${start} + ${size}")
        list(LENGTH taken taken_count)
        list(JOIN taken ":" filter)
        set(name "${suite}")
        if(shards GREATER 1)
            set(name "${suite}:${shard}/${shards}")
        endif()
        # A shard counts as skipped only by the exit code with which the tests' main says that every case it ran
        # skipped and none failed (tests/Support/Deadline), never by its output: CTest lets a pattern win over a
        # failing exit code, and GoogleTest's "0 tests passed" stands for failed cases too. RunShard.sh fails a
        # program that ended with such a code before its run ended. Each shard notes its skipped cases in a folder
        # of its own, so that a shard's 77 is explained by its own cases only (scripts/skipped-cases).
        string(APPEND text
            "add_test([==[${name}]==] /bin/sh [==[${CMAKE_CURRENT_LIST_DIR}/RunShard.sh]==] [==[${PROGRAM}]==] "
            "[==[--gtest_filter=${filter}]==])\n"
            "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] "
            "LABELS [==[${LABELS}]==] COST ${taken_count} SKIP_RETURN_CODE 77 "
            "ENVIRONMENT [==[OV_SKIPPED_CASES=${SKIPPED_CASES}/${name}]==])\n")
    endwhile()
endforeach()
file(WRITE "${OUTPUT}" "${text}")
