// TableFile: one open table (its file and memo file) and the writing of its records.
// Internal to the DBF table layer; the work areas (dbf_areas.cpp) hold these and report
// their failures.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dbf_layout.hpp"
#include "kestrel/value.hpp"

namespace kestrel::dbf::detail {

// The file's identity, to tell whether two names name one file.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file `path` names (following links); false when there is none.
bool IdentityOf(const std::string& path, FileIdentity& identity);

// The name of the file beside `path` with the extension `extension` (with its point): the
// last extension of the name's last part replaced, or added when it has none.
std::string SiblingName(const std::string& path, std::string_view extension);

// The failure of an operation: the kDbf code and its text.
struct Failure {
  int code = 0;
  std::string text;
};

// Writes the empty table `path` with `fields` for `driver`: the table, its ".cpg" file and,
// with memo fields, its memo file. Refuses, touching nothing, a name that names no table
// (see include/kestrel/dbf_table.hpp), a read-only file and one whose identity is in
// `openFiles`. False with `failure` set when it did not write them all.
bool CreateTableFiles(const std::string& path, const std::vector<FieldLayout>& fields, const Driver& driver,
                      const std::vector<FileIdentity>& openFiles, Failure& failure);

// Erases the table `path`, its ".cpg" file and its memo files of every driver, unless the
// table's identity is in `openFiles`. False with `failure` set (kDbfWrite) when it is, or
// when a file that is there cannot be erased.
bool EraseTableFiles(const std::string& path, const std::vector<FileIdentity>& openFiles, Failure& failure);

class TableFile {
 public:
  // Opens the table `path` exclusively for reading and writing; nullptr with `failure` set
  // when it cannot (kDbfOpen).
  static std::unique_ptr<TableFile> Open(const std::string& path, Failure& failure);

  // Closes the files quietly when Close was not called.
  ~TableFile();
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;

  const FileIdentity& Identity() const { return identity_; }
  std::int64_t RecordCount() const { return count_; }

  // Writes out the current record, appends a blank one with the header's count, and makes
  // it current. False with `failure` set (kDbfWrite) when a write failed.
  bool AppendBlank(Failure& failure);

  // Puts `value` into field `position` (1-based) of the current record. False with
  // `failure` set (kDbfFieldNumber, kDbfDataType, kDbfDataWidth, kDbfWrite) otherwise.
  bool Put(std::int64_t position, const Value& value, Failure& failure);

  // Writes out the current record and the header. False with `failure` set (kDbfWrite)
  // when a write failed.
  bool Commit(Failure& failure);

  // Writes out the current record and the header and closes the files. False with
  // `failure` set (kDbfWrite) when a write or a close failed; the files are closed anyway.
  bool Close(Failure& failure);

 private:
  TableFile() = default;
  bool ReadHeader(Failure& failure);
  bool OpenMemo(Failure& failure);
  Failure FitFailure(const FieldLayout& field, const Value& value, Fit fit) const;
  bool PutMemo(const FieldLayout& field, const std::string& text, char* out, Failure& failure);
  bool WriteAt(int fd, const char* bytes, std::size_t size, std::uint64_t offset, Failure& failure) const;
  bool WriteCount(Failure& failure);
  std::uint64_t RecordOffset(std::int64_t record) const;

  std::string path_;
  int fd_ = -1;
  int memoFd_ = -1;
  FileIdentity identity_;
  std::uint8_t version_ = 0x03;
  std::vector<FieldLayout> fields_;
  std::size_t headerLength_ = 0;
  std::size_t recordLength_ = 0;
  std::int64_t count_ = 0;
  std::int64_t current_ = 0;  // the current record; 0 for none
  bool dirty_ = false;        // the current record holds writes not on disk
  std::string record_;        // the current record's bytes
  std::string pending_;       // what one append writes
  char stamp_[7] = {};        // header bytes 1 to 7: the date of this opening and the count
  bool fptMemo_ = false;      // memo file kind: FoxPro .fpt, else dBase III .dbt
  std::uint32_t memoBlockSize_ = 512;
  std::uint32_t memoNextBlock_ = 0;
  std::string memoPath_;
  std::string memoBuffer_;
};

}  // namespace kestrel::dbf::detail
