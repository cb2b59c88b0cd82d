#!/bin/sh
# Stands in for a runtime redistributable: logs how it was called and exits as told.
{
    printf '%s' "$0"
    printf '|%s' "$@"
    printf '\n'
} >>"$FAKE_LOG"
exit "${FAKE_REDIST_RC:-0}"
