#pragma once

#include <sys/types.h>

namespace TestSupport {

// The user that a check of what the system refuses by permissions runs as when the tests run as root, who
// reads, searches and renames whatever the permissions say: nobody.
inline constexpr uid_t kUnprivilegedUser = 65534;

// As root: runs the current test again as `user` (and that user's group alone) in a child, the test program
// started anew for this one test, with its fixture, body and clean-up, and answers true; the child's failures
// fail the test, with the child's output, and a child that skipped skips it. Answers false in such a child
// and in a run that is not root's: the test goes on here, as whoever runs it. The child starts as root, so it
// may use what root's run made; what the test makes after its fixture belongs to the user.
bool RanAgainAsUser(uid_t user = kUnprivilegedUser);

// Whether this program is such a child.
bool IsRunAgainAsUser();

// The main calls it first: a test program started again by RanAgainAsUser becomes its user here, before its
// run, or ends with 1 and the reason.
void BecomeTheUserOfARunAgain();

} // namespace TestSupport
