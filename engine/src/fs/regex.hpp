#pragma once
// Regular expressions of the listing's masks: PCRE2 in UTF mode with Unicode-aware classes, JIT-compiled
// where the platform allows. Subjects must be valid UTF-8 (names decoded with replacement). When PCRE2
// runs out of memory, in compiling or in matching, std::bad_alloc is thrown, as for any allocation.
#include <pcre2.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace tolvo {

class Regex {
 public:
  // None when PCRE2 refuses the pattern (bad syntax, invalid UTF-8).
  static std::optional<Regex> compile(std::string_view pattern);

  // One match: group 0 is the whole match; a group that took no part in it is none.
  class Match {
   public:
    std::size_t group_count() const { return groups_; }  // capture groups, group 0 not counted
    std::optional<std::string_view> group(std::size_t i) const;

   private:
    friend class Regex;
    Match(std::string_view subject, const PCRE2_SIZE* ovector, std::size_t groups)
        : subject_(subject), ovector_(ovector), groups_(groups) {}
    std::string_view subject_;
    const PCRE2_SIZE* ovector_;
    std::size_t groups_;
  };

  // Whether the expression matches anywhere in `subject`.
  bool search(std::string_view subject) const;

  // Calls `visit(const Match&)` for each successive non-overlapping match, left to right. Empty matches
  // count, except one that starts right where the previous match ended.
  template <class F>
  void for_each_match(std::string_view subject, F&& visit) const {
    Cursor cursor;
    while (next_match(subject, cursor)) visit(Match(subject, ovector(), capture_count_));
  }

  std::size_t capture_count() const { return capture_count_; }

 private:
  struct CodeFree {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
  };
  struct MatchDataFree {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
  };
  struct Cursor {
    std::size_t offset = 0;
    std::optional<std::size_t> last_end;
  };

  Regex(pcre2_code* code, pcre2_match_data* data, std::size_t captures)
      : code_(code), match_data_(data), capture_count_(captures) {}
  // Runs one unanchored match from `offset`; true on a match (its offsets in the match data).
  bool match_at(std::string_view subject, std::size_t offset) const;
  bool next_match(std::string_view subject, Cursor& cursor) const;
  const PCRE2_SIZE* ovector() const { return pcre2_get_ovector_pointer(match_data_.get()); }

  std::unique_ptr<pcre2_code, CodeFree> code_;
  // One match block for every use of this expression: a Regex serves one thread at a time.
  std::unique_ptr<pcre2_match_data, MatchDataFree> match_data_;
  std::size_t capture_count_;
};

}  // namespace tolvo
