#include "export/utf8_conversion.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "dump/dump_table.hpp"
#include "kestrel/binding.hpp"
#include "result_access.hpp"
#include "server/results_charset.hpp"
#include "sql/sql_names.hpp"
#include "xml_characters.hpp"

namespace kestrel::detail {

namespace {

constexpr std::string_view kReplacement = automation::kReplacementCharacter;

// The probes: every code is followed by a line feed, which is no byte of a longer
// character in any set of the table's form, so the server's conversion (which turns a
// byte that starts no character into "?" and goes on with the next byte) starts afresh at
// each; a code is a character exactly when one character stands before its line feed.
constexpr char kProbeEnd = '\n';
constexpr unsigned char kFirstLead = 0x80;    // characters of two or more bytes start here
constexpr unsigned char kFirstTrail = 0x40;   // and go on with bytes from here
constexpr unsigned char kThreeByteLead = 0x8F;  // EUC-JP's third plane: 8F A1-FE A1-FE
constexpr unsigned char kEucFirst = 0xA1;
constexpr unsigned char kEucLast = 0xFE;
constexpr std::size_t kEucCount = kEucLast - kEucFirst + 1;

// The UTF-8 form of one character of a set; empty when the code is no character.
struct Utf8Character {
  std::array<char, 4> bytes{};
  std::uint8_t size = 0;
  std::string_view View() const { return {bytes.data(), size}; }
};

enum class Form { Table, Ucs2, Utf16, Utf16le, Utf32 };

void AppendCodePoint(std::string& out, std::uint32_t cp) {
  if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

unsigned char ByteAt(std::string_view text, std::size_t at) { return static_cast<unsigned char>(text[at]); }

// Appends the UTF-16 or UCS-2 `text` (big- or little-endian) as UTF-8.
void AppendUtf16(std::string& out, std::string_view text, bool littleEndian, bool pairs) {
  const auto unit = [&](std::size_t at) -> std::uint32_t {
    const std::uint32_t high = ByteAt(text, at + (littleEndian ? 1 : 0));
    return high << 8 | ByteAt(text, at + (littleEndian ? 0 : 1));
  };
  std::size_t at = 0;
  for (; at + 2 <= text.size(); at += 2) {
    const std::uint32_t first = unit(at);
    if (pairs && first >= 0xD800 && first <= 0xDBFF && at + 4 <= text.size()) {
      const std::uint32_t second = unit(at + 2);
      if (second >= 0xDC00 && second <= 0xDFFF) {
        AppendCodePoint(out, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
        at += 2;
        continue;
      }
    }
    AppendCodePoint(out, first);
  }
  if (at < text.size()) out.append(kReplacement);
}

void AppendUtf32(std::string& out, std::string_view text) {
  std::size_t at = 0;
  for (; at + 4 <= text.size(); at += 4) {
    std::uint32_t cp = 0;
    for (std::size_t i = 0; i < 4; ++i) cp = cp << 8 | ByteAt(text, at + i);
    AppendCodePoint(out, cp <= 0x10FFFF ? cp : 0xFFFD);
  }
  if (at < text.size()) out.append(kReplacement);
}

void AppendValidUtf8(std::string& out, std::string_view text) {
  std::size_t from = 0;
  for (std::size_t at = 0; at < text.size();) {
    if (ByteAt(text, at) < 0x80) {
      ++at;
    } else if (const std::size_t length = automation::Utf8CharacterLength(text, at); length > 0) {
      at += length;
    } else {
      out.append(text, from, at - from).append(kReplacement);
      from = ++at;
    }
  }
  out.append(text, from);
}

// The one character that `segment` holds; nullopt when it holds none or more than one.
std::optional<Utf8Character> SoleCharacter(std::string_view segment) {
  if (segment.empty() || segment.size() > 4) return std::nullopt;
  const std::size_t length = ByteAt(segment, 0) < 0x80 ? 1 : automation::Utf8CharacterLength(segment, 0);
  if (length != segment.size()) return std::nullopt;
  Utf8Character character;
  std::copy(segment.begin(), segment.end(), character.bytes.begin());
  character.size = static_cast<std::uint8_t>(segment.size());
  return character;
}

}  // namespace

// One character set's conversion to UTF-8.
struct CharsetTable {
  Form form = Form::Table;
  std::array<Utf8Character, 256> single;  // a byte that is a character by itself
  std::vector<Utf8Character> pairs;       // lead 0x80-0xFF x trail 0x40-0xFF
  std::vector<Utf8Character> triples;     // 8F A1-FE A1-FE (sets of three-byte characters)

  static std::size_t PairIndex(unsigned char lead, unsigned char trail) {
    return static_cast<std::size_t>(lead - kFirstLead) * (256 - kFirstTrail) + (trail - kFirstTrail);
  }
  static bool IsEuc(unsigned char c) { return c >= kEucFirst && c <= kEucLast; }
  static std::size_t TripleIndex(unsigned char second, unsigned char third) {
    return static_cast<std::size_t>(second - kEucFirst) * kEucCount + (third - kEucFirst);
  }

  // The character at `at` of `text` and its length in bytes; an empty character of length
  // 1 when none starts there.
  std::pair<Utf8Character, std::size_t> CharacterAt(std::string_view text, std::size_t at) const {
    const unsigned char first = ByteAt(text, at);
    if (single[first].size > 0) return {single[first], 1};
    if (first >= kFirstLead && at + 1 < text.size()) {
      const unsigned char second = ByteAt(text, at + 1);
      if (!pairs.empty() && second >= kFirstTrail && pairs[PairIndex(first, second)].size > 0) {
        return {pairs[PairIndex(first, second)], 2};
      }
      if (!triples.empty() && first == kThreeByteLead && at + 2 < text.size() && IsEuc(second) &&
          IsEuc(ByteAt(text, at + 2))) {
        const Utf8Character& found = triples[TripleIndex(second, ByteAt(text, at + 2))];
        if (found.size > 0) return {found, 3};
      }
    }
    return {Utf8Character(), 1};
  }

  void Append(std::string& out, std::string_view text) const {
    switch (form) {
      case Form::Ucs2: return AppendUtf16(out, text, false, false);
      case Form::Utf16: return AppendUtf16(out, text, false, true);
      case Form::Utf16le: return AppendUtf16(out, text, true, true);
      case Form::Utf32: return AppendUtf32(out, text);
      case Form::Table: break;
    }
    for (std::size_t at = 0; at < text.size();) {
      const auto [character, length] = CharacterAt(text, at);
      out.append(character.size > 0 ? character.View() : kReplacement);
      at += length;
    }
  }
};

namespace {

// The answer of the server converting `codes` (each followed by kProbeEnd) from `charset`
// to utf8mb4, read back as bytes; nullopt when the statement failed (reported).
std::optional<std::string> ServerConversion(TKestrelSrv& server, const std::string& charset, const std::string& codes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string sql = "SELECT CAST(CONVERT(CAST(X'";
  sql.reserve(sql.size() + codes.size() * 2 + 80);
  for (const char c : codes) {
    sql.push_back(kHex[static_cast<unsigned char>(c) >> 4]);
    sql.push_back(kHex[static_cast<unsigned char>(c) & 0x0F]);
  }
  sql.append("' AS CHAR CHARACTER SET ").append(charset).append(") USING utf8mb4) AS BINARY)");
  const Handle result = StoreResultOf(server, sql);
  if (!result.HoldsObject() || MYSQLNUMROWS(result) < 1) return std::nullopt;
  return MYSQLFETCHROW(result)[1].AsText();
}

// Fills `into` with the character of each code in turn from the server's answer to the
// probe of those codes; false when the answer does not hold one segment per code.
bool ReadProbe(std::string_view answer, std::size_t codes, Utf8Character* into) {
  for (std::size_t i = 0; i < codes; ++i) {
    const std::size_t end = answer.find(kProbeEnd);
    if (end == std::string_view::npos) return false;
    into[i] = SoleCharacter(answer.substr(0, end)).value_or(Utf8Character());
    answer.remove_prefix(end + 1);
  }
  return answer.empty();
}

bool LearnSingles(TKestrelSrv& server, const std::string& charset, CharsetTable& table) {
  std::string codes;
  for (unsigned byte = 0; byte < 256; ++byte) {
    if (byte == static_cast<unsigned char>(kProbeEnd)) continue;
    codes.push_back(static_cast<char>(byte));
    codes.push_back(kProbeEnd);
  }
  const std::optional<std::string> answer = ServerConversion(server, charset, codes);
  std::array<Utf8Character, 255> read;
  if (!answer || !ReadProbe(*answer, read.size(), read.data())) return false;
  for (unsigned byte = 0, i = 0; byte < 256; ++byte) {
    if (byte == static_cast<unsigned char>(kProbeEnd)) {
      table.single[byte] = *SoleCharacter("\n");
    } else {
      table.single[byte] = read[i++];
    }
  }
  // A byte the server shows as "?" by itself starts no character (or is "?" itself).
  for (unsigned byte = kFirstLead; byte < 256; ++byte) {
    if (table.single[byte].View() == "?") table.single[byte] = Utf8Character();
  }
  return true;
}

// Learns the characters of `count` codes, each followed by kProbeEnd in `codes`, into `into`.
bool LearnCodes(TKestrelSrv& server, const std::string& charset, const std::string& codes, std::size_t count,
                std::vector<Utf8Character>& into) {
  const std::optional<std::string> answer = ServerConversion(server, charset, codes);
  into.resize(count);
  return answer && ReadProbe(*answer, count, into.data());
}

bool LearnPairs(TKestrelSrv& server, const std::string& charset, CharsetTable& table) {
  std::string codes;
  const std::size_t count = (256 - kFirstLead) * (256 - kFirstTrail);
  codes.reserve(count * 3);
  for (unsigned lead = kFirstLead; lead < 256; ++lead) {
    for (unsigned trail = kFirstTrail; trail < 256; ++trail) {
      codes.append({static_cast<char>(lead), static_cast<char>(trail), kProbeEnd});
    }
  }
  return LearnCodes(server, charset, codes, count, table.pairs);
}

bool LearnTriples(TKestrelSrv& server, const std::string& charset, CharsetTable& table) {
  std::string codes;
  const std::size_t count = kEucCount * kEucCount;
  codes.reserve(count * 4);
  for (unsigned second = kEucFirst; second <= kEucLast; ++second) {
    for (unsigned third = kEucFirst; third <= kEucLast; ++third) {
      codes.append({static_cast<char>(kThreeByteLead), static_cast<char>(second), static_cast<char>(third), kProbeEnd});
    }
  }
  return LearnCodes(server, charset, codes, count, table.triples);
}

bool IsUtf8Set(std::string_view name) { return name == "utf8" || name == "utf8mb3" || name == "utf8mb4"; }

// The conversion of the set `name` whose characters take at most `bytesPerCharacter`
// bytes, learnt from `server`; nullptr for a UTF-8 set and when it cannot be learnt.
std::shared_ptr<const CharsetTable> Learn(TKestrelSrv& server, const std::string& name, unsigned bytesPerCharacter) {
  auto table = std::make_shared<CharsetTable>();
  if (name == "ucs2") {
    table->form = Form::Ucs2;
  } else if (name == "utf16") {
    table->form = Form::Utf16;
  } else if (name == "utf16le") {
    table->form = Form::Utf16le;
  } else if (name == "utf32") {
    table->form = Form::Utf32;
  } else if (!LearnSingles(server, name, *table) ||
             (bytesPerCharacter > 1 && !LearnPairs(server, name, *table)) ||
             (bytesPerCharacter > 2 && !LearnTriples(server, name, *table))) {
    return nullptr;
  }
  return table;
}

// The conversion of the set `name`, learnt once per process.
Utf8Conversion ConversionOf(TKestrelSrv& server, const std::string& name, unsigned bytesPerCharacter) {
  if (name.empty() || IsUtf8Set(name) || !IsPlainName(name)) return Utf8Conversion();
  static std::mutex guard;
  static std::map<std::string, std::shared_ptr<const CharsetTable>> learnt;
  const std::lock_guard<std::mutex> lock(guard);
  auto found = learnt.find(name);
  if (found == learnt.end()) {
    std::shared_ptr<const CharsetTable> table = Learn(server, name, bytesPerCharacter);
    if (!table) return Utf8Conversion();  // tried again by the next run
    found = learnt.emplace(name, std::move(table)).first;
  }
  return Utf8Conversion(found->second);
}

// The most bytes a character of the set `name` takes, as the server says.
unsigned BytesPerCharacterOf(TKestrelSrv& server, const std::string& name) {
  const Handle result =
      StoreResultOf(server, "SELECT MAXLEN FROM information_schema.CHARACTER_SETS WHERE CHARACTER_SET_NAME = '" + name + "'");
  if (!result.HoldsObject() || MYSQLNUMROWS(result) < 1) return 1;
  return static_cast<unsigned>(MYSQLFETCHROW(result)[1].AsNumber().AsInt());
}

}  // namespace

void Utf8Conversion::Append(std::string& out, std::string_view text) const {
  if (table_) {
    table_->Append(out, text);
  } else {
    AppendValidUtf8(out, text);
  }
}

std::string Utf8Conversion::Of(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  Append(out, text);
  return out;
}

ResultUtf8::ResultUtf8(TKestrelQry& query) {
  if (!query.oServer) return;
  TKestrelSrv& server = *query.oServer;
  const std::vector<result_access::ColumnCharset> charsets = result_access::ColumnCharsets(query.hResult);
  columns_.reserve(charsets.size());
  for (const result_access::ColumnCharset& charset : charsets) {
    columns_.push_back(charset.binary || charset.utf8 ? Utf8Conversion()
                                                      : ConversionOf(server, charset.name, charset.bytesPerCharacter));
  }
  const std::optional<std::string> results = ResultsCharset(server);
  if (!results || results->empty() || IsUtf8Set(*results) || !IsPlainName(*results)) return;
  for (std::size_t i = 0; i < charsets.size(); ++i) {
    if (charsets[i].name == *results && columns_[i].Converts()) {
      names_ = columns_[i];
      return;
    }
  }
  names_ = ConversionOf(server, *results, BytesPerCharacterOf(server, *results));
}

const Utf8Conversion& ResultUtf8::Column(std::int64_t position) const {
  static const Utf8Conversion none;
  if (position < 1 || static_cast<std::size_t>(position) > columns_.size()) return none;
  return columns_[static_cast<std::size_t>(position - 1)];
}

Value Utf8Conversion::Converted(const Value& value) const {
  if (!table_ || !value.IsText()) return value;
  return Value(Of(value.AsText()));
}

}  // namespace kestrel::detail
