// An open table: its header read, records appended and filled, memos written.
#include "dbf_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "dbf_format.hpp"
#include "kestrel/text.hpp"

namespace kestrel::dbf::detail {

namespace {

// True when `text` is well-formed UTF-8: no overlong form, surrogate or code point above
// U+10FFFF.
bool IsValidUtf8(std::string_view text) {
  // Decides whether an FPT memo block is marked as text or as binary.
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3 and
    // 11110xxx is 4. A continuation byte or a byte 0xF8 and up gives 0.
    const std::size_t length = lead < 0x80            ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    // Lead bytes 0xC0 and 0xC1 are rejected because they could only form overlong encodings of
    // ASCII.
    if (length == 0 || i + length > text.size() || (length == 2 && lead < 0xC2)) return false;
    // Keeps the lead byte's payload bits: 0x1F for a length of 2, 0x0F for 3 and 0x07 for 4.
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Example: E0 80 80 decodes to 0, which is below 0x800, so it is an overlong form and
    // rejected.
    if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (length == 4 && (code < 0x10000 || code > 0x10FFFF))) {
      return false;
    }
    i += length;
  }
  return true;
}

}  // namespace

std::unique_ptr<TableFile> TableFile::Open(const std::string& path, Failure& failure) {
  std::unique_ptr<TableFile> table(new TableFile());
  table->path_ = path;
  if (IsBlank(path) || path.find('\0') != std::string::npos) {
    failure = {kDbfOpen, "cannot open " + Quoted(path) + ": no table name"};
    return nullptr;
  }
  table->fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  struct stat status;
  if (table->fd_ < 0 || ::fstat(table->fd_, &status) != 0) {
    failure = {kDbfOpen, "cannot open " + Quoted(path) + ": " + Reason(errno)};
    return nullptr;
  }
  table->identity_ = {status.st_dev, status.st_ino};
  // An exclusive, non-blocking lock on this new descriptor. A second open of the same table, even
  // from another work area of this process, fails here.
  if (::flock(table->fd_, LOCK_EX | LOCK_NB) != 0) {
    failure = {kDbfOpen, "cannot open " + Quoted(path) + ": another program or work area holds the table"};
    return nullptr;
  }
  if (!table->ReadHeader(failure)) return nullptr;
  // The offset just past the last record. Example: header 97, record length 11 and 3 records give
  // 97 + 3 * 11 = 130 bytes at least. The end mark is not required.
  const std::uint64_t needed = table->RecordOffset(table->count_ + 1);
  if (!S_ISREG(status.st_mode) || static_cast<std::uint64_t>(status.st_size) < needed) {
    failure = {kDbfOpen, "cannot open " + Quoted(path) + ": the file is shorter than its header says"};
    return nullptr;
  }
  if (!table->OpenMemo(failure)) return nullptr;
  // The record buffer starts blank. No record is current until AppendBlank runs.
  table->record_.assign(table->recordLength_, ' ');
  return table;
}

