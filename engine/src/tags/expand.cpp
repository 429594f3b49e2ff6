/*
 * Turns a rule text into its output for one file by copying plain text and replacing each "<...>"
 * span with what the tag read from it produces. expand_tags finds each "<" and the next ">", hands
 * the inside to parse_tag, then sends the parsed variant through tag_output's visitor to one
 * output helper per tag kind. Every helper reads the same Expansion, which pairs the TagContext
 * (file, options, list index, folder counter) with whether the extension or the name is being
 * built. The first parse or output failure ends the whole expansion with its message.
 */
#include "tags/expand.hpp"

#include <charconv>
#include <cstdio>
#include <limits>

#include "model/paths.hpp"
#include "tags/dates.hpp"
#include "tags/numerals.hpp"
#include "tags/tag.hpp"
#include "text/ascii.hpp"
#include "text/properties.hpp"
#include "text/utf8.hpp"
#include "text/utf8_walk.hpp"
#include "util/texts.hpp"

namespace tolvo {
namespace {

// Used by RANDOM when the tag has no C parameter; it is all ASCII, so random_output indexes it
// byte by byte.
constexpr std::string_view default_random_alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::uint64_t u64_max = std::numeric_limits<std::uint64_t>::max();

// One expansion: the file it is for, and whether the extension or the name is being built.
struct Expansion {
  const TagContext& context;
  bool is_extension;

  const FileInfo& file() const { return context.file; }
  // EN and FN search this text, so in an extension rule they work on the extension and otherwise
  // on the name.
  const std::string& listed_text() const { return is_extension ? context.file.ext : context.file.name; }
};

// A product that would overflow becomes u64_max instead of wrapping, so a huge increment leaves
// the counter at the top rather than making it small again.
std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product;
  return __builtin_mul_overflow(a, b, &product) ? u64_max : product;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t sum;
  return __builtin_add_overflow(a, b, &sum) ? u64_max : sum;
}

// k is the file's 1-based count: the folder counter when numbering by path, otherwise list index +
// 1. The value is start_at + (k - 1) * increment. For example, start 1, increment 2 and index 3
// give k 4 and value 7. A k of 0 is treated like the first file.
std::string number_output(const NumberTag& tag, const Expansion& e) {
  const AutonumberConfig& a = e.context.options.autonumber;
  const std::uint64_t k = a.by_path ? e.context.dir_counter : saturating_add(e.context.index, 1);
  const std::uint64_t value = saturating_add(a.start_at, saturating_mul(k == 0 ? 0 : k - 1, a.increment));
  std::uint32_t radix = 10;
  switch (a.mode) {
    case AutonumberMode::Excel: return excel_numeral(value);
    case AutonumberMode::Manual: return alphabet_numeral(value, a.manual_alphabet);
    case AutonumberMode::Decimal: radix = 10; break;
    case AutonumberMode::Hexadecimal: radix = 16; break;
    case AutonumberMode::Octal: radix = 8; break;
    case AutonumberMode::Binary: radix = 2; break;
  }
  // The tag's own B and Z override the configured radix and zero fill. Excel and Manual modes have
  // already returned, so they never see B or Z.
  return radix_numeral(value, tag.format.base.value_or(radix), tag.format.zero_fill.value_or(a.zero_fill));
}

// 24 characters hold any 64-bit value in decimal, which takes at most 20 digits, so to_chars
// always has room here.
std::string decimal(std::uint64_t value) {
  char digits[24];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Groups of three digits from the right, joined by `separator`.
std::string grouped(const std::string& digits, char separator) {
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator goes before each position whose remaining digit count is a multiple of three:
    // "1234567" becomes "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(separator);
    out.push_back(digits[i]);
  }
  return out;
}

// The first K or M word, in either case, divides by 1024 or 1048576 and drops the remainder, so
// 1,536 bytes with K give 1. A "," or "." word then groups the digits with that character. Other
// words have no effect here.
std::string size_output(std::uint64_t size, const std::vector<std::string>& words) {
  for (const std::string& w : words) {
    if (w == "K" || w == "k") {
      size /= 1024;
      break;
    }
    if (w == "M" || w == "m") {
      size /= 1024 * 1024;
      break;
    }
  }
  std::string digits = decimal(size);
  for (const std::string& w : words)
    if (w == "," || w == ".") return grouped(digits, w[0]);
  return digits;
}

// One piece of the file's folder, counted from 1 (0 also takes the first; negative counts from
// the end), with every character other than a letter, a digit, "-", "." or "_" made "_".
std::string folder_piece(std::string_view dir, std::int32_t part) {
  // Only "/" and "\\" split the folder. Empty pieces from doubled or trailing separators are
  // skipped, so "a//b/" gives the pieces a and b.
  const std::string folder = text::to_valid_utf8(dir);
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= folder.size(); ++i) {
    if (i == folder.size() || folder[i] == '/' || folder[i] == '\\') {
      if (i > start) pieces.emplace_back(folder.data() + start, i - start);
      start = i + 1;
    }
  }
  // Widened to 64 bits so that count + p cannot overflow. With pieces a/b/c, part 2 gives b, 0
  // gives a and -1 gives c, while 4 or -4 give an empty text.
  const std::int64_t p = part;
  const std::int64_t count = static_cast<std::int64_t>(pieces.size());
  const std::int64_t at = p >= 1 ? p - 1 : p == 0 ? 0 : count + p;
  if (at < 0 || at >= count) return {};
  const std::string_view piece = pieces[static_cast<std::size_t>(at)];
  std::string out;
  out.reserve(piece.size());
  for (std::size_t i = 0; i < piece.size();) {
    const std::size_t begin = i;
    // next_char moves i past one whole character. A kept character's bytes are copied unchanged,
    // and a rejected multi-byte character becomes a single "_".
    const char32_t c = text::next_char(piece, i);
    if (text::is_letter_or_digit(c) || c == '-' || c == '.' || c == '_')
      out.append(piece.substr(begin, i - begin));
    else
      out.push_back('_');
  }
  return out;
}

