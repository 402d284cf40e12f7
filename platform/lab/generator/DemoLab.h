#pragma once

#include <filesystem>

namespace lw::labgen {

/// The demo network the program runs on when no lab is chosen: 30 machines, seed 1, in the
/// user's data folder ("demo-lab").
std::filesystem::path DemoLabFolder();

/// The demo lab's folder, generated first when it holds no lab yet. Throws what GenerateLab
/// throws.
std::filesystem::path EnsureDemoLab();

}  // namespace lw::labgen
