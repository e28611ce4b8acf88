// The table file: creating a table's files, opening a table, writing its records and memos.
#include "dbf_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>
#include <utility>

#include "kestrel/text.hpp"

namespace kestrel::dbf::detail {

namespace {

constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kDescriptorSize = 32;
constexpr char kHeaderEnd = 0x0D;
constexpr char kFileEnd = 0x1A;
constexpr std::uint8_t kVersionPlain = 0x03;
constexpr std::uint32_t kDbtBlockSize = 512;
constexpr std::uint32_t kFptBlockSize = 64;
constexpr std::size_t kMemoHeaderSize = 512;
constexpr std::size_t kFptBlockHeader = 8;
constexpr std::uint32_t kFptBinary = 0;
constexpr std::uint32_t kFptText = 1;
constexpr std::string_view kDbtEnd = "\x1A\x1A";
constexpr std::string_view kCodePage = "UTF-8";

std::string Reason(int error) { return std::system_category().message(error); }

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

void PutLittle(char* out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutBig(char* out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<char>((value >> (8 * (bytes - 1 - i))) & 0xFF);
}

std::uint32_t Little(const char* in, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(in[i]);
  return value;
}

std::uint32_t Big(const char* in, int bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | static_cast<unsigned char>(in[i]);
  return value;
}

// Today's date as the header's three bytes: years since 1900, month, day.
void PutToday(char* out) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  out[0] = static_cast<char>(local.tm_year % 256);
  out[1] = static_cast<char>(local.tm_mon + 1);
  out[2] = static_cast<char>(local.tm_mday);
}

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + length > text.size() || (length == 2 && lead < 0xC2)) return false;
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
        (length == 4 && (code < 0x10000 || code > 0x10FFFF))) {
      return false;
    }
    i += length;
  }
  return true;
}

bool WriteAll(int fd, std::string_view bytes, std::uint64_t offset) {
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += static_cast<std::uint64_t>(written);
  }
  return true;
}

bool ReadAll(int fd, char* out, std::size_t size, std::uint64_t offset) {
  while (size > 0) {
    const ssize_t got = ::pread(fd, out, size, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    out += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

// The header, field descriptors, terminator and end mark of an empty table.
std::string EmptyTable(const std::vector<FieldLayout>& fields, std::uint8_t version) {
  const std::size_t headerLength = kHeaderSize + kDescriptorSize * fields.size() + 1;
  std::string bytes(headerLength, '\0');
  bytes[0] = static_cast<char>(version);
  PutToday(&bytes[1]);
  PutLittle(&bytes[8], static_cast<std::uint32_t>(headerLength), 2);
  PutLittle(&bytes[10], static_cast<std::uint32_t>(RecordLength(fields)), 2);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    char* descriptor = &bytes[kHeaderSize + kDescriptorSize * i];
    fields[i].name.copy(descriptor, kMaxNameBytes);
    descriptor[11] = fields[i].type;
    descriptor[16] = static_cast<char>(fields[i].width);
    descriptor[17] = static_cast<char>(fields[i].decimals);
  }
  bytes.back() = kHeaderEnd;
  bytes.push_back(kFileEnd);
  return bytes;
}

// The header block of an empty memo file.
std::string EmptyMemo(MemoKind kind) {
  std::string bytes(kMemoHeaderSize, '\0');
  if (kind == MemoKind::Fpt) {
    PutBig(&bytes[0], kMemoHeaderSize / kFptBlockSize, 4);
    PutBig(&bytes[6], kFptBlockSize, 2);
  } else {
    PutLittle(&bytes[0], kMemoHeaderSize / kDbtBlockSize, 4);
    bytes[16] = 0x03;
  }
  return bytes;
}

// The last part of `path` names no table: nothing but blanks, or nothing before ".dbf".
bool NamesNoTable(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  std::string_view last = std::string_view(path).substr(slash == std::string::npos ? 0 : slash + 1);
  if (last.size() >= 4 && EqualsNoCase(last.substr(last.size() - 4), ".dbf")) last.remove_suffix(4);
  return IsBlank(last);
}

// Whether the existing file `path` (if any) may be replaced; false with `failure` set.
bool MayReplace(const std::string& path, const std::vector<FileIdentity>& openFiles, Failure& failure) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return true;
    failure = {kDbfCreate, "cannot create " + Quoted(path) + ": " + Reason(errno)};
    return false;
  }
  for (const FileIdentity& open : openFiles) {
    if (open == FileIdentity{status.st_dev, status.st_ino}) {
      failure = {kDbfCreate, "cannot create " + Quoted(path) + ": the file is open in a work area"};
      return false;
    }
  }
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0) {
    failure = {kDbfCreate, "cannot create " + Quoted(path) + ": the existing file is read-only"};
    return false;
  }
  return true;
}

