/*
 * Prints captioned grids by turning them into HTML with app::GridsToHtml and letting a
 * QTextDocument lay the pages out on a QPrinter. PrintGridsWithDialog first checks a process-wide
 * seam; while one is set, no dialog opens and the seam gets the sections, title and preview flag
 * instead.
 */
#include "gui/widgets/GridPrinting.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>

namespace lw::widgets {
namespace {

PrintDialogsSeam& Seam() {
  static PrintDialogsSeam seam;
  return seam;
}

}  // namespace

void SetPrintDialogsSeam(PrintDialogsSeam seam) {
  Seam() = std::move(seam);
}

void PrintGrids(const PrintSections& sections, const QString& title, QPrinter& printer) {
  QTextDocument document;
  // The title crosses to std::string as UTF-8 through toStdString.
  document.setHtml(QString::fromStdString(app::GridsToHtml(sections, title.toStdString())));
  document.print(&printer);
}

void PrintGridsWithDialog(QWidget* parent, const PrintSections& sections, const QString& title,
                          bool preview) {
  if (Seam()) {
    Seam()(sections, title, preview);
    return;
  }
  QPrinter printer;
  printer.setPageOrientation(QPageLayout::Landscape);
  printer.setPageSize(QPageSize(QPageSize::Letter));
  if (preview) {
    QPrintPreviewDialog dialog(&printer, parent);
    // paintRequested can fire more than once, each time printing again into the preview's printer.
    // Capturing by reference holds because exec() returns before sections and title go out of
    // scope.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter* target) { PrintGrids(sections, title, *target); });
    dialog.exec();
    return;
  }
  QPrintDialog dialog(&printer, parent);
  if (dialog.exec() == QDialog::Accepted) PrintGrids(sections, title, printer);
}

}  // namespace lw::widgets
