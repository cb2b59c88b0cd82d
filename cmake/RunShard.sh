#!/bin/sh
# RunShard.sh <test program> <arguments>...
# Runs one shard of a test program's cases (TestShards.cmake) and fails it when the program ended with the code of a
# success or of a skip before its run ended: a case or a set-up that called _exit or quick_exit left the cases after
# it unrun, and no handler of the program hears _exit. The tests' main removes the file that OV_RUN_NOT_ENDED names
# once its run has ended.
marker=$(mktemp "${TMPDIR:-/tmp}/run-not-ended.XXXXXX") || exit 1
status=0
OV_RUN_NOT_ENDED=$marker "$@" || status=$?
if [ -e "$marker" ]; then
    rm -f "$marker"
    if [ $status -eq 0 ] || [ $status -eq 77 ]; then
        echo "$1 ended with $status before its run ended: the last case begun above ended it, and the cases after it did not run" >&2
        status=1
    fi
fi
exit $status
