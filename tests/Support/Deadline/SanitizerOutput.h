#pragma once

namespace TestSupport {

// Points every sanitizer runtime of this process at a copy of the standard error it has now, so that what a
// sanitizer reports while a test captures descriptor 2 reaches the test's output instead of the capture: an
// AddressSanitizer or UndefinedBehaviorSanitizer finding ends the process before the test reads its capture.
void KeepSanitizerReportsOnStandardError();

} // namespace TestSupport
