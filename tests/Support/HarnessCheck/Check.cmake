# The check of the test harness: the probe's cases are registered through cmake/TestShards.cmake, as every test
# program's are, and run by the Makefile's run_ctest in a scratch folder: a case that fails makes the run fail, past
# the list of skipped cases; a shard whose every case skipped or is disabled is reported skipped, one that passes
# passes; a case that ends the program early, by exit, quick_exit or _exit, with 0 or 77, fails its shard; every
# shard, whether it ends so or at CTest's time-out, leaves its TMPDIR empty; the list
# names every skipped and disabled case with its reason, a case run again as another user by the child's reason,
# and a shard that ends with 77 without a listed case of its own fails the run; a run that finds no tests fails.
# Run on their own, the probe's runs show: an environment's skip skips every case, a failed run is a failure
# before 77 is looked at and still lists its skipped cases, a hang outside any case is named, a sanitizer's report
# of a program that a case starts fails the case, one in what a case read of a program's standard error fails the
# case once and is shown whole, and one made while a case captures standard error reaches the output.
#   -DPROBE=<probe program> -DCTEST=<ctest> -DSCRATCH=<folder> -DROOT=<project folder> -DSANITIZE=<sanitizers>
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
# The shards' TMPDIR, which every shard leaves empty however it ended.
set(temporary "${SCRATCH}/tmp")
file(MAKE_DIRECTORY "${temporary}")
set(faults "")
# Each run of the probe ends within this many seconds, or the check names it instead of hanging to CTest's limit.
set(limit 120)

# What scripts/skipped-cases lists of the folder; a fault unless it is `expected`.
function(check_listed folder expected)
    execute_process(COMMAND "${ROOT}/scripts/skipped-cases" "${folder}" OUTPUT_VARIABLE listed TIMEOUT ${limit})
    if(NOT listed STREQUAL expected)
        set(faults "${faults}the skipped cases are listed as\n${listed}instead of\n${expected}" PARENT_SCOPE)
    endif()
endfunction()

# The Makefile's run_ctest over the probe's shards with further ctest options, and the further variables of the
# environment given after them; its output and exit code in run_output and run_result. ctest comes from the same
# folder as the one that runs this check.
function(run_ctest options)
    get_filename_component(ctest_folder "${CTEST}" DIRECTORY)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=MAKEFLAGS --unset=MFLAGS --unset=MAKELEVEL
            "PATH=${ctest_folder}:$ENV{PATH}" "TMPDIR=${temporary}" ${ARGN}
            make -C "${ROOT}" --no-print-directory JOBS=4 "--eval=harness-probe: ; $(call run_ctest,${SCRATCH},${options})"
            harness-probe
        OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT ${limit})
    if(NOT result MATCHES "^[0-9]+$")
        set(faults "${faults}run_ctest ${options} did not end within ${limit} s (${result})\n" PARENT_SCOPE)
    endif()
    set(run_output "${output}${errors}" PARENT_SCOPE)
    set(run_result "${result}" PARENT_SCOPE)
endfunction()

# Shards of at most two cases: Quitting's three cases come in two.
execute_process(COMMAND "${CMAKE_COMMAND}" -DPROGRAM=${PROBE} -DWORKING_DIRECTORY=${SCRATCH} -DLABELS=unit
        -DSHARD_SIZE=2 -DOUTPUT=${SCRATCH}/shards.cmake -DSKIPPED_CASES=${SCRATCH}/skipped-cases
        -P "${ROOT}/cmake/TestShards.cmake"
    RESULT_VARIABLE result TIMEOUT ${limit})
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the probe's cases could not be registered (${result})")
endif()
file(WRITE "${SCRATCH}/CTestTestfile.cmake" "include([==[${SCRATCH}/shards.cmake]==])\n")

# Every shard but Quitting's: the failed cases fail the run, after the list.
run_ctest("-E Quitting")
set(output "${run_output}")
if(run_result EQUAL 0)
    string(APPEND faults "the run ended with 0 although a case failed\n")
endif()
foreach(expected "Failing \\.+\\*\\*\\*Failed" "Skipping \\.+\\*\\*\\*Skipped" "Passing \\.+ +Passed"
                 "Mixed \\.+ +Passed" "Disabled \\.+\\*\\*\\*Skipped" "Hanging \\.+ +Passed"
                 "StartingAProgram \\.+ +Passed" "RunningAgain \\.+\\*\\*\\*Skipped")
    if(NOT output MATCHES "Test +#[0-9]+: ${expected}")
        string(APPEND faults "CTest's report has no line \"${expected}\"\n")
    endif()
