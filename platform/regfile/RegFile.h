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
  Utf8,
  Utf8Bom,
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
/// "HKEY_CURRENT_USER" for a user's NTUSER.DAT).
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
/// CR LF or LF line ends, line continuations, comments (";"), "[-key]" deletions and "=-" value
/// deletions. Every section must lie below one root key. Throws RegFileError.
RegDocument ParseRegFile(const std::vector<std::uint8_t>& bytes);

/// Writes the tree the way regedit exports it: the header line, then for each key in depth-first
/// order a blank line, "[path]" and its values; hex data wrapped with "\" at regedit's width.
/// A file regedit wrote is reproduced byte for byte.
std::vector<std::uint8_t> WriteRegFile(const RegDocument& document);

}  // namespace lw::platform::regfile
