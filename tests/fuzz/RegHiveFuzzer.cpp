// .reg hives (a lab's HKLM.reg and NTUSER.DAT files, the preferences file). A hive that parses
// must write out and parse again to the same keys and values.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "platform/regfile/RegFile.h"

namespace regfile = lw::platform::regfile;

namespace {

// The reader bounds the depth of keys, so this recursion is bounded too.
bool SameTree(const regfile::RegKey& a, const regfile::RegKey& b) {
  if (a.name() != b.name() || a.values().size() != b.values().size() ||
      a.subKeys().size() != b.subKeys().size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.values().size(); ++i) {
    const auto& x = a.values()[i];
    const auto& y = b.values()[i];
    if (x.name != y.name || x.type != y.type || x.data != y.data) return false;
  }
  for (std::size_t i = 0; i < a.subKeys().size(); ++i) {
    if (!SameTree(*a.subKeys()[i], *b.subKeys()[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  regfile::RegDocument document;
  try {
    document = regfile::ParseRegFile(std::vector<std::uint8_t>(data, data + size));
  } catch (const regfile::RegFileError&) {
    return 0;
  }
  std::vector<std::uint8_t> once;
  try {
    once = regfile::WriteRegFile(document);
  } catch (const std::invalid_argument&) {
    return 0;  // a document the writer refuses, such as keys without a root name
  }
  const regfile::RegDocument copy = regfile::ParseRegFile(once);
  // Names and texts outside the file's code page are written as "?", so only a file that keeps
  // every character must come back exactly.
  const bool lossless = document.encoding != regfile::RegFileEncoding::Windows1252 &&
                        document.version == regfile::RegFileVersion::Version5;
  if (!lossless || !document.root) return 0;
  const bool empty = document.root->values().empty() && document.root->subKeys().empty();
  if (copy.root ? !SameTree(*document.root, *copy.root) : !empty) __builtin_trap();
  return 0;
}
