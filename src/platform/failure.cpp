/*
 * Folds the many errno values of file, socket and process calls into the smaller set of failure
 * codes that a RuntimeFailure carries.
 */
#include "platform/failure.h"

#include <cerrno>

namespace quirtle {

std::int16_t FailureCodeForErrno(int error) {
  switch (error) {
    case ENOENT:
      return failure::kFileNotFound;
    case ENOTDIR:
      return failure::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
      return failure::kPermissionDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return failure::kDiskFull;
    case EISDIR:
    case ELOOP:
    case ETXTBSY:
    // A name that is already taken joins the path access errors; kFileAlreadyExists is not a
    // result of this mapping.
    case EEXIST:
      return failure::kPathFileAccessError;
    case ENAMETOOLONG:
      return failure::kBadFileName;
    case EMFILE:
    case ENFILE:
      return failure::kTooManyFiles;
    case ENOMEM:
      return failure::kOutOfMemory;
    case ENXIO:
    case ENODEV:
    case ECONNREFUSED:
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN:
    case EHOSTDOWN:
    case EADDRNOTAVAIL:
      return failure::kDeviceUnavailable;
    case ETIMEDOUT:
    case EAGAIN:
      return failure::kDeviceTimeout;
    case EPIPE:
    case ECONNRESET:
    case ECONNABORTED:
      return failure::kDeviceFault;
    case EBUSY:
      return failure::kDiskNotReady;
    // Zero lands here too and would read as an I/O error, so call this only after an operation has
    // failed.
    default:
      return failure::kDeviceIoError;
  }
}

}  // namespace quirtle