bool TableFile::ReadHeader(Failure& failure) {
  const std::string notATable = "cannot open " + Quoted(path_) + ": not a dBase table";
  char header[kHeaderSize];
  if (!ReadAll(fd_, header, kHeaderSize, 0)) {
    failure = {kDbfOpen, notATable};
    return false;
  }
  version_ = static_cast<std::uint8_t>(header[0]);
  // Little-endian header fields: the count at bytes 4..7, the header length at 8..9 and the record
  // length at 10..11.
  count_ = Little(&header[4], 4);
  headerLength_ = Little(&header[8], 2);
  recordLength_ = Little(&header[10], 2);
  const bool known = version_ == kVersionPlain || version_ == kVersionDbtMemo || version_ == kVersionFptMemo;
  // A header length not above kHeaderSize leaves no descriptors, and the file is refused.
  std::string descriptors(headerLength_ > kHeaderSize ? headerLength_ - kHeaderSize : 0, '\0');
  if (!known || descriptors.empty() || !ReadAll(fd_, descriptors.data(), descriptors.size(), kHeaderSize)) {
    failure = {kDbfOpen, notATable};
    return false;
  }
  // Field offsets start at 1 because byte 0 of each record is the dBase deletion flag.
  std::size_t offset = 1;
  // The loop stops at the terminator byte, or when less than one whole descriptor remains.
  for (std::size_t at = 0; at + kDescriptorSize <= descriptors.size() && descriptors[at] != kHeaderEnd;
       at += kDescriptorSize) {
    const char* descriptor = &descriptors[at];
    FieldLayout field;
    // The name ends at the first NUL, and is at most kMaxNameBytes + 1 bytes.
    field.name.assign(descriptor, ::strnlen(descriptor, kMaxNameBytes + 1));
    field.type = descriptor[11] == 'F' ? 'N' : descriptor[11];
    field.width = static_cast<unsigned char>(descriptor[16]);
    field.decimals = static_cast<unsigned char>(descriptor[17]);
    // For 'C' fields the decimals byte holds the width's high byte. Example: bytes 44 and 1 give
    // 44 | 1 << 8 = 300.
    if (field.type == 'C') field.width |= field.decimals << 8, field.decimals = 0;
    field.offset = offset;
    offset += field.width;
    const bool usable = std::string_view("CNDLM").find(field.type) != std::string_view::npos && field.width > 0;
    if (!usable) {
      failure = {kDbfOpen, notATable + " this layer writes (field type or width)"};
      return false;
    }
    fields_.push_back(std::move(field));
  }
  // The field widths plus the flag byte must add up exactly to the record length from the header.
  if (fields_.empty() || offset != recordLength_) {
    failure = {kDbfOpen, notATable};
    return false;
  }
  // stamp_ mirrors header bytes 1..7: the date in its first three bytes and the count after it. It
  // is filled with today's date here and written back at offset 1 by WriteCount.
  std::memcpy(stamp_ + 3, &header[4], 4);
  PutToday(stamp_);
  return true;
}

bool TableFile::OpenMemo(Failure& failure) {
  bool withMemo = false;
  for (const FieldLayout& field : fields_) withMemo = withMemo || field.type == 'M';
  if (!withMemo) return true;
  // The memo format follows the table's version byte, not any driver.
  fptMemo_ = version_ == kVersionFptMemo;
  memoPath_ = SiblingName(path_, fptMemo_ ? ".fpt" : ".dbt");
  memoFd_ = ::open(memoPath_.c_str(), O_RDWR | O_CLOEXEC);
  char header[8];
  if (memoFd_ < 0 || !ReadAll(memoFd_, header, sizeof header, 0)) {
    // A short read can leave errno at 0, so EIO is reported instead.
    failure = {kDbfOpen, "cannot open the memo file " + Quoted(memoPath_) + ": " + Reason(errno ? errno : EIO)};
    return false;
  }
  // DBT blocks have a fixed size. The FPT block size comes from header bytes 6..7, big-endian.
  memoBlockSize_ = fptMemo_ ? Big(&header[6], 2) : kDbtBlockSize;
  memoNextBlock_ = fptMemo_ ? Big(&header[0], 4) : Little(&header[0], 4);
  if (memoBlockSize_ == 0 || memoNextBlock_ == 0) {
    failure = {kDbfOpen, "cannot open the memo file " + Quoted(memoPath_) + ": not a memo file"};
    return false;
  }
  return true;
}

// A table destroyed without Close still writes its pending record and count, but any failure is
// dropped.
TableFile::~TableFile() {
  if (fd_ >= 0) {
    Failure ignored;
    Close(ignored);
  }
  if (memoFd_ >= 0) ::close(memoFd_);
}

std::uint64_t TableFile::RecordOffset(std::int64_t record) const {
  // Records count from 1. Example: header 97, record length 11 and record 3 give 97 + 2 * 11 =
  // 119.
  return headerLength_ + static_cast<std::uint64_t>(record - 1) * recordLength_;
}

