#include "tests/Support/Deadline/OriginalStandardError.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <cstdint>
#include <set>

namespace TestSupport {
namespace {

using SetReportFd = void (*)(void*);

// Each runtime that a loaded object brings (with g++, AddressSanitizer and UndefinedBehaviorSanitizer are two
// libraries with a report descriptor each), found once.
int VisitObject(dl_phdr_info* info, size_t, void* found) {
    void* object = ::dlopen(*info->dlpi_name ? info->dlpi_name : nullptr, RTLD_NOLOAD | RTLD_LAZY);
    if (!object)
        return 0;
    if (void* function = ::dlsym(object, "__sanitizer_set_report_fd"))
        static_cast<std::set<SetReportFd>*>(found)->insert(reinterpret_cast<SetReportFd>(function));
    ::dlclose(object);
    return 0;
}

int CopyOfStandardError() {
    return ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
}

} // namespace

bool KeepSanitizerReportsOnStandardError() {
    std::set<SetReportFd> runtimes;
    ::dl_iterate_phdr(VisitObject, &runtimes);
    for (SetReportFd setReportFd : runtimes) {
        // A copy for each runtime: one that ends the process closes its descriptor first.
        const int copy = CopyOfStandardError();
        if (copy >= 0)
            setReportFd(reinterpret_cast<void*>(static_cast<std::uintptr_t>(copy)));
    }
    return !runtimes.empty();
}

int OriginalStandardError() {
    // Descriptor 2 itself when no copy can be made.
    static const int copy = [] {
        const int made = CopyOfStandardError();
        return made >= 0 ? made : STDERR_FILENO;
    }();
    return copy;
}

} // namespace TestSupport
