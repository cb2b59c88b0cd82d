#pragma once

namespace TestSupport {

// A test that captures standard error takes in whatever is written to descriptor 2 meanwhile. What the test
// program must say whatever a test does, a sanitizer's report or the watchdog's last words, goes to a copy of
// the standard error the program started with, which no capture reaches.

// Points every sanitizer runtime of this process at such a copy of its own: an AddressSanitizer or
// UndefinedBehaviorSanitizer finding ends the process before the test reads its capture. The main calls it
// first. Answers whether the program has a sanitizer.
bool KeepSanitizerReportsOnStandardError();

// The copy for the program's own words, made at the first call (the main's, before any test runs).
int OriginalStandardError();

} // namespace TestSupport
