#pragma once

#include <string>
#include <vector>

// What the tool windows' "Save As..." writes: the grid's columns and rows as text, HTML, XML or
// an Excel workbook.
namespace lw::app {

struct GridText {
  std::vector<std::string> headers;
  std::vector<std::vector<std::string>> rows;  // each as long as `headers`
};

/// Every value in double quotes (inner quotes doubled), a tab between values, CR LF lines; the
/// headers first.
std::string GridToText(const GridText& grid);
/// A complete HTML page with one table.
std::string GridToHtml(const GridText& grid, const std::string& title);
/// <grid><row><Header>value</Header>...</row></grid>; a header is made a valid element name.
std::string GridToXml(const GridText& grid);
/// An Office Open XML workbook (.xlsx) with one sheet, texts inline.
std::string GridToXlsx(const GridText& grid);

}  // namespace lw::app
