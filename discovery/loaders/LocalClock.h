#pragma once

// The moments a scan stamps on its records (ScanDate, LastUpdateDateTime) are local time.
namespace lw::discovery {

/// Now in local time, as a date-time value (days since 1899-12-30).
double LocalNow();

}  // namespace lw::discovery