// A missing date gives an empty text. A date spec that cannot be read falls back to the default
// DateSpec instead of failing.
std::string file_date(const std::optional<DateTimeParts>& date, const std::vector<std::string>& words) {
  if (!date) return {};
  return format_date_parts(*date, parse_date_spec(words).value_or(DateSpec{}));
}

// Columns 1 to 9 each pick one file field. Any other column number fails the whole expansion with
// an out-of-range message.
Result<std::string> col_output(const ColTag& tag, const Expansion& e) {
  const FileInfo& f = e.file();
  switch (tag.column) {
    case 1: return tag.with_ext ? full_file_name(f) : f.name;
    // With a part, only that sanitised piece of dir is returned; without one, the whole path is
    // returned, made valid UTF-8.
    case 2: return tag.part ? folder_piece(f.dir, *tag.part) : text::to_valid_utf8(file_path(f));
    case 3: return size_output(f.size, tag.words);
    case 4: return f.type_desc;
    case 5: return f.ext;
    case 6: return file_date(f.created, tag.words);
    case 7: return file_date(f.modified, tag.words);
    case 8: return file_date(f.accessed, tag.words);
    case 9: return f.attributes;
    default: return fail(texts::column_out_of_range(tag.column));
  }
}

// Text line i goes to the file at list index i. Files past the last line get an empty text.
std::string text_line_output(const Expansion& e) {
  const auto& lines = e.context.options.text_lines;
  return e.context.index < lines.size() ? lines[e.context.index] : std::string();
}

