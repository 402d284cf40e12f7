#pragma once

#include <cstdint>
#include <string>

// Windows result codes. Every platform call answers with one of these (0 = success), whichever
// backend runs, so the library above reads like the Windows program it is.
namespace lw::platform {

using WinError = std::uint32_t;

inline constexpr WinError kErrorSuccess = 0;
inline constexpr WinError kErrorFileNotFound = 2;
inline constexpr WinError kErrorPathNotFound = 3;
inline constexpr WinError kErrorAccessDenied = 5;
inline constexpr WinError kErrorTooManyOpenFiles = 4;
inline constexpr WinError kErrorInvalidHandle = 6;
inline constexpr WinError kErrorNotEnoughMemory = 8;
inline constexpr WinError kErrorInvalidData = 13;
inline constexpr WinError kErrorNotSameDevice = 17;
inline constexpr WinError kErrorNoMoreFiles = 18;
inline constexpr WinError kErrorWriteProtect = 19;
inline constexpr WinError kErrorWriteFault = 29;
inline constexpr WinError kErrorReadFault = 30;
inline constexpr WinError kErrorGenFailure = 31;
inline constexpr WinError kErrorSharingViolation = 32;
inline constexpr WinError kErrorHandleEof = 38;
inline constexpr WinError kErrorHandleDiskFull = 39;
inline constexpr WinError kErrorNotSupported = 50;
inline constexpr WinError kErrorRemoteNotListening = 51;
inline constexpr WinError kErrorBadNetPath = 53;
inline constexpr WinError kErrorNetNameDeleted = 64;
inline constexpr WinError kErrorBadNetName = 67;
inline constexpr WinError kErrorFileExists = 80;
inline constexpr WinError kErrorInvalidParameter = 87;
inline constexpr WinError kErrorDiskFull = 112;
inline constexpr WinError kErrorInsufficientBuffer = 122;
inline constexpr WinError kErrorInvalidName = 123;
inline constexpr WinError kErrorInvalidLevel = 124;
inline constexpr WinError kErrorDirNotEmpty = 145;
inline constexpr WinError kErrorBadPathname = 161;
inline constexpr WinError kErrorAlreadyExists = 183;
inline constexpr WinError kErrorFileTooLarge = 223;
inline constexpr WinError kErrorEnvVarNotFound = 203;
inline constexpr WinError kErrorFilenameExcedRange = 206;
inline constexpr WinError kErrorMoreData = 234;
inline constexpr WinError kErrorWaitTimeout = 258;
inline constexpr WinError kErrorNoMoreItems = 259;
inline constexpr WinError kErrorDirectory = 267;
inline constexpr WinError kErrorNotOwner = 288;
inline constexpr WinError kErrorNoToken = 1008;
inline constexpr WinError kErrorBadDbConfig = 1009;
inline constexpr WinError kErrorKeyDeleted = 1018;
inline constexpr WinError kErrorRegistryIoFailed = 1016;
inline constexpr WinError kErrorServiceRequestTimeout = 1053;
inline constexpr WinError kErrorServiceAlreadyRunning = 1056;
inline constexpr WinError kErrorServiceDisabled = 1058;
inline constexpr WinError kErrorServiceDoesNotExist = 1060;
inline constexpr WinError kErrorServiceNotActive = 1062;
inline constexpr WinError kErrorServiceLogonFailed = 1069;
inline constexpr WinError kErrorBadNetProvider = 1203;
inline constexpr WinError kErrorExtendedError = 1208;
inline constexpr WinError kErrorSessionCredentialConflict = 1219;
inline constexpr WinError kErrorNoNetwork = 1222;
inline constexpr WinError kErrorCancelled = 1223;
inline constexpr WinError kErrorNetworkUnreachable = 1231;
inline constexpr WinError kErrorHostUnreachable = 1232;
inline constexpr WinError kErrorNotLoggedOn = 1245;
inline constexpr WinError kErrorNoSuchLogonSession = 1312;
inline constexpr WinError kErrorNoLogonServers = 1311;
inline constexpr WinError kErrorLogonFailure = 1326;
inline constexpr WinError kErrorNoneMapped = 1332;
inline constexpr WinError kErrorInvalidSid = 1337;
inline constexpr WinError kErrorNoSuchDomain = 1355;
inline constexpr WinError kErrorRpcUnknownInterface = 1717;
inline constexpr WinError kErrorRpcServerUnavailable = 1722;
inline constexpr WinError kErrorRpcServerTooBusy = 1723;
inline constexpr WinError kErrorRpcCallFailed = 1726;
inline constexpr WinError kErrorRpcProtocolError = 1728;
inline constexpr WinError kErrorRpcProcedureOutOfRange = 1745;
inline constexpr WinError kErrorRpcBadStubData = 1783;
inline constexpr WinError kErrorNetlogonNotStarted = 1792;
inline constexpr WinError kNerrUserNotFound = 2221;
inline constexpr WinError kErrorCantAccessFile = 1920;
inline constexpr WinError kErrorNotConnected = 2250;

/// The message text Windows gives for a code, exactly as FormatMessage words it (without the
/// trailing line break). Codes the program can meet have their own text; any other code gets a
/// generic text naming the number.
std::string WindowsErrorText(WinError code);

/// The thread's last Windows error, the stand-in for GetLastError/SetLastError. Backends set it
/// when a call fails, as the Win32 functions do.
WinError GetThreadLastError();
void SetThreadLastError(WinError code);

}  // namespace lw::platform
