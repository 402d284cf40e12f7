#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The list-view ".dat" file of the result lists: "LVF", a 16-bit item count, then per item its
// sub-item count (16-bit), image index (32-bit signed), caption and sub-items, each text a 16-bit
// length and its 8-bit characters (Windows-1252). Little-endian throughout.
namespace lw::app {

inline constexpr std::string_view kListViewErrorCaption = "I/O Error";
inline constexpr std::size_t kMaxListViewCount = 65535;  // items, sub-items and text lengths

/// One line of a result list. Texts are UTF-8 in memory.
struct ListItem {
  std::string caption;                // the domain
  std::int32_t imageIndex = 0;        // 0 success, 1 failure
  std::vector<std::string> subItems;  // machine, then the step text or status
  bool operator==(const ListItem&) const = default;
};

/// A list that cannot be saved; the message names the file and the reason.
class ListViewFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Writes the items in list order through a temporary file in the same folder renamed over
/// `path`. Characters Windows-1252 lacks are written as '?'. Refuses (ListViewFileError, nothing
/// written) more than 65535 items or sub-items of one item, or a text longer than 65535
/// characters, which the 16-bit counts cannot hold; also throws when the file cannot be written.
void SaveListViewFile(const std::filesystem::path& path, const std::vector<ListItem>& items);

enum class ListViewLoadStatus {
  Loaded,       // the list is replaced by `items` (possibly fewer than the file announced)
  FileMissing,  // `message` says so; the list is not changed
  NotListView,  // `message` says so; the list is not changed
  Unreadable,   // the file could not be opened or ends before its count: nothing to show, the
                // list is not changed
};

struct ListViewLoadResult {
  ListViewLoadStatus status = ListViewLoadStatus::Unreadable;
  std::vector<ListItem> items;
  /// For an "I/O Error" box: "File \"<name>\" does not exist!" (name without folder) or
  /// "\"<path>\" is not a ListView file!"; empty otherwise.
  std::string message;
  /// The file ended inside an item: loading stopped there, keeping the whole items before it.
  bool truncated = false;
};

ListViewLoadResult LoadListViewFile(const std::filesystem::path& path);
/// The same for the bytes of an open file; `path` names it in the messages.
ListViewLoadResult ReadListView(std::istream& in, const std::filesystem::path& path);

}  // namespace lw::app
