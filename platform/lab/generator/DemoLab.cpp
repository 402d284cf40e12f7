#include "platform/lab/generator/DemoLab.h"

#include "platform/Platform.h"
#include "platform/lab/generator/LabGenerator.h"

namespace lw::labgen {

std::filesystem::path DemoLabFolder() {
  return platform::UserDataFolder() / "demo-lab";
}

std::filesystem::path EnsureDemoLab() {
  const std::filesystem::path folder = DemoLabFolder();
  if (std::filesystem::exists(folder / "lab.json")) return folder;
  // A folder without lab.json is a generation that did not finish: start it again.
  std::filesystem::remove_all(folder);
  LabSettings settings;
  settings.machines = 30;
  settings.seed = 1;
  GenerateLab(settings, folder);
  return folder;
}

}  // namespace lw::labgen
