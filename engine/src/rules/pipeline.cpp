/*
 * apply_rules starts from the file's name or extension and hands each rule to std::visit with a
 * RuleStep. The RuleStep holds a reference to that working text, so every alternative edits it in
 * place. Template texts go through expand_tags first, and the first tag error ends the run and
 * becomes the result. Crops and insert positions count characters and are turned into byte
 * offsets.
 */
#include "rules/pipeline.hpp"

#include <algorithm>

#include "rules/accents.hpp"
#include "rules/find_replace.hpp"
#include "rules/letter_case.hpp"
#include "tags/expand.hpp"
#include "text/utf8.hpp"
#include "text/utf8_walk.hpp"

namespace tolvo {
namespace {

// One rule applied to the current text. Rules with a template text expand it for the file first.
struct RuleStep {
  std::string& current;
  const TagContext& context;
  bool is_extension;

  Result<std::string> expanded(const std::string& text) const { return expand_tags(text, context, is_extension); }
  std::size_t offset(std::uint64_t chars) const { return text::byte_offset(current, chars); }

  Result<void> operator()(const ReplaceWith& r) const {
    current = TRY(expanded(r.text));
    return {};
  }
  Result<void> operator()(const LeftCrop& r) const {
    current.erase(0, offset(r.n));
    return {};
  }
  Result<void> operator()(const RightCrop& r) const {
    const std::size_t length = text::char_count(current);
    // Keeps the first length minus n characters: "abcde" with n 2 keeps "abc"; an n of 5 or more
    // empties it.
    current.resize(r.n >= length ? 0 : offset(length - r.n));
    return {};
  }
  Result<void> operator()(const CropAt& r) const {
    const std::size_t a = offset(r.pos);
    // pos + n is summed in 64 bits so two large 32-bit values cannot wrap.
    const std::size_t b = offset(std::uint64_t{r.pos} + r.n);
    current.erase(a, b - a);
    return {};
  }
  Result<void> operator()(const InsertBefore& r) const {
    current.insert(0, TRY(expanded(r.text)));
    return {};
  }
  Result<void> operator()(const InsertAfter& r) const {
    current += TRY(expanded(r.text));
    return {};
  }
  Result<void> operator()(const InsertAtPos& r) const {
    const std::string inserted = TRY(expanded(r.text));
    current.insert(offset(r.pos), inserted);
    return {};
  }
  Result<void> operator()(const ReplaceText& r) const {
    current = replace_text(current, r.find, r.to, r.match_case);
    return {};
  }
  Result<void> operator()(const Case& r) const {
    current = apply_case(current, r.mode);
    return {};
  }
  Result<void> operator()(const RemoveAccents&) const {
    current = remove_accents(current);
    return {};
  }
};

}  // namespace

Result<std::string> apply_rules(const std::vector<Rule>& rules, bool is_extension, const TagContext& context) {
  std::string current = is_extension ? context.file.ext : context.file.name;
  const RuleStep step{current, context, is_extension};
  // The kinds run in their declaration order, rules of one kind in list order: a stable sort by kind
  // without copying the list.
  for (std::size_t kind = 0; kind < std::variant_size_v<Rule>; ++kind) {
    for (const Rule& rule : rules) {
      // The list is scanned once for each of the ten kinds, so a rule's place in the list orders
      // it only among rules of its own kind.
      if (rule.index() == kind) TRY(std::visit(step, rule));
    }
  }
  return current;
}

}  // namespace tolvo
