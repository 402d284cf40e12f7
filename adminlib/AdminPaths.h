#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lw::adminlib {

// Path texts of remote machines, the folder tokens their registry values may hold, the wildcard
// masks of the tree operations and a replace-all that ignores letter case. All are pure text
// functions: safe from any number of threads.

/// One row of the folder-token table: the token in capitals with a "%" at each end, and its
/// folder identifier (a CSIDL value).
struct TShellVarRec {
  const char* token;
  std::uint8_t folderId;
};

inline constexpr std::size_t kShellVarCount = 38;

/// The folder tokens in the order FindShellVariable tries them.
extern const std::array<TShellVarRec, kShellVarCount> ShellVarTable;

/// "X:\rest" as the administrative share of `machine` ("\\MACHINE\X$\rest", the machine name in
/// capitals, the drive letter as written); true when the result is not empty. A path whose second
/// character is not ":" (and a machine without a name) gives an empty share path.
bool LocalPathToAdminShare(std::string_view machine, std::string_view localPath,
                           std::string& sharePath);

/// Replaces `path` (one trailing backslash ignored) by its part after the last backslash, cut to
/// 260 characters; false, leaving `path` as it was, when it holds no backslash.
bool LastPathComponent(std::string& path);

/// The first token of ShellVarTable, in table order, that occurs anywhere in `path` ignoring
/// letter case, with its folder identifier. False when none does; the outputs are then untouched.
bool FindShellVariable(std::string_view path, std::string& token, std::uint8_t& folderId);

/// Wildcard test ignoring letter case: "*" any run, "?" one character, "[...]" one character of
/// a set with ranges "a-z" and "!" or "^" negating; the mask must cover the whole name. An
/// unclosed or empty set never matches, and "*.*" needs a period in the name.
bool MatchesMask(std::string_view name, std::string_view mask);

/// `text` with every occurrence of `oldText`, found ignoring letter case, replaced by `newText`.
/// An empty `oldText` changes nothing.
std::string ReplaceAllIgnoreCase(std::string_view text, std::string_view oldText,
                                 std::string_view newText);

/// The path with a backslash at its end (added when missing; "" stays "").
std::string IncludeTrailingBackslash(std::string_view path);
/// The path without one trailing backslash.
std::string ExcludeTrailingBackslash(std::string_view path);

}  // namespace lw::adminlib