// Replaces the content of `path` with `bytes`, unless another process holds the file.
bool WriteNewFile(const std::string& path, std::string_view bytes, Failure& failure) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    failure = {kDbfCreate, "cannot create " + Quoted(path) + ": " + Reason(errno)};
    return false;
  }
  bool written = true;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    failure = {kDbfCreate, "cannot create " + Quoted(path) + ": another program holds the file"};
    written = false;
  } else if (::ftruncate(fd, 0) != 0 || !WriteAll(fd, bytes, 0)) {
    failure = {kDbfCreate, "cannot write " + Quoted(path) + ": " + Reason(errno)};
    written = false;
  }
  if (::close(fd) != 0 && written) {
    failure = {kDbfCreate, "cannot write " + Quoted(path) + ": " + Reason(errno)};
    written = false;
  }
  return written;
}

}  // namespace

bool IdentityOf(const std::string& path, FileIdentity& identity) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return false;
  identity = {status.st_dev, status.st_ino};
  return true;
}

std::string SiblingName(const std::string& path, std::string_view extension) {
  const std::size_t slash = path.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t point = path.rfind('.');
  const std::size_t stem = point != std::string::npos && point > start ? point : path.size();
  return path.substr(0, stem).append(extension);
}

bool CreateTableFiles(const std::string& path, const std::vector<FieldLayout>& fields, const Driver& driver,
                      const std::vector<FileIdentity>& openFiles, Failure& failure) {
  if (IsBlank(path) || path.find('\0') != std::string::npos || NamesNoTable(path)) {
    failure = {kDbfCreate, "cannot create " + Quoted(path) + ": no table name"};
    return false;
  }
  bool withMemo = false;
  for (const FieldLayout& field : fields) withMemo = withMemo || field.type == 'M';
  std::vector<std::pair<std::string, std::string>> files;  // name, content
  files.emplace_back(path, EmptyTable(fields, withMemo ? driver.versionWithMemo : kVersionPlain));
  files.emplace_back(SiblingName(path, ".cpg"), std::string(kCodePage));
  if (withMemo) files.emplace_back(SiblingName(path, driver.memoExtension), EmptyMemo(driver.memo));
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (i > 0 && files[i].first == path) {
      failure = {kDbfCreate, "cannot create " + Quoted(path) + ": its extension is that of a file beside the table"};
      return false;
    }
    if (!MayReplace(files[i].first, openFiles, failure)) return false;
  }
  // A memo file of the other driver beside the table belongs to the table being replaced.
  std::vector<std::string> stale;
  for (const Driver* other : {FindDriver("DBFNTX"), FindDriver("DBFCDX")}) {
    const std::string name = SiblingName(path, other->memoExtension);
    if ((!withMemo || other != &driver) && name != path && ::access(name.c_str(), F_OK) == 0) {
      if (!MayReplace(name, openFiles, failure)) return false;
      stale.push_back(name);
    }
  }
  for (const auto& [name, content] : files) {
    if (!WriteNewFile(name, content, failure)) return false;
  }
  for (const std::string& name : stale) {
    if (::unlink(name.c_str()) != 0) {
      failure = {kDbfCreate, "cannot erase the old memo file " + Quoted(name) + ": " + Reason(errno)};
      return false;
    }
  }
  return true;
}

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
  if (::flock(table->fd_, LOCK_EX | LOCK_NB) != 0) {
    failure = {kDbfOpen, "cannot open " + Quoted(path) + ": another program or work area holds the table"};
    return nullptr;
  }
  if (!table->ReadHeader(failure)) return nullptr;
  const std::uint64_t needed = table->RecordOffset(table->count_ + 1);
  if (!S_ISREG(status.st_mode) || static_cast<std::uint64_t>(status.st_size) < needed) {
    failure = {kDbfOpen, "cannot open " + Quoted(path) + ": the file is shorter than its header says"};
    return nullptr;
  }
  if (!table->OpenMemo(failure)) return nullptr;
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
  count_ = Little(&header[4], 4);
  headerLength_ = Little(&header[8], 2);
  recordLength_ = Little(&header[10], 2);
  const bool known = version_ == kVersionPlain || version_ == 0x83 || version_ == 0xF5;
  std::string descriptors(headerLength_ > kHeaderSize ? headerLength_ - kHeaderSize : 0, '\0');
  if (!known || descriptors.empty() || !ReadAll(fd_, descriptors.data(), descriptors.size(), kHeaderSize)) {
    failure = {kDbfOpen, notATable};
    return false;
  }
  std::size_t offset = 1;
  for (std::size_t at = 0; at + kDescriptorSize <= descriptors.size() && descriptors[at] != kHeaderEnd;
       at += kDescriptorSize) {
    const char* descriptor = &descriptors[at];
    FieldLayout field;
    field.name.assign(descriptor, ::strnlen(descriptor, kMaxNameBytes + 1));
    field.type = descriptor[11] == 'F' ? 'N' : descriptor[11];
    field.width = static_cast<unsigned char>(descriptor[16]);
    field.decimals = static_cast<unsigned char>(descriptor[17]);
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
  if (fields_.empty() || offset != recordLength_) {
    failure = {kDbfOpen, notATable};
    return false;
  }
  std::memcpy(stamp_ + 3, &header[4], 4);
  PutToday(stamp_);
  return true;
}

