// The .docx file of a document: what the word-processor model's SaveAs writes, a
// WordprocessingML package in a zip archive written with libzip.
//
// The package holds [Content_Types].xml, _rels/.rels, word/document.xml,
// word/_rels/document.xml.rels and word/styles.xml. The document's body is its tables in
// document order, an empty paragraph after each (the word processor ends every table
// with one), and an A4 page. A table spreads its columns evenly over the page's width;
// its cells hold their texts as word_text.hpp writes them. A table of format 36 takes the
// table style "Table Elegant" of styles.xml: single lines around and between the cells,
// the first row in bold.
//
// The model's SaveAs writes the file into a new file beside the target that then replaces
// it, so a failed write leaves an existing file as it was (saved_file.hpp).
#pragma once

#include <string>

#include "word_document.hpp"

namespace kestrel::automation::word {

// Writes `document` to `path`. Returns "" when the file was written; else the reason.
std::string WriteDocument(const DocumentData& document, const std::string& path);

// The text of word/document.xml for `document`.
std::string DocumentXml(const DocumentData& document);

}  // namespace kestrel::automation::word