// 64-bit xorshift (13, 7, 17), seeded from the job's seed and the file's place in the list, so
// equal tags of one file agree and a repeated preview repeats its texts.
std::string random_output(const RandomTag& tag, const Expansion& e) {
  const std::string_view alphabet = tag.alphabet ? std::string_view(*tag.alphabet) : default_random_alphabet;
  // The characters of the alphabet; an ASCII alphabet is indexed by its bytes directly.
  const bool ascii = text::is_ascii(alphabet);
  // A non-ASCII alphabet is split into whole characters so that an index never lands inside a
  // multi-byte sequence.
  const std::vector<std::string_view> chars = ascii ? std::vector<std::string_view>() : text::split_chars(alphabet);
  const std::size_t count = ascii ? alphabet.size() : chars.size();
  // x starts from the job seed mixed with the index times a fixed constant, and it restarts for
  // each tag. So two RANDOM tags with the same alphabet and length in one file produce the same
  // text.
  std::uint64_t x = e.context.options.random_seed ^ (e.context.index * 0x9E3779B97F4A7C15ull);
  std::string out;
  out.reserve(tag.length);
  for (std::uint32_t n = 0; n < tag.length; ++n) {
    // An empty C alphabet yields "_" for each requested character instead of taking a remainder by
    // zero.
    if (count == 0) {
      out.push_back('_');
      continue;
    }
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    if (ascii)
      out.push_back(alphabet[x % count]);
    else
      out.append(chars[x % count]);
  }
  return out;
}

// The `nth` maximal run of ASCII digits (counted from 1) as byte offsets; none for `nth` 0.
struct DigitRun {
  std::size_t begin, end;
};
// Works on bytes, so only ASCII "0" to "9" count. In "ab12c345", nth 2 gives begin 5 and end 8,
// end exclusive. With nth 0, seen is already 1 at the first comparison, so nothing is ever found.
std::optional<DigitRun> digit_run(std::string_view s, std::uint32_t nth) {
  std::uint32_t seen = 0;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] < '0' || s[i] > '9') {
      ++i;
      continue;
    }
    const std::size_t begin = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (++seen == nth) return DigitRun{begin, i};
  }
  return std::nullopt;
}

// from_chars fails above 2^64 - 1, for example on a 25-digit run, and that failure ends the
// expansion instead of being clipped. Without B or Z the run is rewritten in decimal with no
// padding, which drops leading zeros: "007" becomes "7".
Result<std::string> rewritten_run(std::string_view digits, const NumberFormat& format) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size())
    return fail(std::string(texts::number_out_of_range));
  return radix_numeral(value, format.base.value_or(10), format.zero_fill.value_or(0));
}

// No matching run gives an empty text; otherwise only the rewritten run is returned, without the
// text around it.
Result<std::string> extract_number_output(const ExtractNumberTag& tag, const Expansion& e) {
  const std::string& listed = e.listed_text();
  const auto run = digit_run(listed, tag.nth);
  if (!run) return std::string();
  return rewritten_run(std::string_view(listed).substr(run->begin, run->end - run->begin), tag.format);
}

// Replaces the chosen run in place, so "img007" with Z3 becomes "img0007". Without a matching run
// the listed text is returned unchanged.
Result<std::string> format_number_output(const FormatNumberTag& tag, const Expansion& e) {
  const std::string& listed = e.listed_text();
  const auto run = digit_run(listed, tag.nth);
  if (!run) return listed;
  std::string number =
      TRY(rewritten_run(std::string_view(listed).substr(run->begin, run->end - run->begin), tag.format));
  std::string out;
  out.reserve(listed.size() + number.size());
  out.append(listed, 0, run->begin);
  out += number;
  out.append(listed, run->end);
  return out;
}

// Returns the extension lower-cased in every case. Only zip and rar, or cbz and cbr when U is
// given, are swapped.
std::string cdr_output(const CdrTag& tag, const Expansion& e) {
  std::string ext = text::ascii_lower(e.file().ext);
  if (!tag.reverse) {
    if (ext == "zip") return "cbz";
    if (ext == "rar") return "cbr";
  } else {
    if (ext == "cbz") return "zip";
    if (ext == "cbr") return "rar";
  }
  return ext;
}

