#pragma once

#include <QString>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/results/GridExport.h"

class QPrinter;
class QWidget;

namespace lw::widgets {

/// Captioned tables printed one after another (an empty caption prints none).
using PrintSections = std::vector<std::pair<std::string, app::GridText>>;

/// Prints `sections` under `title` on `printer` as it is set up (a PDF file, a real printer).
void PrintGrids(const PrintSections& sections, const QString& title, QPrinter& printer);

/// Asks for a printer and prints (`preview` false), or shows the print preview; landscape
/// letter pages.
void PrintGridsWithDialog(QWidget* parent, const PrintSections& sections, const QString& title,
                          bool preview);

/// Answers in place of the print and preview dialogs (tests); an empty one restores them.
using PrintDialogsSeam =
    std::function<void(const PrintSections& sections, const QString& title, bool preview)>;
void SetPrintDialogsSeam(PrintDialogsSeam seam);

}  // namespace lw::widgets
