// A DBF table as dbfread (Debian's /usr/bin/python3) reads it with encoding "utf-8": the
// header, the field descriptors and every record. No one here wrote that reader.
//
// Cells come back as texts that name the reader's type: "None", "s:<text>" (a str),
// "x:<bytes>" (a binary memo), "i:<int>", "f:<repr of the float>", "d:<ISO date>",
// "b:True" / "b:False"; with `raw` every cell is "r:<the field's bytes>".
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_server.hpp"

namespace kestrel::testing {

struct DbfField {
  std::string name;
  char type = ' ';
  int length = 0;
  int decimals = 0;
  friend bool operator==(const DbfField&, const DbfField&) = default;
  friend std::ostream& operator<<(std::ostream& out, const DbfField& f) {
    return out << f.name << " " << f.type << " " << f.length << " " << f.decimals;
  }
};

struct DbfRead {
  int version = -1;
  long records = -1;  // the header's record count
  int language = -1;
  std::vector<DbfField> fields;
  std::vector<std::vector<std::string>> rows;
};

inline DbfRead ReadDbf(const std::string& path, bool raw = false) {
  static const char* const kScript =
      "import sys, datetime, dbfread\n"
      "t = dbfread.DBF(sys.argv[1], encoding='utf-8', raw=(sys.argv[2] == 'raw'))\n"
      "h = t.header\n"
      "print('header %d %d %d' % (h.dbversion, h.numrecords, h.language_driver))\n"
      "for f in t.fields:\n"
      "    print('field %s %s %d %d' % (f.name.encode('utf-8').hex(), f.type, f.length, f.decimal_count))\n"
      "def cell(v):\n"
      "    if v is None: return 'None'\n"
      "    if sys.argv[2] == 'raw': return 'r:' + v.hex()\n"
      "    if isinstance(v, bool): return 'b:' + str(v)\n"
      "    if isinstance(v, bytes): return 'x:' + v.hex()\n"
      "    if isinstance(v, str): return 's:' + v.encode('utf-8').hex()\n"
      "    if isinstance(v, int): return 'i:' + str(v)\n"
      "    if isinstance(v, float): return 'f:' + repr(v)\n"
      "    if isinstance(v, datetime.date): return 'd:' + v.isoformat()\n"
      "    return 'other:' + repr(v)\n"
      "for r in t:\n"
      "    print('record ' + '|'.join(cell(v) for v in r.values()))\n";
  const CapturedRun run = RunCaptured({"/usr/bin/python3", "-c", kScript, path, raw ? "raw" : "values"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  auto fromHex = [](const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
      bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
  };
  DbfRead read;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "header") {
      words >> read.version >> read.records >> read.language;
    } else if (kind == "field") {
      DbfField field;
      std::string hex;
      words >> hex >> field.type >> field.length >> field.decimals;
      field.name = fromHex(hex);
      read.fields.push_back(field);
    } else if (kind == "record") {
      std::vector<std::string> cells;
      std::istringstream parts(line.size() > 7 ? line.substr(7) + "|" : std::string());
      for (std::string cell; std::getline(parts, cell, '|');) {
        const std::string tag = cell.substr(0, 2);
        cells.push_back(tag == "s:" || tag == "x:" || tag == "r:" ? tag + fromHex(cell.substr(2)) : cell);
      }
      read.rows.push_back(cells);
    }
  }
  return read;
}

}  // namespace kestrel::testing
