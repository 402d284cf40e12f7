/*
 * Converts result-list items to and from the list-view byte layout. Saving builds the whole byte
 * image in memory and checks every count and text length against the 16-bit limit, then writes it
 * in one atomic file replacement. Loading checks the file's state, then ReadListView reads items
 * through Reader, whose methods return nothing once the stream runs short.
 */
#include "app/results/ListViewFile.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "platform/regfile/TextCodec.h"
#include "tables/AtomicFile.h"

namespace lw::app {
namespace {

namespace codec = platform::regfile::codec;

constexpr std::string_view kMagic = "LVF";

// Writes the low 16 bits, low byte first: 300 gives 0x2C 0x01. Callers check that the value is at
// most kMaxListViewCount, because higher bits would be dropped.
void PutU16(std::string& out, std::size_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void PutI32(std::string& out, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<char>((bits >> shift) & 0xFF));
}

std::string TooLong(const std::filesystem::path& path, const std::string& what) {
  return "cannot save " + path.string() + ": " + what + ", a list-view file holds at most " +
         std::to_string(kMaxListViewCount);
}

void PutText(std::string& out, std::string_view utf8, const std::filesystem::path& path,
             std::size_t item) {
  const std::string bytes = codec::Utf8ToCp1252(utf8);
  // The limit is checked on the converted bytes, which are what the 16-bit length counts, not on
  // the UTF-8 input.
  if (bytes.size() > kMaxListViewCount) {
    throw ListViewFileError(TooLong(path, "a text of item " + std::to_string(item + 1) + " has " +
                                              std::to_string(bytes.size()) + " characters"));
  }
  PutU16(out, bytes.size());
  out += bytes;
}

/// Reads little-endian fields from a stream; any short read leaves it failed for good.
class Reader {
 public:
  explicit Reader(std::istream& in) : in_(in) {}

  std::optional<std::uint32_t> Unsigned(int size) {
    unsigned char bytes[4] = {};
    if (!in_.read(reinterpret_cast<char*>(bytes), size)) return std::nullopt;
    std::uint32_t value = 0;
    // Builds the value from the last byte down, so bytes 0x2C 0x01 read with size 2 give 300.
    for (int i = size - 1; i >= 0; --i)
      value = (value << 8) | bytes[i];
    return value;
  }

  std::optional<std::string> Text() {
    const auto length = Unsigned(2);
    if (!length) return std::nullopt;
    std::string bytes(*length, '\0');
    if (!in_.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
    return codec::Cp1252ToUtf8(bytes);
  }

  std::optional<ListItem> Item() {
    const auto subItems = Unsigned(2);
    // Each read runs only if the one before succeeded, so one check of the caption covers all
    // three.
    const auto image = subItems ? Unsigned(4) : std::nullopt;
    auto caption = image ? Text() : std::nullopt;
    if (!caption) return std::nullopt;
    // The image field is read unsigned. Converting it to int32_t restores a negative index, so -1
    // is written as four 0xFF bytes and read back as -1.
    ListItem item{std::move(*caption), static_cast<std::int32_t>(*image), {}};
    for (std::uint32_t i = 0; i < *subItems; ++i) {
      auto text = Text();
      if (!text) return std::nullopt;
      item.subItems.push_back(std::move(*text));
    }
    return item;
  }

 private:
  std::istream& in_;
};

}  // namespace

void SaveListViewFile(const std::filesystem::path& path, const std::vector<ListItem>& items) {
  if (items.size() > kMaxListViewCount) {
    throw ListViewFileError(TooLong(path, std::to_string(items.size()) + " items"));
  }
  // Every limit is checked while the image is built in memory, so a refusal throws before the file
  // is touched.
  std::string out(kMagic);
  PutU16(out, items.size());
  for (std::size_t index = 0; index < items.size(); ++index) {
    const ListItem& item = items[index];
    if (item.subItems.size() > kMaxListViewCount) {
      throw ListViewFileError(TooLong(path, "item " + std::to_string(index + 1) + " has " +
                                                std::to_string(item.subItems.size()) +
                                                " sub-items"));
    }
    PutU16(out, item.subItems.size());
    PutI32(out, item.imageIndex);
    PutText(out, item.caption, path, index);
    for (const std::string& text : item.subItems)
      PutText(out, text, path, index);
  }
  // The save error is rewrapped so callers only have to catch ListViewFileError.
  try {
    tables::ReplaceFileAtomically(path, out);
  } catch (const tables::FileSaveError& error) {
    throw ListViewFileError(error.what());
  }
}

ListViewLoadResult LoadListViewFile(const std::filesystem::path& path) {
  ListViewLoadResult result;
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    // When the path cannot be checked, exists returns false and sets the error. That case keeps
    // the default Unreadable status and an empty message instead of reporting a missing file.
    if (error) return result;  // the folder cannot be searched: some other read error
    result.status = ListViewLoadStatus::FileMissing;
    result.message = "File \"" + path.filename().string() + "\" does not exist!";
    return result;
  }
  if (std::filesystem::is_directory(path, error)) return result;
  std::ifstream in(path, std::ios::binary);
  if (!in) return result;
  return ReadListView(in, path);
}

ListViewLoadResult ReadListView(std::istream& in, const std::filesystem::path& path) {
  ListViewLoadResult result;
  char magic[3] = {};
  in.read(magic, sizeof magic);
  // A file shorter than three bytes fails the gcount check and is reported as not a list-view
  // file, as is any other tag.
  if (in.gcount() != sizeof magic || std::string_view(magic, sizeof magic) != kMagic) {
    result.status = ListViewLoadStatus::NotListView;
    result.message = "\"" + path.string() + "\" is not a ListView file!";
    return result;
  }
  Reader reader(in);
  const auto count = reader.Unsigned(2);
  // A valid tag without a complete count stays Unreadable with no items.
  if (!count) return result;

  result.status = ListViewLoadStatus::Loaded;
  for (std::uint32_t i = 0; i < *count; ++i) {
    auto item = reader.Item();
    // An item cut short ends loading. The whole items already read are kept and the status stays
    // Loaded.
    if (!item) {
      result.truncated = true;
      break;
    }
    result.items.push_back(std::move(*item));
  }
  return result;
}

}  // namespace lw::app
