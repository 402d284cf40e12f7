#pragma once

// Every Windows SDK header the backend uses, in the order they need, followed by the removal of
// the A/W name macros that would rename the platform interfaces' own functions
// (CreateDirectory, LookupAccountName, ...). Backend files include this instead of windows.h.
// clang-format off
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <winnetwk.h>
#include <winsvc.h>
#include <iphlpapi.h>
#include <icmpapi.h>
#include <lm.h>
#include <ntsecapi.h>
#include <wincrypt.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <wbemcli.h>
// clang-format on

#undef CopyFile
#undef CreateDirectory
#undef DeleteFile
#undef ExpandEnvironmentStrings
#undef GetFileAttributes
#undef LookupAccountName
#undef LookupAccountSid
#undef MoveFile
#undef OpenService
#undef RemoveDirectory
#undef SetFileAttributes
#undef interface