// Keeps name and ext up to the byte_offset for 8 and 3 characters. want_ext is checked before
// want_name, so with both set only the extension is returned, and an empty extension drops the
// dot.
std::string shortname_output(const ShortnameTag& tag, const Expansion& e) {
  const std::string& name = e.file().name;
  const std::string& ext = e.file().ext;
  const std::string name_head = name.substr(0, text::byte_offset(name, 8));
  const std::string ext_head = ext.substr(0, text::byte_offset(ext, 3));
  if (tag.want_ext) return ext_head;
  if (tag.want_name || ext_head.empty()) return name_head;
  return name_head + "." + ext_head;
}

// A file without a CRC gives an empty text. Otherwise the result is eight zero-padded hex digits,
// upper-case unless L was given; digits has room for those eight and the terminator.
std::string crc32_output(const Crc32Tag& tag, const Expansion& e) {
  if (!e.file().crc32) return {};
  char digits[9];
  std::snprintf(digits, sizeof digits, tag.lower ? "%08x" : "%08X", static_cast<unsigned>(*e.file().crc32));
  return digits;
}

std::string regexp_output(const RegexpTag& tag, const Expansion& e) {
  const auto& matches = e.file().regexp_matches;
  // nth counts from 1 and 0 is read as the first, as in folder_piece. A match index past the end
  // gives an empty text.
  const std::size_t at = tag.nth == 0 ? 0 : tag.nth - 1;
  return at < matches.size() ? matches[at] : std::string();
}

// Each Tag alternative has exactly one overload, so std::visit picks the helper by kind. TodayTag
// reads the clock on each call, so its output can differ between two expansions of the same file.
Result<std::string> tag_output(const Tag& tag, const Expansion& e) {
  struct Visitor {
    const Expansion& e;
    Result<std::string> operator()(const NumberTag& t) const { return number_output(t, e); }
    Result<std::string> operator()(const TodayTag& t) const {
      return format_date_parts(now_date_parts(e.context.options.use_gmt), t.spec);
    }
    Result<std::string> operator()(const ColTag& t) const { return col_output(t, e); }
    Result<std::string> operator()(const TextLineTag&) const { return text_line_output(e); }
    Result<std::string> operator()(const RandomTag& t) const { return random_output(t, e); }
    Result<std::string> operator()(const ExtractNumberTag& t) const { return extract_number_output(t, e); }
    Result<std::string> operator()(const FormatNumberTag& t) const { return format_number_output(t, e); }
    Result<std::string> operator()(const CdrTag& t) const { return cdr_output(t, e); }
    Result<std::string> operator()(const ShortnameTag& t) const { return shortname_output(t, e); }
    Result<std::string> operator()(const Crc32Tag& t) const { return crc32_output(t, e); }
    Result<std::string> operator()(const RegexpTag& t) const { return regexp_output(t, e); }
  };
  return std::visit(Visitor{e}, tag);
}

}  // namespace

// Each "<" starts a tag that runs to the first following ">", so tags do not nest and a ">"
// outside a tag is copied as text. An error returns only the failure, discarding the output built
// so far.
Result<std::string> expand_tags(std::string_view text, const TagContext& context, bool is_extension) {
  const Expansion e{context, is_extension};
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  for (;;) {
    const std::size_t open = text.find('<', pos);
    if (open == std::string_view::npos) {
      out.append(text.substr(pos));
      return out;
    }
    out.append(text.substr(pos, open - pos));
    const std::size_t close = text.find('>', open + 1);
    // A "<" with no later ">" fails the whole text, even if earlier tags expanded.
    if (close == std::string_view::npos) return fail(texts::unclosed_tag(text));
    auto tag = parse_tag(text.substr(open + 1, close - open - 1));
    if (!tag) return fail(tag.error().message());
    out += TRY(tag_output(*tag, e));
    pos = close + 1;
  }
}

}  // namespace tolvo
