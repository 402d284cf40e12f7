#pragma once

#include <string>
#include <string_view>

#include "platform/api/WinError.h"

namespace lw::platform::smb {

/// A path of a machine's share, "\\MACHINE\SHARE\folder\file", taken apart.
struct UncPath {
  std::string machine;
  std::string share;
  /// The rest below the share, its parts joined by backslashes; empty for the share's root.
  std::string path;
};

/// True when `path` starts with two backslashes (or slashes): a path of another machine.
bool IsUncPath(std::string_view path);

/// True for a name the backend hands to the resolver: a host name or dotted address made of
/// letters, digits, '-', '_' and '.', not starting with '.' or '-'. Anything else could change
/// what a request reaches (a user, a port or an option smuggled into the address), so it is
/// refused before any request is made.
bool IsValidMachineName(std::string_view machine);

/// Takes a UNC path apart. ERROR_BAD_NETPATH for a missing or unusable machine name,
/// ERROR_BAD_NET_NAME for a missing share, ERROR_BAD_PATHNAME for a "." or ".." part (a path read
/// from a machine must not climb out of the folder it names).
WinError ParseUncPath(std::string_view text, UncPath* path);

/// The address libsmbclient takes for the path ("smb://MACHINE/SHARE/folder/file"), every byte
/// of the share and the path that is not plainly safe percent-encoded.
std::string SmbUrl(const UncPath& path);

/// The folder that holds `path` (the share's root for a name directly in it).
UncPath ParentOf(const UncPath& path);

}  // namespace lw::platform::smb
