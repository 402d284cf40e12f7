/*
 * Renders a grid of headers and rows as quoted tab-separated text, an HTML table, plain XML or an
 * .xlsx workbook. Escaped serves the HTML, XML and workbook forms alike. The workbook is a sheet
 * of inline-string cells plus four package parts that point to it, packed by ZipWriter: each Add
 * call writes one entry and Finish closes the archive.
 */
#include "app/results/GridExport.h"

#include <cstdint>

#include "tables/BinaryIo.h"

namespace lw::app {
namespace {

// Replaces the four markup characters with entities and drops control bytes; bytes from 0x80 up
// pass through unchanged, so UTF-8 text survives.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        // Control characters other than tab and line breaks are not allowed in XML.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') break;
        out += c;
    }
  }
  return out;
}

// Keeps letters and underscores anywhere, and digits, hyphens and dots only after a kept
// character, dropping the rest: "2nd Name (x)" gives "ndNamex", and nothing kept gives "Field".
// Different headers can give the same name.
std::string ElementName(const std::string& header) {
  std::string name;
  for (char c : header) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    const bool digit = (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (letter || (digit && !name.empty())) name += c;
  }
  return name.empty() ? "Field" : name;
}

// Gives spreadsheet column letters from a zero-based index, in base 26 with no zero digit: 0 gives
// A and 25 gives Z; 26 gives n = 27, so A, then n = 1, so A again, making AA.
std::string ColumnLetters(std::size_t column) {
  std::string letters;
  for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26)
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  return letters;
}

// A zip archive of stored (uncompressed) entries: all an .xlsx reader needs.
class ZipWriter {
 public:
  // The offset is taken before the local header is written, so the central record points at that
  // header; the data itself is written once, after the local header.
  void Add(const std::string& name, const std::string& data) {
    tables::detail::Crc32 crc;
    crc.Update(data.data(), data.size());
    const auto offset = static_cast<std::uint32_t>(out_.size());
    Header(0x04034b50, name, data, crc.Value(), 0, false);
    out_ += data;
    Header(0x02014b50, name, data, crc.Value(), offset, true);
    ++count_;
  }
  // Appends the end record after the entries and the central directory: both disk numbers 0, the
  // entry count twice, the directory's size and offset, and no comment. out_ is not changed, so a
  // second call gives the same bytes.
  std::string Finish() {
    const auto directoryOffset = static_cast<std::uint32_t>(out_.size());
    std::string result = out_ + central_;
    U32(result, 0x06054b50);
    U16(result, 0);
    U16(result, 0);
    U16(result, count_);
    U16(result, count_);
    U32(result, static_cast<std::uint32_t>(central_.size()));
    U32(result, directoryOffset);
    U16(result, 0);
    return result;
  }

 private:
  // Little-endian: 0x0800 is written as the bytes 0x00, 0x08.
  static void U16(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
  }
  static void U32(std::string& s, std::uint32_t v) {
    U16(s, v & 0xFFFF);
    U16(s, v >> 16);
  }
  // Writes the fields both records share; the central one adds the version made by in front and,
  // after the extra length, comment length, disk, attributes and the local header's offset. The
  // size appears twice, compressed and uncompressed, equal because entries are stored.
  void Header(std::uint32_t signature, const std::string& name, const std::string& data,
              std::uint32_t crc, std::uint32_t offset, bool central) {
    std::string& s = central ? central_ : out_;
    U32(s, signature);
    if (central) U16(s, 20);  // made by
    U16(s, 20);               // needed to extract
    U16(s, 0x0800);           // names are UTF-8
    U16(s, 0);                // stored
    U16(s, 0);                // time
    U16(s, 0x21);             // date: 1980-01-01
    U32(s, crc);
    U32(s, static_cast<std::uint32_t>(data.size()));
    U32(s, static_cast<std::uint32_t>(data.size()));
    U16(s, static_cast<std::uint32_t>(name.size()));
    U16(s, 0);
    if (central) {
      U16(s, 0);
      U16(s, 0);
      U16(s, 0);
      U32(s, 0);
      U32(s, offset);
    }
    s += name;
  }
  std::string out_;
  std::string central_;
  std::uint32_t count_ = 0;
};

