#!/bin/sh
# RunShard.sh <test program> <arguments>...
# Runs one shard of a test program's cases (TestShards.cmake) and fails it when the program ended with the code of a
# success or of a skip before its run ended: a case or a set-up that called _exit or quick_exit left the cases after
# it unrun, and no handler of the program hears _exit. The tests' main removes the file that OV_RUN_NOT_ENDED names
# once its run has ended.
#
# The shard owns a folder, the program's TMPDIR, that holds that file and whatever the program leaves behind when
# it ends early (the folder of its started programs' sanitizer reports, a case's temporary files). CTest ends a
# shard past its time-out by SIGKILL to every process of the shard, which no trap hears, so the folder is removed
# by a process outside the shard, in a session of its own: it waits for the end of a pipe that only this shell
# holds open, which any end of the shell closes. Open to every user, as a case may run again as another.
folder=$(mktemp -d "${TMPDIR:-/tmp}/shard.XXXXXX") || exit 1
chmod 1777 "$folder"
mkfifo "$folder/alive" || { rm -rf "$folder"; exit 1; }
(setsid sh -c 'cat "$1" >/dev/null; rm -rf "$2"' sh "$folder/alive" "$folder" </dev/null >/dev/null 2>&1 &)
exec 3>"$folder/alive"
marker=$folder/run-not-ended
: >"$marker" || exit 1
status=0
TMPDIR=$folder OV_RUN_NOT_ENDED=$marker "$@" 3>&- || status=$?
if [ -e "$marker" ] && { [ $status -eq 0 ] || [ $status -eq 77 ]; }; then
    echo "$1 ended with $status before its run ended: the last case begun above ended it, and the cases after it did not run" >&2
    status=1
fi
exit $status
