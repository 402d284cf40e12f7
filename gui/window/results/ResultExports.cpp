/*
 * Writes grids to files in five formats. ExportGridAs asks for a file name for one fixed format,
 * while ExportGridAdvanced lets the dialog's filter or the name's extension choose the format.
 * Both end in Write, which adds the suffix when needed and hands the bytes from GridFileBytes to
 * ReplaceFileAtomically. Failures are shown to the user and returned as false.
 */
#include "gui/window/results/ResultExports.h"

#include <QFileInfo>
#include <QMenu>
#include <exception>

#include "adminlib/MessageDialogs.h"
#include "gui/widgets/FileDialogs.h"
#include "tables/AtomicFile.h"

namespace lw::app::ui {
namespace {

struct FormatFile {
  GridFormat format;
  const char* filter;
  const char* suffix;
};
// Each format's dialog filter and suffix. The first entry, CSV, is the fallback for an unlisted
// format and for advanced exports whose format cannot be told.
constexpr FormatFile kFormats[] = {
    {GridFormat::Csv, "CSV, semicolon separated (*.csv)", "csv"},
    {GridFormat::Text, "Text Document (*.txt)", "txt"},
    {GridFormat::Html, "HTML (*.html)", "html"},
    {GridFormat::Xml, "XML (*.xml)", "xml"},
    {GridFormat::Xlsx, "Excel Workbook (*.xlsx)", "xlsx"},
};

const FormatFile& FileOf(GridFormat format) {
  for (const FormatFile& file : kFormats)
    if (file.format == format) return file;
  return kFormats[0];
}

bool Write(const QString& chosen, const FormatFile& type, const widgets::PrintSections& sections,
           const QString& title) {
  QString name = chosen;
  // Adds the suffix unless the name already ends in it, compared without case: report becomes
  // report.html, and report.HTML stays as it is.
  if (QFileInfo(name).suffix().compare(QLatin1String(type.suffix), Qt::CaseInsensitive) != 0)
    name += QLatin1Char('.') + QLatin1String(type.suffix);
  try {
    tables::ReplaceFileAtomically(name.toStdString(),
                                  GridFileBytes(sections, type.format, title.toStdString()));
  } catch (const std::exception& error) {
    adminlib::ShowError(error.what());
    return false;
  }
  return true;
}

}  // namespace

std::string GridFileBytes(const widgets::PrintSections& sections, GridFormat format,
                          const std::string& title) {
  const GridText empty;
  // Only HTML takes every section. The other formats take the first section's grid, or an empty
  // grid when there are no sections.
  const GridText& data = sections.empty() ? empty : sections.front().second;
  switch (format) {
    case GridFormat::Csv:
      return GridToCsv(data);
    case GridFormat::Text:
      return GridToText(data);
    case GridFormat::Html:
      return GridsToHtml(sections, title);
    case GridFormat::Xml:
      return GridToXml(data);
    case GridFormat::Xlsx:
      return GridToXlsx(data);
  }
  return {};
}

bool ExportGridAs(QWidget* parent, const widgets::PrintSections& sections, GridFormat format,
                  const QString& title) {
  const FormatFile& type = FileOf(format);
  const QString name = widgets::CurrentFileDialogs().SaveFileName(
      parent,
      {QStringLiteral("Export"), QLatin1String(type.filter), QLatin1String(type.suffix), {}},
      nullptr);
  if (name.isEmpty()) return false;
  return Write(name, type, sections, title);
}

bool ExportGridAdvanced(QWidget* parent, const widgets::PrintSections& sections,
                        const QString& title) {
  QStringList filters;
  for (const FormatFile& type : kFormats)
    filters << QLatin1String(type.filter);
  QString chosenFilter;
  const QString name =
      widgets::CurrentFileDialogs().SaveFileName(parent,
                                                 {QStringLiteral("Export Advanced"),
                                                  filters.join(QStringLiteral(";;")),
                                                  QStringLiteral("csv"),
                                                  {}},
                                                 &chosenFilter);
  if (name.isEmpty()) return false;
  const FormatFile* type = &kFormats[0];
  // Every candidate is checked and the last match wins. With no match the type stays CSV: a name
  // out with no chosen filter is written as out.csv.
  for (const FormatFile& candidate : kFormats) {
    // The chosen filter decides; without one, the name's extension does.
    if (chosenFilter.isEmpty() ? QFileInfo(name).suffix().compare(QLatin1String(candidate.suffix),
                                                                  Qt::CaseInsensitive) == 0
                               : chosenFilter == QLatin1String(candidate.filter))
      type = &candidate;
  }
  return Write(name, *type, sections, title);
}

void SetNoDataMenu(QMenu& menu) {
  menu.clear();
  // One disabled entry, so the menu still opens but offers nothing.
  menu.addAction(QLatin1String(kNoDataText))->setEnabled(false);
}

}  // namespace lw::app::ui