bool TableFile::OpenMemo(Failure& failure) {
  bool withMemo = false;
  for (const FieldLayout& field : fields_) withMemo = withMemo || field.type == 'M';
  if (!withMemo) return true;
  fptMemo_ = version_ == 0xF5;
  memoPath_ = SiblingName(path_, fptMemo_ ? ".fpt" : ".dbt");
  memoFd_ = ::open(memoPath_.c_str(), O_RDWR | O_CLOEXEC);
  char header[8];
  if (memoFd_ < 0 || !ReadAll(memoFd_, header, sizeof header, 0)) {
    failure = {kDbfOpen, "cannot open the memo file " + Quoted(memoPath_) + ": " + Reason(errno ? errno : EIO)};
    return false;
  }
  memoBlockSize_ = fptMemo_ ? Big(&header[6], 2) : kDbtBlockSize;
  memoNextBlock_ = fptMemo_ ? Big(&header[0], 4) : Little(&header[0], 4);
  if (memoBlockSize_ == 0 || memoNextBlock_ == 0) {
    failure = {kDbfOpen, "cannot open the memo file " + Quoted(memoPath_) + ": not a memo file"};
    return false;
  }
  return true;
}

TableFile::~TableFile() {
  if (fd_ >= 0) {
    Failure ignored;
    Close(ignored);
  }
  if (memoFd_ >= 0) ::close(memoFd_);
}

std::uint64_t TableFile::RecordOffset(std::int64_t record) const {
  return headerLength_ + static_cast<std::uint64_t>(record - 1) * recordLength_;
}

