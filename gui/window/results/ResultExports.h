#pragma once

#include <QString>
#include <string>

#include "app/results/GridExport.h"
#include "gui/widgets/GridPrinting.h"

class QMenu;
class QWidget;

namespace lw::app::ui {

inline constexpr const char* kNoDataText = "NO DATA AVAILABLE";

enum class GridFormat { Csv, Text, Html, Xml, Xlsx };

/// The file of `format`: the first section for CSV (';' between values), text, XML and Excel;
/// every section for HTML, so the summary goes with the results.
std::string GridFileBytes(const widgets::PrintSections& sections, GridFormat format,
                          const std::string& title);

/// Asks for a file name with the format's filter and writes it through a temporary file; a
/// failed write is shown. False when nothing was written (cancelled or failed).
bool ExportGridAs(QWidget* parent, const widgets::PrintSections& sections, GridFormat format,
                  const QString& title);
/// The advanced export: one save dialog offering CSV (';'), text, HTML, XML and Excel; the
/// chosen filter decides the format.
bool ExportGridAdvanced(QWidget* parent, const widgets::PrintSections& sections,
                        const QString& title);

/// Fills an "&Export Data" menu: `fill` when there is data, else only the disabled notice.
void SetNoDataMenu(QMenu& menu);

}  // namespace lw::app::ui
