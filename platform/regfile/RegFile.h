#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/regfile/RegTree.h"

namespace lw::platform::regfile {

/// The two dialects of registry export files.
enum class RegFileVersion {
  Version5,  // "Windows Registry Editor Version 5.00": hex(2)/hex(7) data in UTF-16LE
  Regedit4,  // "REGEDIT4": hex(2)/hex(7) data in the single-byte code page
};

enum class RegFileEncoding {
  Utf16LeBom,  // what regedit writes for Version 5.00
  Utf8,        // also what a file without BOM is read as when it is valid UTF-8
  Utf8Bom,
  Windows1252,  // a file without BOM that is not valid UTF-8: what regedit writes for REGEDIT4
};

/// A malformed .reg file: the message names the line and what is wrong.
class RegFileError : public std::runtime_error {
 public:
  RegFileError(int line, const std::string& what)
      : std::runtime_error("line " + std::to_string(line) + ": " + what), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

/// A parsed .reg file: its dialect and encoding (so it can be written back the same way) and the
/// tree of the root key its sections name ("HKEY_LOCAL_MACHINE" for a machine's hive,
/// "HKEY_CURRENT_USER" for a user's NTUSER.DAT). The root is the first component of the first
/// section's path, spelt as written there; below HKEY_USERS it is the first two components
/// ("HKEY_USERS\S-1-5-21-...", a mounted user hive), unless the first section is
/// "[HKEY_USERS]" itself. The root key's own name is the last component of `rootName`. A file
/// without any section gives an empty `rootName` and an empty root key.
struct RegDocument {
  RegFileVersion version = RegFileVersion::Version5;
  RegFileEncoding encoding = RegFileEncoding::Utf16LeBom;
  std::string rootName;
  std::shared_ptr<RegKey> root;
  /// Whether the file had a section for the root key itself ("[HKEY_LOCAL_MACHINE]"); the writer
  /// emits one when this is set or the root holds values.
  bool rootSection = false;
};

/// Reads a .reg file. Accepts both dialects, UTF-8 (with or without BOM) and UTF-16LE with BOM,
/// Windows-1252 when a file without BOM is not valid UTF-8, CR LF or LF line ends, line
/// continuations, comments (";"), "[-key]" deletions and "=-" value deletions; the document is
/// what importing the file into an empty hive leaves. Every section must lie below one root key.
/// In a REGEDIT4 file hex(2) and hex(7) data are Windows-1252 text and are stored as UTF-16LE.
/// Throws RegFileError.
RegDocument ParseRegFile(const std::vector<std::uint8_t>& bytes);

/// Writes the tree the way regedit exports it: the header line, then for each key in depth-first
/// order a blank line, "[path]" and its values in stored order, then a final blank line; CR LF
/// line ends; hex data wrapped with "\" at regedit's width. A file regedit wrote is reproduced
/// byte for byte. A REG_SZ that a quoted string cannot carry exactly (no terminating NUL, an
/// embedded NUL or line break, or a character the file's code page lacks) is written as hex(1),
/// and a REG_DWORD that is not four bytes long as hex(4).
std::vector<std::uint8_t> WriteRegFile(const RegDocument& document);

}  // namespace lw::platform::regfile