bool TableFile::WriteAt(int fd, const char* bytes, std::size_t size, std::uint64_t offset, Failure& failure) const {
  if (WriteAll(fd, std::string_view(bytes, size), offset)) return true;
  failure = {kDbfWrite, "cannot write " + Quoted(fd == memoFd_ ? memoPath_ : path_) + ": " + Reason(errno)};
  return false;
}

bool TableFile::WriteCount(Failure& failure) {
  PutLittle(stamp_ + 3, static_cast<std::uint32_t>(count_), 4);
  return WriteAt(fd_, stamp_, sizeof stamp_, 1, failure);
}

bool TableFile::AppendBlank(Failure& failure) {
  if (count_ >= static_cast<std::int64_t>(UINT32_MAX)) {
    failure = {kDbfWrite, "cannot append to " + Quoted(path_) + ": the table is full"};
    return false;
  }
  // The current record and the new one are written in one piece when they are neighbours.
  std::uint64_t offset = RecordOffset(count_ + 1);
  pending_.clear();
  if (dirty_ && current_ == count_) {
    pending_.assign(record_);
    offset = RecordOffset(current_);
  } else if (dirty_ && !WriteAt(fd_, record_.data(), record_.size(), RecordOffset(current_), failure)) {
    return false;
  }
  dirty_ = false;
  pending_.append(recordLength_, ' ');
  pending_.push_back(kFileEnd);
  if (!WriteAt(fd_, pending_.data(), pending_.size(), offset, failure)) return false;
  ++count_;
  if (!WriteCount(failure)) {
    --count_;
    return false;
  }
  record_.assign(recordLength_, ' ');
  current_ = count_;
  return true;
}

bool TableFile::Put(std::int64_t position, const Value& value, Failure& failure) {
  if (current_ == 0 || position < 1 || position > static_cast<std::int64_t>(fields_.size())) {
    failure = {kDbfFieldNumber, current_ == 0 ? "no record of " + Quoted(path_) + " is current"
                                              : "field " + std::to_string(position) + " is no field of " + Quoted(path_)};
    return false;
  }
  const FieldLayout& field = fields_[static_cast<std::size_t>(position - 1)];
  char* out = &record_[field.offset];
  Fit fit;
  if (field.type == 'M') {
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
  dirty_ = true;
  return true;
}

Failure TableFile::FitFailure(const FieldLayout& field, const Value& value, Fit fit) const {
  const std::string where = "field " + field.name + " (" + field.type + ", " + std::to_string(field.width) + ", " +
                            std::to_string(field.decimals) + ") of " + Quoted(path_);
  if (fit == Fit::WrongKind) return {kDbfDataType, "a value of type " + std::string(1, value.ValType()) + " does not suit " + where};
  return {kDbfDataWidth, "the value does not fit " + where};
}

bool TableFile::PutMemo(const FieldLayout& field, const std::string& text, char* out, Failure& failure) {
  const std::string where = " the memo field " + field.name + " of " + Quoted(path_);
  memoBuffer_.clear();
  if (fptMemo_) {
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
    memoBuffer_.append(text).append(kDbtEnd);
  }
  const std::uint64_t blocks = (memoBuffer_.size() + memoBlockSize_ - 1) / memoBlockSize_;
  if (memoNextBlock_ + blocks > UINT32_MAX) {
    failure = {kDbfDataWidth, "the memo file is full for" + where};
    return false;
  }
  memoBuffer_.resize(blocks * memoBlockSize_, '\0');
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
  if (!WriteAt(memoFd_, next, sizeof next, 0, failure)) return false;
  const std::string number = std::to_string(block);
  std::memset(out, ' ', field.width - number.size());
  std::memcpy(out + field.width - number.size(), number.data(), number.size());
  return true;
}

bool TableFile::Commit(Failure& failure) {
  if (dirty_ && !WriteAt(fd_, record_.data(), record_.size(), RecordOffset(current_), failure)) return false;
  dirty_ = false;
  return WriteCount(failure);
}

bool TableFile::Close(Failure& failure) {
  bool written = Commit(failure);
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
