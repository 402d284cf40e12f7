#pragma once

#include <string>
#include <vector>

#include "app/cli/CliContext.h"
#include "app/cli/MachineNames.h"

// queue add: writes a machine queue file (.mdf) for later runs.
namespace lw::app::cli {

struct QueueAddOptions {
  std::string outFile;
  bool append = false;  // add to the rows the file already holds
  std::vector<std::string> machines;
  std::string domain{kDefaultDomain};
  std::vector<std::string> range;  // FROM TO, every address between them
  bool allLabMachines = false;     // every machine of the lab (--lab or LINKWRIGHT_LAB)
  /// A machine file (.nml) whose machines are added as a drop onto the queue adds them: red
  /// machines and pairs already queued are left out. With `domainGiven` only that domain's.
  std::string fromNml;
  bool domainGiven = false;
};

int AddToQueueFile(CliContext& context, const QueueAddOptions& options);

}  // namespace lw::app::cli
