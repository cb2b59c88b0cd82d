# The check of the test harness: a case that fails makes CTest fail, a shard whose every case skipped is reported
# skipped, one that passes passes, and the list at the end of the test run names every skipped case with its
# reason. The probe's cases are registered through cmake/TestShards.cmake, as every test program's are, and run by
# CTest in a scratch folder.
# A sanitizer's report made while a case captures standard error reaches the test's output.
#   -DPROBE=<probe program> -DCTEST=<ctest> -DSCRATCH=<folder> -DROOT=<project folder> -DSANITIZE=<sanitizers>
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
set(faults "")

# What scripts/skipped-cases lists of the folder; a fault unless it is `expected`.
function(check_listed folder expected)
    execute_process(COMMAND "${ROOT}/scripts/skipped-cases" "${folder}" OUTPUT_VARIABLE listed)
    if(NOT listed STREQUAL expected)
        set(faults "${faults}the skipped cases are listed as\n${listed}instead of\n${expected}" PARENT_SCOPE)
    endif()
endfunction()

execute_process(COMMAND "${CMAKE_COMMAND}" -DPROGRAM=${PROBE} -DWORKING_DIRECTORY=${SCRATCH} -DLABELS=unit
        -DSHARD_SIZE=10 -DOUTPUT=${SCRATCH}/shards.cmake -DSKIPPED_CASES=${SCRATCH}/skipped-cases
        -P "${ROOT}/cmake/TestShards.cmake"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the probe's cases could not be registered (${result})")
endif()
file(WRITE "${SCRATCH}/CTestTestfile.cmake" "include([==[${SCRATCH}/shards.cmake]==])\n")
execute_process(COMMAND "${CTEST}" --test-dir "${SCRATCH}"
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
if(result EQUAL 0)
    string(APPEND faults "CTest ended with 0 although a case failed\n")
endif()
foreach(expected "Failing \\.+\\*\\*\\*Failed" "Skipping \\.+\\*\\*\\*Skipped" "Passing \\.+ +Passed"
                 "Mixed \\.+ +Passed")
    if(NOT output MATCHES "Test +#[0-9]+: ${expected}")
        string(APPEND faults "CTest's report has no line \"${expected}\"\n")
    endif()
endforeach()
check_listed("${SCRATCH}/skipped-cases" "skipped cases (2):
    Mixed.Skips: skipped beside a case that passes, its reason over two lines
    Skipping.Skips: the probe's skipping case
")

# An environment's skip: GoogleTest counts the cases that never ran as passed.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env OV_PROBE_SKIP_EVERY_CASE=1
        OV_SKIPPED_CASES=${SCRATCH}/environment-skipped "${PROBE}" --gtest_filter=Passing.*
    OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE skipped)
if(NOT skipped EQUAL 77)
    string(APPEND faults "a run whose environment skipped every case ended with ${skipped}, not 77\n")
endif()
check_listed("${SCRATCH}/environment-skipped" "skipped cases (1):
    Passing.Passes: the probe's environment skipped every case
")

# UndefinedBehaviorSanitizer ends the process at its finding, before the case reads what it captured.
if(SANITIZE MATCHES "undefined")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env OV_PROBE_OVERFLOW_UNDER_CAPTURE=1
            "${PROBE}" --gtest_filter=Reporting.*
        OUTPUT_VARIABLE reported ERROR_VARIABLE reported RESULT_VARIABLE ended)
    if(ended EQUAL 0 OR NOT reported MATCHES "runtime error: signed integer overflow")
        string(APPEND faults "a sanitizer's report under a capture did not reach the output (exit ${ended}):\n"
            "${reported}\n")
    endif()
endif()

if(faults)
    message(FATAL_ERROR "${faults}\nCTest over the probe's shards (exit ${result}):\n${output}${errors}")
endif()
