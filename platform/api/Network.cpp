#include "platform/api/Network.h"

namespace lw::platform {

std::uint32_t NetResourceSize(const NetResource& resource) {
  constexpr std::uint32_t kRecordSize = 32;
  std::uint32_t size = kRecordSize;
  for (const std::string* text :
       {&resource.localName, &resource.remoteName, &resource.comment, &resource.provider}) {
    if (!text->empty()) size += static_cast<std::uint32_t>(text->size()) + 1;
  }
  return size;
}

}  // namespace lw::platform
