/*
 * Builds a document's .docx package in memory and writes it with libzip. DocumentXml turns the
 * tables into the body, and the other four parts are constant XML that Part or StylesXml prefix
 * with the declaration. WriteDocument adds all five as zip entries that point at its own strings.
 * libzip reads them only when zip_close writes the archive, and any failure discards the archive
 * and returns libzip's message.
 */
#include "word_document_file.hpp"

#include <zip.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "word_text.hpp"

namespace kestrel::automation::word {

namespace {

constexpr std::string_view kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
constexpr std::string_view kMainNamespace = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
// Equals the page width in kPage less its left and right margins: 11906 − 1134 − 1134 = 9638.
constexpr std::int64_t kTextWidth = 9638;  // twips between the margins of an A4 page

constexpr std::string_view kContentTypes =
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\""
    " ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\""
    " ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "</Types>";

constexpr std::string_view kPackageRelationships =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\""
    " Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\""
    " Target=\"word/document.xml\"/>"
    "</Relationships>";

constexpr std::string_view kDocumentRelationships =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\""
    " Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
    "</Relationships>";

// Holds only the style elements: StylesXml wraps them in w:styles, which binds the w prefix.
// TableElegant is based on TableNormal, the default table style, and AppendTable refers to it by
// its styleId.
constexpr std::string_view kStyles =
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/><w:qFormat/>"
    "</w:style>"
    "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:name w:val=\"Normal Table\"/>"
    "<w:uiPriority w:val=\"99\"/><w:semiHidden/><w:unhideWhenUsed/><w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/>"
    "<w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"108\" w:type=\"dxa\"/>"
    "<w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr></w:style>"
    "<w:style w:type=\"table\" w:styleId=\"TableElegant\"><w:name w:val=\"Table Elegant\"/>"
    "<w:basedOn w:val=\"TableNormal\"/><w:tblPr><w:tblBorders>"
    "<w:top w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"000000\"/>"
    "<w:left w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"000000\"/>"
    "<w:bottom w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"000000\"/>"
    "<w:right w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"000000\"/>"
    "<w:insideH w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
    "<w:insideV w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
    "</w:tblBorders></w:tblPr>"
    "<w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/><w:bCs/></w:rPr></w:tblStylePr></w:style>";

constexpr std::string_view kPage =
    "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" w:right=\"1134\" w:bottom=\"1134\""
    " w:left=\"1134\" w:header=\"709\" w:footer=\"709\" w:gutter=\"0\"/></w:sectPr>";

std::string Part(std::string_view body) {
  std::string part(kXmlDeclaration);
  part.append(body);
  return part;
}

std::string StylesXml() {
  std::string xml(kXmlDeclaration);
  xml.append("<w:styles xmlns:w=\"").append(kMainNamespace).append("\">").append(kStyles).append("</w:styles>");
  return xml;
}

// Gives every column the same share of kTextWidth, rounded down: 3 columns get 9638 / 3 = 3212
// twips each and 63 columns get 152, so the grid can fall short of the text width by up to columns
// − 1 twips.
void AppendTable(std::string& xml, const TableData& table) {
  const std::string width = std::to_string(kTextWidth / table.Columns());
  xml.append("<w:tbl><w:tblPr>");
  // Format 0 names no style, so the table takes the default table style, TableNormal.
  if (table.format == kTableFormatElegant) xml.append("<w:tblStyle w:val=\"TableElegant\"/>");
  // tblLook's firstRow="1" lets a style's first-row formatting, the bold of TableElegant, apply.
  xml.append("<w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblLook w:val=\"04A0\" w:firstRow=\"1\" w:lastRow=\"0\""
             " w:firstColumn=\"0\" w:lastColumn=\"0\" w:noHBand=\"1\" w:noVBand=\"1\"/></w:tblPr><w:tblGrid>");
  for (std::int64_t c = 1; c <= table.Columns(); ++c) xml.append("<w:gridCol w:w=\"").append(width).append("\"/>");
  xml.append("</w:tblGrid>");
  const std::string cellStart = "<w:tc><w:tcPr><w:tcW w:w=\"" + width + "\" w:type=\"dxa\"/></w:tcPr>";
  for (std::int64_t r = 1; r <= table.Rows(); ++r) {
    xml.append("<w:tr>");
    for (std::int64_t c = 1; c <= table.Columns(); ++c) {
      xml.append(cellStart);
      AppendCellParagraph(xml, table.Text(r, c));
      xml.append("</w:tc>");
    }
    xml.append("</w:tr>");
  }
  xml.append("</w:tbl><w:p/>");
}

// Adds `bytes` (kept alive by the caller until the archive is closed) as the entry `name`.
bool AddEntry(zip_t* archive, const char* name, const std::string& bytes) {
  // Flag 0 leaves the buffer with the caller. If adding the entry fails, the source still belongs
  // to this function and is freed; on success the archive owns it.
  zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
  if (!source) return false;
  if (zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
    zip_source_free(source);
    return false;
  }
  return true;
}

}  // namespace

std::string DocumentXml(const DocumentData& document) {
  std::size_t cells = 0;
  // Sizes the buffer from the cell count: two 3 by 4 tables hold 24 cells, so about 1024 + 24 × 96
  // bytes are reserved; longer texts only make the string grow.
  for (const auto& table : document.tables) cells += static_cast<std::size_t>(table->Rows() * table->Columns());
  std::string xml(kXmlDeclaration);
  xml.reserve(xml.size() + 1024 + cells * 96);
  xml.append("<w:document xmlns:w=\"").append(kMainNamespace).append("\"><w:body>");
  for (const auto& table : document.tables) AppendTable(xml, *table);
  // A document without tables still gets one paragraph in its body before sectPr.
  if (document.tables.empty()) xml.append("<w:p/>");
  xml.append(kPage).append("</w:body></w:document>");
  return xml;
}

std::string WriteDocument(const DocumentData& document, const std::string& path) {
  // The parts stay alive until the archive is closed: libzip reads them then.
  const std::array<std::pair<const char*, std::string>, 5> parts = {{
      {"[Content_Types].xml", Part(kContentTypes)},
      {"_rels/.rels", Part(kPackageRelationships)},
      {"word/document.xml", DocumentXml(document)},
      {"word/_rels/document.xml.rels", Part(kDocumentRelationships)},
      {"word/styles.xml", StylesXml()},
  }};
  int error = 0;
  // With ZIP_TRUNCATE an existing file at path, such as the new empty file WriteReplacing passes,
  // is written over rather than opened as an archive.
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) {
    // zip_open gives no archive to ask, only the code in error, so the message is built from that
    // code.
    zip_error_t failure;
    zip_error_init_with_code(&failure, error);
    std::string reason = zip_error_strerror(&failure);
    zip_error_fini(&failure);
    return reason;
  }
  for (const auto& [name, bytes] : parts) {
    if (!AddEntry(archive, name, bytes)) {
      // The message is taken before zip_discard frees the archive that holds it.
      std::string reason = zip_strerror(archive);
      zip_discard(archive);
      return reason;
    }
  }
  // Here libzip reads the parts and writes the file; when this fails the archive stays open and
  // still needs zip_discard.
  if (zip_close(archive) != 0) {
    std::string reason = zip_strerror(archive);
    zip_discard(archive);
    return reason;
  }
  return std::string();
}

}  // namespace kestrel::automation::word