bool TableFile::WriteAt(int fd, const char* bytes, std::size_t size, std::uint64_t offset, Failure& failure) const {
  if (WriteAll(fd, std::string_view(bytes, size), offset)) return true;
  // The message names the memo file or the table, depending on which descriptor failed.
  failure = {kDbfWrite, "cannot write " + Quoted(fd == memoFd_ ? memoPath_ : path_) + ": " + Reason(errno)};
  return false;
}

bool TableFile::WriteCount(Failure& failure) {
  // The count goes to stamp_ offset 3, which is file byte 4. The date is rewritten in the same
  // write.
  PutLittle(stamp_ + 3, static_cast<std::uint32_t>(count_), 4);
  return WriteAt(fd_, stamp_, sizeof stamp_, 1, failure);
}

bool TableFile::AppendBlank(Failure& failure) {
  // The header holds the count in 32 bits.
  if (count_ >= static_cast<std::int64_t>(UINT32_MAX)) {
    failure = {kDbfWrite, "cannot append to " + Quoted(path_) + ": the table is full"};
    return false;
  }
  // The current record and the new one are written in one piece when they are neighbours.
  std::uint64_t offset = RecordOffset(count_ + 1);
  pending_.clear();
  // When the changed current record is the last one, it is written together with the new blank
  // record in one piece, starting at its own offset.
  if (dirty_ && current_ == count_) {
    pending_.assign(record_);
    offset = RecordOffset(current_);
  } else if (dirty_ && !WriteAt(fd_, record_.data(), record_.size(), RecordOffset(current_), failure)) {
    return false;
  }
  dirty_ = false;
  // pending_ ends with the blank record and the end mark, which overwrites the old mark. Example:
  // 3 records with record 3 changed give a write at RecordOffset(3) of record 3, 11 blanks and
  // 0x1A.
  pending_.append(recordLength_, ' ');
  pending_.push_back(kFileEnd);
  if (!WriteAt(fd_, pending_.data(), pending_.size(), offset, failure)) return false;
  ++count_;
  // The count is restored when the header update fails, although the record bytes are already on
  // disk.
  if (!WriteCount(failure)) {
    --count_;
    return false;
  }
  record_.assign(recordLength_, ' ');
  current_ = count_;
  return true;
}

bool TableFile::Put(std::int64_t position, const Value& value, Failure& failure) {
  // A record becomes current only through AppendBlank. Field positions count from 1.
  if (current_ == 0 || position < 1 || position > static_cast<std::int64_t>(fields_.size())) {
    failure = {kDbfFieldNumber, current_ == 0
                                    ? "no record of " + Quoted(path_) + " is current"
                                    : "field " + std::to_string(position) + " is no field of " + Quoted(path_)};
    return false;
  }
  const FieldLayout& field = fields_[static_cast<std::size_t>(position - 1)];
  char* out = &record_[field.offset];
  Fit fit;
  if (field.type == 'M') {
    // Nil or empty text blanks the field without writing a memo block.
    if (value.IsNil() || (value.IsText() && value.AsText().empty())) {
      std::memset(out, ' ', field.width);
      fit = Fit::Written;
    } else if (!value.IsText()) {
      fit = Fit::WrongKind;
    } else {
      if (!PutMemo(field, value.AsText(), out, failure)) return false;
      fit = Fit::Written;
    }
  } else {
    fit = EncodeValue(field, value, out);
  }
  if (fit != Fit::Written) {
    failure = FitFailure(field, value, fit);
    return false;
  }
  // The change stays in record_ until Commit, the next AppendBlank or Close writes it.
  dirty_ = true;
  return true;
}

Failure TableFile::FitFailure(const FieldLayout& field, const Value& value, Fit fit) const {
  const std::string where = "field " + field.name + " (" + field.type + ", " + std::to_string(field.width) + ", " +
                            std::to_string(field.decimals) + ") of " + Quoted(path_);
  if (fit == Fit::WrongKind) {
    return {kDbfDataType, "a value of type " + std::string(1, value.ValType()) + " does not suit " + where};
  }
  return {kDbfDataWidth, "the value does not fit " + where};
}

