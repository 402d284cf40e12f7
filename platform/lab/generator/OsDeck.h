#pragma once

#include <vector>

#include "platform/lab/generator/OsCatalog.h"
#include "platform/lab/generator/Rng.h"

namespace lw::labgen {

/// The releases of `count` ordinary machines, in random order. The counts follow the catalog's
/// weights exactly (largest remainders), and once there is room for it every family appears at
/// least once, so even a small lab shows the whole range from NT 4 on.
std::vector<const OsRelease*> BuildOsDeck(Rng& rng, int count);

/// A domain controller's release, by the catalog's controller weights.
const OsRelease& PickControllerRelease(Rng& rng);

}  // namespace lw::labgen
