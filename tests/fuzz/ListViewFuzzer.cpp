// The list-view .dat files of the result lists.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/results/ListViewFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const lw::app::ListViewLoadResult result = lw::app::ReadListView(in, "fuzz.dat");
  if (result.status == lw::app::ListViewLoadStatus::Loaded && result.items.size() > size) {
    __builtin_trap();  // every item takes bytes of the file
  }
  return 0;
}
