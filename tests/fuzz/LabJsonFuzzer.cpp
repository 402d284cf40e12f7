// A lab's lab.json. The machines' folders are looked for in a folder that does not exist.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "platform/lab/Lab.h"
#include "platform/lab/LabConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  try {
    lw::platform::lab::ParseLabConfig(in, "lab.json", "/nonexistent-lab");
  } catch (const lw::platform::lab::LabError&) {
  }
  return 0;
}
