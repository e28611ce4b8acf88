// The bytes of a dBase table and its memo files, and the writes and reads of them. Internal
// to the DBF table layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel::dbf::detail {

// The table file: header, field descriptors, their terminator, records, end mark.
inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kDescriptorSize = 32;
inline constexpr char kHeaderEnd = 0x0D;
inline constexpr char kFileEnd = 0x1A;
inline constexpr std::uint8_t kVersionPlain = 0x03;
inline constexpr std::uint8_t kVersionDbtMemo = 0x83;
inline constexpr std::uint8_t kVersionFptMemo = 0xF5;
inline constexpr std::string_view kCodePage = "UTF-8";  // the ".cpg" file's content

// The memo files: a 512-byte header block, then blocks of the memos; a .dbt memo ends with
// kDbtEnd, an .fpt memo is led by its type (kFptBinary, kFptText) and length.
inline constexpr std::uint32_t kDbtBlockSize = 512;
inline constexpr std::uint32_t kFptBlockSize = 64;
inline constexpr std::size_t kMemoHeaderSize = 512;
inline constexpr std::size_t kFptBlockHeader = 8;
inline constexpr std::uint32_t kFptBinary = 0;
inline constexpr std::uint32_t kFptText = 1;
inline constexpr std::string_view kDbtEnd = "\x1A\x1A";

// The system's text for `error` (an errno value).
std::string Reason(int error);

// `path` between double quotes, for failure texts.
std::string Quoted(const std::string& path);

// `value`'s low `bytes` bytes at `out`, least significant first (little) or last (big).
void PutLittle(char* out, std::uint32_t value, int bytes);
void PutBig(char* out, std::uint32_t value, int bytes);

// The number in the `bytes` bytes at `in`, least significant first (little) or last (big).
std::uint32_t Little(const char* in, int bytes);
std::uint32_t Big(const char* in, int bytes);

// Today's date as a header's three bytes: years since 1900, month, day.
void PutToday(char* out);

// Writes all of `bytes` at `offset` of `fd`; false with errno set when a write fails.
bool WriteAll(int fd, std::string_view bytes, std::uint64_t offset);

// Reads `size` bytes at `offset` of `fd` into `out`; false when fewer are there.
bool ReadAll(int fd, char* out, std::size_t size, std::uint64_t offset);

}  // namespace kestrel::dbf::detail