endforeach()
# Each way to end the program early, and what names it: the program itself where it hears the end, else the
# shard's command.
foreach(way "Exit:EndingEarly/Exit.Ends ended the test program before its run ended"
            "QuickExit:EndingEarly/QuickExit.Ends ended the test program before its run ended"
            "UnderscoreExit:harness_probe ended with 0 before its run ended"
            "UnderscoreExitWith77:harness_probe ended with 77 before its run ended")
    string(REGEX MATCH "^([^:]*):(.*)$" way "${way}")
    set(name "${CMAKE_MATCH_1}")
    set(said "${CMAKE_MATCH_2}")
    if(NOT output MATCHES "Test +#[0-9]+: EndingEarly/${name} \\.+\\*\\*\\*Failed" OR NOT output MATCHES "${said}")
        string(APPEND faults "the shard that ends by ${name} did not fail saying \"${said}\"\n")
    endif()
endforeach()
# The case run again skips as the user of the run again when the check runs as root (UnprivilegedRun.h).
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE TIMEOUT ${limit})
if(uid EQUAL 0)
    set(user 65534)
else()
    set(user ${uid})
endif()
if(NOT output MATCHES "skipped cases \\(4\\):\n    Disabled.DISABLED_IsNamed: disabled\n")
    string(APPEND faults "the run's list does not name the disabled case\n")
endif()
check_listed("${SCRATCH}/skipped-cases" "skipped cases (4):
    Disabled.DISABLED_IsNamed: disabled
    Mixed.Skips: skipped beside a case that passes, its reason over two lines
    RunningAgain.Skips: the probe's case skipped as user ${user}
    Skipping.Skips: the probe's skipping case
")

# Quitting's second shard ends with 77 and lists nothing, its first lists a skip and passes: CTest reports the
# second skipped and passes, the list fails the run, as the first shard's case says nothing of the second's skip.
run_ctest("-R 'Quitting|Passing'")
if(run_result EQUAL 0 OR NOT run_output MATCHES "Test +#[0-9]+: Quitting:1/2 \\.+ +Passed"
   OR NOT run_output MATCHES "skipped cases \\(1\\):\n    Quitting.Skips: [^\n]*\nctest skipped Quitting:2/2, but no case of it")
    string(APPEND faults "a skip that no case of its shard explains did not fail the run (exit ${run_result}):\n"
        "${run_output}\n")
endif()
string(APPEND output "${run_output}")

# A shard that CTest ends at its time-out, by SIGKILL to each of its processes, which no handler hears.
run_ctest("-R Hanging --timeout 10" OV_PROBE_HANG_IN=suite)
if(NOT run_output MATCHES "Test +#[0-9]+: Hanging \\.+\\*\\*\\*Timeout")
    string(APPEND faults "the shard that hangs did not reach CTest's time-out:\n${run_output}\n")
endif()
string(APPEND output "${run_output}")

# Every shard above, whether it passed, failed, ended by _exit or by CTest's time-out, left its TMPDIR as it found
# it: the run's marker and the folders of the sanitizers' reports are gone, soon after the shard's end.
string(TIMESTAMP now "%s")
math(EXPR waited "${now} + ${limit}")
file(GLOB left "${temporary}/*")
while(left AND now LESS waited)
    execute_process(COMMAND sleep 0.1)
    file(GLOB left "${temporary}/*")
    string(TIMESTAMP now "%s")
endwhile()
if(left)
    string(APPEND faults "the shards left in their TMPDIR: ${left}\n")
endif()

# A label that no test has finds no tests, which fails.
run_ctest("-L no-such-label")
if(run_result EQUAL 0)
    string(APPEND faults "a run that found no tests ended with 0:\n${run_output}\n")
endif()

# An environment's skip: GoogleTest counts the cases that never ran as passed.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env OV_PROBE_SKIP_EVERY_CASE=1
        OV_SKIPPED_CASES=${SCRATCH}/environment-skipped "${PROBE}" --gtest_filter=Passing.*
    OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE skipped TIMEOUT ${limit})
if(NOT skipped EQUAL 77)
    string(APPEND faults "a run whose environment skipped every case ended with ${skipped}, not 77\n")
endif()
check_listed("${SCRATCH}/environment-skipped" "skipped cases (1):
    Passing.Passes: the probe's environment skipped every case
")

# A run that failed is a failure, whatever it skipped, and still lists what it skipped.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env OV_PROBE_SKIP_EVERY_CASE=1 OV_PROBE_FAIL_AT_TEARDOWN=1
        "${PROBE}" --gtest_filter=Passing.*
    OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE failed TIMEOUT ${limit})
if(NOT failed EQUAL 1)
    string(APPEND faults "a run that skipped every case and failed at its end ended with ${failed}, not 1\n")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env OV_SKIPPED_CASES=${SCRATCH}/failed-skipped
        "${PROBE}" --gtest_filter=Failing.*:Skipping.*
    OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE failed TIMEOUT ${limit})
