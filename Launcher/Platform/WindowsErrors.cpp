/*
 * Translates errno values into Windows error numbers, with several causes sharing one number:
 * EACCES and EPERM both give 5.
 */
#include "Launcher/Platform/WindowsErrors.h"

#include <cerrno>

namespace Launcher::WindowsErrors {

int FromErrno(int error) {
    switch (error) {
    case 0:
        return 0;
    case ENOENT:
        return FileNotFound;
    case ENOTDIR:
        return PathNotFound;
    case EACCES:
    case EPERM:
        return AccessDenied;
    case EEXIST:
        return AlreadyExists;
    case ENOSPC:
    case EDQUOT:
        return DiskFull;
    case EMFILE:
        return TooManyOpenFiles;
    case ENOMEM:
        return NotEnoughMemory;
    // Unlisted values become 31, so an unknown failure never reads as 0.
    default:
        return GenFailure;
    }
}

} // namespace Launcher::WindowsErrors