bool TableFile::PutMemo(const FieldLayout& field, const std::string& text, char* out, Failure& failure) {
  const std::string where = " the memo field " + field.name + " of " + Quoted(path_);
  memoBuffer_.clear();
  if (fptMemo_) {
    // The block header holds the length in 32 bits, and the header bytes count against that limit
    // too.
    if (text.size() > UINT32_MAX - kFptBlockHeader) {
      failure = {kDbfDataWidth, "the text is too long for" + where};
      return false;
    }
    memoBuffer_.resize(kFptBlockHeader);
    PutBig(&memoBuffer_[0], IsValidUtf8(text) ? kFptText : kFptBinary, 4);
    PutBig(&memoBuffer_[4], static_cast<std::uint32_t>(text.size()), 4);
    memoBuffer_.append(text);
  } else {
    if (text.find(kFileEnd) != std::string::npos) {
      failure = {kDbfDataWidth, "a .dbt memo file cannot hold the byte 0x1A of the text for" + where};
      return false;
    }
    // In a .dbt file the text ends at the kDbtEnd mark, which is why text containing 0x1A is
    // refused above.
    memoBuffer_.append(text).append(kDbtEnd);
  }
  // Rounds up to whole blocks. Example: with 512-byte blocks, 8 header bytes plus 1000 of text
  // make 1008, which takes 2 blocks padded to 1024.
  const std::uint64_t blocks = (memoBuffer_.size() + memoBlockSize_ - 1) / memoBlockSize_;
  if (memoNextBlock_ + blocks > UINT32_MAX) {
    failure = {kDbfDataWidth, "the memo file is full for" + where};
    return false;
  }
  memoBuffer_.resize(blocks * memoBlockSize_, '\0');
  // Memos are always written at the next free block. Blocks are never reused, so the memo file
  // only grows.
  const std::uint32_t block = memoNextBlock_;
  if (!WriteAt(memoFd_, memoBuffer_.data(), memoBuffer_.size(), std::uint64_t{block} * memoBlockSize_, failure)) {
    return false;
  }
  memoNextBlock_ = static_cast<std::uint32_t>(block + blocks);
  char next[4];
  if (fptMemo_) {
    PutBig(next, memoNextBlock_, 4);
  } else {
    PutLittle(next, memoNextBlock_, 4);
  }
  // The next-free pointer in the memo header is updated only after the memo data is on disk.
  if (!WriteAt(memoFd_, next, sizeof next, 0, failure)) return false;
  const std::string number = std::to_string(block);
  // The block number is right-aligned in the field, with leading blanks.
  std::memset(out, ' ', field.width - number.size());
  std::memcpy(out + field.width - number.size(), number.data(), number.size());
  return true;
}

bool TableFile::Commit(Failure& failure) {
  // The count and date are written on every commit, even when no record changed.
  if (dirty_ && !WriteAt(fd_, record_.data(), record_.size(), RecordOffset(current_), failure)) return false;
  dirty_ = false;
  return WriteCount(failure);
}

bool TableFile::Close(Failure& failure) {
  // A close failure replaces the result only when the commit succeeded, so the first failure is
  // the one kept.
  bool written = Commit(failure);
  // std::exchange sets fd_ to -1 first, so the destructor does not close this descriptor again.
  if (::close(std::exchange(fd_, -1)) != 0 && written) {
    failure = {kDbfWrite, "cannot close " + Quoted(path_) + ": " + Reason(errno)};
    written = false;
  }
  if (memoFd_ >= 0 && ::close(std::exchange(memoFd_, -1)) != 0 && written) {
    failure = {kDbfWrite, "cannot close " + Quoted(memoPath_) + ": " + Reason(errno)};
    written = false;
  }
  return written;
}

}  // namespace kestrel::dbf::detail