if(NOT failed EQUAL 1)
    string(APPEND faults "a run with a failed and a skipped case ended with ${failed}, not 1\n")
endif()
check_listed("${SCRATCH}/failed-skipped" "skipped cases (1):
    Skipping.Skips: the probe's skipping case
")

# A run whose skipped cases cannot be noted fails, as the list would miss them.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env OV_SKIPPED_CASES=/dev/null/skipped-cases
        "${PROBE}" --gtest_filter=Skipping.*
    OUTPUT_QUIET ERROR_QUIET RESULT_VARIABLE unnoted TIMEOUT ${limit})
if(NOT unnoted EQUAL 1)
    string(APPEND faults "a run whose skipped case could not be noted ended with ${unnoted}, not 1\n")
endif()

# A hang outside any case is named by the step it hangs in. The hangs run at once, each with a limit for a step
# that a busy machine's pauses in the steps before the hang do not reach.
set(hangs "static:the test program's static set-up" "environment:an environment's SetUp"
          "suite:SetUpTestSuite of Hanging" "suite-teardown:TearDownTestSuite of Hanging"
          "environment-teardown:an environment's TearDown")
set(script "")
foreach(hang IN LISTS hangs)
    string(REGEX MATCH "^[^:]*" where "${hang}")
    string(APPEND script "(OV_PROBE_HANG_IN=${where} \"$0\" --gtest_filter=Hanging.* >/dev/null 2>\"$1/hang-${where}\"; "
        "echo $? >\"$1/hang-${where}.code\") &\n")
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" -E env OV_WATCHDOG_SECONDS=10 sh -c "${script}wait" "${PROBE}" "${SCRATCH}"
    TIMEOUT ${limit})
foreach(hang IN LISTS hangs)
    string(REGEX MATCH "^([^:]*):(.*)$" hang "${hang}")
    set(where "${CMAKE_MATCH_1}")
    set(step "${CMAKE_MATCH_2}")
    set(said "")
    set(ended "")
    if(EXISTS "${SCRATCH}/hang-${where}.code")
        file(READ "${SCRATCH}/hang-${where}" said)
        file(STRINGS "${SCRATCH}/hang-${where}.code" ended)
    endif()
    if(NOT ended MATCHES "^[1-9][0-9]*$" OR NOT said MATCHES "${step} did not end within 10 s")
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
        OUTPUT_VARIABLE reported ERROR_VARIABLE reported RESULT_VARIABLE ended TIMEOUT ${limit})
    if(NOT ended EQUAL 1 OR NOT reported MATCHES "${report}")
        string(APPEND faults "the ${kind} of a started program did not fail the case (exit ${ended}):\n${reported}\n")
    endif()
endforeach()

# A report read in two pieces fails the case once, and is shown whole on standard error, the rest of the text not.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env OV_PROBE_REPORT_IN_PIECES=1
        "${PROBE}" --gtest_filter=ReadingAReport.*
    OUTPUT_VARIABLE said ERROR_VARIABLE shown RESULT_VARIABLE ended TIMEOUT ${limit})
string(REGEX MATCHALL "a sanitizer reported a finding in captured standard error: ==7==ERROR" failures "${said}")
list(LENGTH failures count)
if(NOT ended EQUAL 1 OR NOT count EQUAL 1 OR NOT shown STREQUAL "--- captured standard error holds a sanitizer's \
report:\n==7==ERROR: AddressSanitizer: heap-use-after-free on address 0x10\nREAD of size 4 at 0x10 thread T0\n\
SUMMARY: AddressSanitizer: heap-use-after-free\n")
    string(APPEND faults "a report read in two pieces did not fail the case once and show the report whole (exit "
        "${ended}, ${count} failures):\n${said}${shown}\n")
endif()

# UndefinedBehaviorSanitizer ends the process at its finding, before the case reads what it captured.
if(SANITIZE MATCHES "undefined")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env OV_PROBE_OVERFLOW_UNDER_CAPTURE=1
            "${PROBE}" --gtest_filter=Reporting.*
        OUTPUT_VARIABLE reported ERROR_VARIABLE reported RESULT_VARIABLE ended TIMEOUT ${limit})
    if(ended EQUAL 0 OR NOT reported MATCHES "runtime error: signed integer overflow")
        string(APPEND faults "a sanitizer's report under a capture did not reach the output (exit ${ended}):\n"
            "${reported}\n")
    endif()
endif()

if(faults)
    message(FATAL_ERROR "${faults}\nThe Makefile's run_ctest over the probe's shards:\n${output}")
endif()
