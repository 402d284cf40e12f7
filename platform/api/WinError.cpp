#include "platform/api/WinError.h"

#include <utility>

namespace lw::platform {
namespace {

// FormatMessage wording of every code the program can record. Codes from 2100 up are the
// network messages Windows keeps in its network message library.
constexpr std::pair<WinError, const char*> kTexts[] = {
    {0, "The operation completed successfully."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {4, "The system cannot open the file."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough storage is available to process this command."},
    {13, "The data is invalid."},
    {17, "The system cannot move the file to a different disk drive."},
    {18, "There are no more files."},
    {19, "The media is write protected."},
    {29, "The system cannot write to the specified device."},
    {30, "The system cannot read from the specified device."},
    {31, "A device attached to the system is not functioning."},
    {32, "The process cannot access the file because it is being used by another process."},
    {38, "Reached the end of the file."},
    {39, "The disk is full."},
    {50, "The request is not supported."},
    {51,
     "Windows cannot find the network path. Verify that the network path is correct and the "
     "destination computer is not busy or turned off. If Windows still cannot find the network "
     "path, contact your network administrator."},
    {53, "The network path was not found."},
    {64, "The specified network name is no longer available."},
    {67, "The network name cannot be found."},
    {80, "The file exists."},
    {87, "The parameter is incorrect."},
    {112, "There is not enough space on the disk."},
    {122, "The data area passed to a system call is too small."},
    {123, "The filename, directory name, or volume label syntax is incorrect."},
    {124, "The system call level is not correct."},
    {145, "The directory is not empty."},
    {161, "The specified path is invalid."},
    {183, "Cannot create a file when that file already exists."},
    {203, "The system could not find the environment option that was entered."},
    {206, "The filename or extension is too long."},
    {223, "The file size exceeds the limit allowed and cannot be saved."},
    {234, "More data is available."},
    {258, "The wait operation timed out."},
    {259, "No more data is available."},
    {267, "The directory name is invalid."},
    {288, "Attempt to release mutex not owned by caller."},
    {1008, "An attempt was made to reference a token that does not exist."},
    {1009, "The configuration registry database is corrupt."},
    {1016,
     "An I/O operation initiated by the registry failed unrecoverably. The registry could not "
     "read in, or write out, or flush, one of the files that contain the system's image of the "
     "registry."},
    {1018, "Illegal operation attempted on a registry key that has been marked for deletion."},
    {1053, "The service did not respond to the start or control request in a timely fashion."},
    {1056, "An instance of the service is already running."},
    {1058,
     "The service cannot be started, either because it is disabled or because it has no enabled "
     "devices associated with it."},
    {1060, "The specified service does not exist as an installed service."},
    {1062, "The service has not been started."},
    {1069, "The service did not start due to a logon failure."},
    {1203,
     "The network path was either typed incorrectly, does not exist, or the network provider is "
     "not currently available. Please try retyping the path or contact your network "
     "administrator."},
    {1208, "An extended error has occurred."},
    {1219,
     "Multiple connections to a server or shared resource by the same user, using more than one "
     "user name, are not allowed. Disconnect all previous connections to the server or shared "
     "resource and try again."},
    {1222, "The network is not present or not started."},
    {1223, "The operation was canceled by the user."},
    {1231,
     "The network location cannot be reached. For information about network troubleshooting, "
     "see Windows Help."},
    {1232,
     "The network location cannot be reached. For information about network troubleshooting, "
     "see Windows Help."},
    {1245,
     "The operation being requested was not performed because the user has not logged on to the "
     "network. The specified service does not exist."},
    {1311, "There are currently no logon servers available to service the logon request."},
    {1312, "A specified logon session does not exist. It may already have been terminated."},
    {1326, "The user name or password is incorrect."},
    {1332, "No mapping between account names and security IDs was done."},
    {1337, "The security ID structure is invalid."},
    {1355, "The specified domain either does not exist or could not be contacted."},
    {1717, "The interface is unknown."},
    {1722, "The RPC server is unavailable."},
    {1723, "The RPC server is too busy to complete this operation."},
    {1726, "The remote procedure call failed."},
    {1728, "A remote procedure call (RPC) protocol error occurred."},
    {1745, "The procedure number is out of range."},
    {1783, "The stub received bad data."},
    {1792, "An attempt was made to logon, but the network logon service was not started."},
    {1920, "The file cannot be accessed by the system."},
    {2221, "The user name could not be found."},
    {2250, "This network connection does not exist."},
    {10013, "An attempt was made to access a socket in a way forbidden by its access permissions."},
    {10050, "A socket operation encountered a dead network."},
    {10051, "A socket operation was attempted to an unreachable network."},
    {10060,
     "A connection attempt failed because the connected party did not properly respond after a "
     "period of time, or established connection failed because connected host has failed to "
     "respond."},
    {11001, "No such host is known."},
    {11004, "The requested name is valid, but no data of the requested type was found."},
};

thread_local WinError tlsLastError = 0;

}  // namespace

std::string WindowsErrorText(WinError code) {
  for (const auto& [known, text] : kTexts) {
    if (known == code) return text;
  }
  return "Unknown error (0x" + [code] {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string digits;
    for (int shift = 28; shift >= 0; shift -= 4)
      digits += kHex[(code >> shift) & 0xF];
    return digits;
  }() + ").";
}

WinError GetThreadLastError() {
  return tlsLastError;
}
void SetThreadLastError(WinError code) {
  tlsLastError = code;
}

}  // namespace lw::platform
