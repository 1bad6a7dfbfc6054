#pragma once
// The program's two ways of leaving normal flow: a run-time failure carrying the numeric failure
// code that the error handler reports, and the end of the program with its exit status.
#include <cstdint>

namespace quirtle {

// Failure codes met by the program's own file, device, screen and string operations.
namespace failure {
inline constexpr std::int16_t kIllegalFunctionCall = 5;
inline constexpr std::int16_t kOverflow = 6;
inline constexpr std::int16_t kOutOfMemory = 7;
inline constexpr std::int16_t kOutOfStringSpace = 14;
inline constexpr std::int16_t kDeviceTimeout = 24;
inline constexpr std::int16_t kDeviceFault = 25;
inline constexpr std::int16_t kOutOfPaper = 27;
inline constexpr std::int16_t kBadFileNumber = 52;
inline constexpr std::int16_t kFileNotFound = 53;
inline constexpr std::int16_t kDeviceIoError = 57;
inline constexpr std::int16_t kFileAlreadyExists = 58;
inline constexpr std::int16_t kDiskFull = 61;
inline constexpr std::int16_t kInputPastEnd = 62;
inline constexpr std::int16_t kBadFileName = 64;
inline constexpr std::int16_t kTooManyFiles = 67;
inline constexpr std::int16_t kDeviceUnavailable = 68;
inline constexpr std::int16_t kCommunicationBufferOverflow = 69;
inline constexpr std::int16_t kPermissionDenied = 70;
inline constexpr std::int16_t kDiskNotReady = 71;
inline constexpr std::int16_t kDiskMediaError = 72;
inline constexpr std::int16_t kPathFileAccessError = 75;
inline constexpr std::int16_t kPathNotFound = 76;
}  // namespace failure

// Thrown by any operation that fails at run time; only the error handler catches it.
struct RuntimeFailure {
  std::int16_t code;
};

// Thrown to leave the program; caught in the program's entry so a whole run can be driven
// in-process.
struct ProgramExit {
  int status;
};

// Thrown by the terminal host when a hang-up or termination signal arrives; the program's entry
// closes everything, deletes the page files and leaves with 128 + signal.
struct TerminationRequest {
  int signal;
};

namespace exit_status {
inline constexpr int kNormal = 0;
inline constexpr int kEndedByError = 1;
inline constexpr int kRefused = 2;
}  // namespace exit_status

// Maps an operating-system errno onto the program's failure code.
std::int16_t FailureCodeForErrno(int error);

}  // namespace quirtle