// Builds one sheet row under its one-based number; each value is an inline-string cell named by
// column and row, so values a and b on row 3 fill A3 and B3.
std::string SheetRow(const std::vector<std::string>& values, std::size_t row) {
  std::string xml = "<row r=\"" + std::to_string(row) + "\">";
  for (std::size_t c = 0; c < values.size(); ++c) {
    xml += "<c r=\"" + ColumnLetters(c) + std::to_string(row) + "\" t=\"inlineStr\"><is><t>" +
           Escaped(values[c]) + "</t></is></c>";
  }
  return xml + "</row>";
}

}  // namespace

// Every value is quoted with inner quotes doubled, tabs separate the values and CRLF ends each
// line, headers first: He said "hi" becomes "He said ""hi""".
std::string GridToText(const GridText& grid) {
  std::string text;
  const auto line = [&text](const std::vector<std::string>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) text += '\t';
      text += '"';
      for (char c : values[i])
        text += c == '"' ? std::string("\"\"") : std::string(1, c);
      text += '"';
    }
    text += "\r\n";
  };
  line(grid.headers);
  for (const auto& row : grid.rows)
    line(row);
  return text;
}

std::string GridToHtml(const GridText& grid, const std::string& title) {
  std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
                     Escaped(title) + "</title></head><body>\n<table border=\"1\">\n<tr>";
  for (const std::string& header : grid.headers)
    html += "<th>" + Escaped(header) + "</th>";
  html += "</tr>\n";
  for (const auto& row : grid.rows) {
    html += "<tr>";
    for (const std::string& value : row)
      html += "<td>" + Escaped(value) + "</td>";
    html += "</tr>\n";
  }
  return html + "</table>\n</body></html>\n";
}

// Headers give the element names but no header row; cells past the last header are dropped, and a
// short row simply has fewer elements.
std::string GridToXml(const GridText& grid) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<grid>\n";
  for (const auto& row : grid.rows) {
    xml += "  <row>";
    for (std::size_t c = 0; c < row.size() && c < grid.headers.size(); ++c) {
      const std::string name = ElementName(grid.headers[c]);
      xml += "<" + name + ">" + Escaped(row[c]) + "</" + name + ">";
    }
    xml += "</row>\n";
  }
  return xml + "</grid>\n";
}

// Headers become row 1 and data rows start at row 2. Inline strings keep every text inside the
// sheet, so no shared-strings part is needed.
std::string GridToXlsx(const GridText& grid) {
  const std::string xmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  const std::string ns = "http://schemas.openxmlformats.org/";
  std::string sheet = xmlHead + "<worksheet xmlns=\"" + ns +
                      "spreadsheetml/2006/main\"><sheetData>" + SheetRow(grid.headers, 1);
  for (std::size_t r = 0; r < grid.rows.size(); ++r)
    sheet += SheetRow(grid.rows[r], r + 2);
  sheet += "</sheetData></worksheet>";

  ZipWriter zip;
  zip.Add("[Content_Types].xml",
          xmlHead + "<Types xmlns=\"" + ns +
              "package/2006/content-types\"><Default Extension=\"rels\" "
              "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
              "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
              "<Override PartName=\"/xl/workbook.xml\" "
              "ContentType=\"application/"
              "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
              "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
              "ContentType=\"application/"
              "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>");
  zip.Add("_rels/.rels", xmlHead + "<Relationships xmlns=\"" + ns +
                             "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + ns +
                             "officeDocument/2006/relationships/officeDocument\" "
                             "Target=\"xl/workbook.xml\"/></Relationships>");
  zip.Add("xl/workbook.xml", xmlHead + "<workbook xmlns=\"" + ns +
                                 "spreadsheetml/2006/main\" xmlns:r=\"" + ns +
                                 "officeDocument/2006/relationships\"><sheets><sheet "
                                 "name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                                 "</workbook>");
  zip.Add("xl/_rels/workbook.xml.rels",
          xmlHead + "<Relationships xmlns=\"" + ns +
              "package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" + ns +
              "officeDocument/2006/relationships/worksheet\" "
              "Target=\"worksheets/sheet1.xml\"/></Relationships>");
  zip.Add("xl/worksheets/sheet1.xml", sheet);
  return zip.Finish();
}

}  // namespace lw::app
