# The check of the test harness: the probe's cases are registered through cmake/TestShards.cmake, as every test
# program's are, and run by the Makefile's run_ctest in a scratch folder: a case that fails makes the run fail, past
# the list of skipped cases; a shard whose every case skipped or is disabled is reported skipped, one that passes
# passes; a case that ends the program early fails its shard; the list names every skipped and disabled case with
# its reason, and a shard that ends with 77 without a listed case fails the run; a run that finds no tests fails.
# Run on their own, the probe's runs show: an environment's skip skips every case, a failed run is a failure
# before 77 is looked at, a hang outside any case is named, a sanitizer's report of a program that a case starts
# fails the case, and one made while a case captures standard error reaches the output.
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

# The Makefile's run_ctest over the probe's shards with further ctest options; its output and exit code in
# run_output and run_result. ctest comes from the same folder as the one that runs this check.
function(run_ctest options)
    get_filename_component(ctest_folder "${CTEST}" DIRECTORY)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=MAKEFLAGS --unset=MFLAGS --unset=MAKELEVEL
            "PATH=${ctest_folder}:$ENV{PATH}"
            make -C "${ROOT}" --no-print-directory JOBS=4 "--eval=harness-probe: ; $(call run_ctest,${SCRATCH},${options})"
            harness-probe
        OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
    set(run_output "${output}${errors}" PARENT_SCOPE)
    set(run_result "${result}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND "${CMAKE_COMMAND}" -DPROGRAM=${PROBE} -DWORKING_DIRECTORY=${SCRATCH} -DLABELS=unit
        -DSHARD_SIZE=10 -DOUTPUT=${SCRATCH}/shards.cmake -DSKIPPED_CASES=${SCRATCH}/skipped-cases
        -P "${ROOT}/cmake/TestShards.cmake"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the probe's cases could not be registered (${result})")
endif()
file(WRITE "${SCRATCH}/CTestTestfile.cmake" "include([==[${SCRATCH}/shards.cmake]==])\n")

# Every shard but the one that ends with 77 unexplained: the failed cases fail the run, after the list.
run_ctest("-E Quitting")
set(output "${run_output}")
if(run_result EQUAL 0)
    string(APPEND faults "the run ended with 0 although a case failed\n")
endif()
foreach(expected "Failing \\.+\\*\\*\\*Failed" "Skipping \\.+\\*\\*\\*Skipped" "Passing \\.+ +Passed"
                 "Mixed \\.+ +Passed" "Disabled \\.+\\*\\*\\*Skipped" "Exiting \\.+\\*\\*\\*Failed"
                 "Hanging \\.+ +Passed" "StartingAProgram \\.+ +Passed")
    if(NOT output MATCHES "Test +#[0-9]+: ${expected}")
        string(APPEND faults "CTest's report has no line \"${expected}\"\n")
    endif()
endforeach()
if(NOT output MATCHES "Exiting.CallsExit ended the test program before its run ended")
    string(APPEND faults "the case that called exit is not named\n")
endif()
if(NOT output MATCHES "skipped cases \\(3\\):\n    Disabled.DISABLED_IsNamed: disabled\n")
    string(APPEND faults "the run's list does not name the disabled case\n")
endif()
check_listed("${SCRATCH}/skipped-cases" "skipped cases (3):
    Disabled.DISABLED_IsNamed: disabled
    Mixed.Skips: skipped beside a case that passes, its reason over two lines
    Skipping.Skips: the probe's skipping case
")

# A shard that ends with 77 and lists nothing: CTest reports it skipped and passes, the list fails the run.
run_ctest("-R 'Quitting|Passing'")
if(run_result EQUAL 0 OR NOT run_output MATCHES "no case was skipped\nctest skipped Quitting, but no case of it")
    string(APPEND faults "a skip that no case explains did not fail the run (exit ${run_result}):\n${run_output}\n")
endif()
string(APPEND output "${run_output}")

# A label that no test has finds no tests, which fails.
run_ctest("-L no-such-label")
if(run_result EQUAL 0)
    string(APPEND faults "a run that found no tests ended with 0:\n${run_output}\n")
endif()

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

# A run that failed is a failure, whatever it skipped.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env OV_PROBE_SKIP_EVERY_CASE=1 OV_PROBE_FAIL_AT_TEARDOWN=1
        "${PROBE}" --gtest_filter=Passing.*
    OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE failed)
if(NOT failed EQUAL 1)
    string(APPEND faults "a run that skipped every case and failed at its end ended with ${failed}, not 1\n")
endif()

# A hang outside any case is named by the step it hangs in.
foreach(hang "static:the test program's static set-up" "environment:an environment's SetUp"
             "suite:SetUpTestSuite of Hanging")
    string(REGEX MATCH "^([^:]*):(.*)$" hang "${hang}")
    set(where "${CMAKE_MATCH_1}")
    set(step "${CMAKE_MATCH_2}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env OV_PROBE_HANG_IN=${where} OV_WATCHDOG_SECONDS=1
            "${PROBE}" --gtest_filter=Hanging.*
        OUTPUT_QUIET ERROR_VARIABLE said RESULT_VARIABLE ended)
    if(ended EQUAL 0 OR NOT said MATCHES "${step} did not end within 1 s")
        string(APPEND faults "a hang in ${where} was not named \"${step}\" (exit ${ended}):\n${said}\n")
    endif()
endforeach()

# A started program's sanitizer report fails the case that started it, though the case does not read its standard
# error: a leak however the program ends, an overflow (whose report stays on standard error) by its exit code.
set(findings "")
if(SANITIZE MATCHES "address")
    list(APPEND findings "leak:a program that the test started reported a sanitizer's finding:.*LeakSanitizer: detected memory leaks")
endif()
if(SANITIZE MATCHES "undefined")
    list(APPEND findings "overflow:the started program ended with 22016")
endif()
foreach(finding IN LISTS findings)
    string(REGEX MATCH "^([^:]*):(.*)$" finding "${finding}")
    set(kind "${CMAKE_MATCH_1}")
    set(report "${CMAKE_MATCH_2}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env OV_PROBE_START=${kind}
            "${PROBE}" --gtest_filter=StartingAProgram.*
        OUTPUT_VARIABLE reported ERROR_VARIABLE reported RESULT_VARIABLE ended)
    if(NOT ended EQUAL 1 OR NOT reported MATCHES "${report}")
        string(APPEND faults "the ${kind} of a started program did not fail the case (exit ${ended}):\n${reported}\n")
    endif()
endforeach()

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
    message(FATAL_ERROR "${faults}\nThe Makefile's run_ctest over the probe's shards:\n${output}")
endif()
