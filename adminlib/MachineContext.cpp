#include "adminlib/MachineContext.h"

#include "adminlib/MachineNames.h"

namespace lw::adminlib {

MachineContext::MachineContext(platform::Platform& p, std::string_view machine)
    : registry_(std::make_shared<MachineRegistry>(p.registry, std::string(machine))),
      platform_(p),
      machine_(machine),
      local_(IsLocalMachine(p, machine)) {
  platform_.registry = registry_;
}

MachineContext::~MachineContext() {
  Close();
}

}  // namespace lw::adminlib
