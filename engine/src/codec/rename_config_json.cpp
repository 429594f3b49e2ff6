/*
 * Converts a rename job between its JSON form and the model. The `*_from_json` readers walk a
 * Boost.JSON value through `json::Record`, one record per struct, and the writers stream the same
 * members through a `json::Writer`. A rule is read either from an object with a `kind` key or from
 * an array whose first element is the tag. Both forms resolve the tag to a variant index, and that
 * index picks the variant's name, field count and reader from parallel tables. Rules are always
 * written in the object form, with `kind` first. Enum texts are looked up by the enum's numeric
 * value, so each text table must follow its enum's order.
 */
#include "codec/rename_config_json.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <array>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "json/read.hpp"

namespace tolvo {
namespace {

namespace bj = boost::json;

// Tag texts, type names and field counts in variant order (the order a refusal lists the tags in).
constexpr std::array<std::string_view, 10> rule_tags = {
    "replace_with", "left_crop",     "right_crop",   "crop_at", "insert_before",
    "insert_after", "insert_at_pos", "replace_text", "case",    "remove_accents"};
// The record name that Record::open receives for each alternative, indexed like rule_tags.
constexpr std::array<std::string_view, 10> rule_variants = {
    "variant Rule::ReplaceWith",  "variant Rule::LeftCrop",     "variant Rule::RightCrop",
    "variant Rule::CropAt",       "variant Rule::InsertBefore", "variant Rule::InsertAfter",
    "variant Rule::InsertAtPos",  "variant Rule::ReplaceText",  "variant Rule::Case",
    "variant Rule::RemoveAccents"};
// The count passed to Record::open for each alternative; each equals the number of fields its
// reader below takes: ReplaceText reads find, to and match_case, hence 3, and RemoveAccents reads
// none.
constexpr std::array<std::size_t, 10> rule_field_counts = {1, 1, 1, 2, 1, 1, 2, 3, 1, 0};
// Only the tag table is checked against the variant's size; the name and count tables must be kept
// at the same length and order by hand.
static_assert(rule_tags.size() == std::variant_size_v<Rule>);

// Indexed by the enum's value in both directions (case_mode_from_json casts an index to CaseMode,
// and RuleFieldWriter casts CaseMode to an index), so the order must follow CaseMode's
// declaration.
constexpr std::array<std::string_view, 4> case_mode_texts = {"upper", "lower", "title_case", "first_letter"};
// Read and written the same way by index, so the order must follow AutonumberMode's declaration.
constexpr std::array<std::string_view, 6> autonumber_mode_texts = {"decimal", "hexadecimal", "octal",
                                                                   "binary",  "excel",       "manual"};

// The type named in the refusal when a rule is neither an object nor an array.
constexpr std::string_view rule_type = "internally tagged enum Rule";

// The fields of each kind of rule, in declaration order: one reader for each alternative of `Rule`,
// so that a kind of rule without a reader of its own does not build. Each field is read into a local
// before the record is built: a TRY that returns from inside a braced initialiser would leave the
// members already built there undestroyed.
template <class T>
using Of = std::type_identity<T>;

Result<Rule> read_fields(Of<ReplaceWith>, json::Record& r) {
  std::string text = TRY(r.required("text", json::read_string));
  return ReplaceWith{std::move(text)};
}

Result<Rule> read_fields(Of<LeftCrop>, json::Record& r) {
  const std::uint32_t n = TRY(r.required("n", json::read_u32));
  return LeftCrop{n};
}

Result<Rule> read_fields(Of<RightCrop>, json::Record& r) {
  const std::uint32_t n = TRY(r.required("n", json::read_u32));
  return RightCrop{n};
}

Result<Rule> read_fields(Of<CropAt>, json::Record& r) {
  const std::uint32_t pos = TRY(r.required("pos", json::read_u32));
  const std::uint32_t n = TRY(r.required("n", json::read_u32));
  return CropAt{pos, n};
}

Result<Rule> read_fields(Of<InsertBefore>, json::Record& r) {
  std::string text = TRY(r.required("text", json::read_string));
  return InsertBefore{std::move(text)};
}

Result<Rule> read_fields(Of<InsertAfter>, json::Record& r) {
  std::string text = TRY(r.required("text", json::read_string));
  return InsertAfter{std::move(text)};
}

Result<Rule> read_fields(Of<InsertAtPos>, json::Record& r) {
  const std::uint32_t pos = TRY(r.required("pos", json::read_u32));
  std::string text = TRY(r.required("text", json::read_string));
  return InsertAtPos{pos, std::move(text)};
}

Result<Rule> read_fields(Of<ReplaceText>, json::Record& r) {
  std::string find = TRY(r.required("find", json::read_string));
  std::string to = TRY(r.required("to", json::read_string));
  const bool match_case = TRY(r.required("match_case", json::read_bool));
  return ReplaceText{std::move(find), std::move(to), match_case};
}

Result<Rule> read_fields(Of<Case>, json::Record& r) {
  const CaseMode mode = TRY(r.required("mode", case_mode_from_json));
  return Case{mode};
}

Result<Rule> read_fields(Of<RemoveAccents>, json::Record&) { return RemoveAccents{}; }

// The readers in variant order, the order of the tags above.
using RuleReader = Result<Rule> (*)(json::Record&);
template <class T>
Result<Rule> read_alternative(json::Record& r) {
  return read_fields(Of<T>{}, r);
}
constexpr auto rule_readers = []<std::size_t... I>(std::index_sequence<I...>) {
  return std::array<RuleReader, sizeof...(I)>{&read_alternative<std::variant_alternative_t<I, Rule>>...};
}
(std::make_index_sequence<std::variant_size_v<Rule>>{});

// `fields` is the rule object itself (its `kind` is then passed over like any unknown key) or the
// array of field values that follow the tag.
Result<Rule> read_rule_variant(std::size_t index, const bj::value& fields) {
  // All three tables are looked up with the same index; for example, index 7 opens the record as
  // "variant Rule::ReplaceText" expecting 3 fields.
  auto r = TRY(json::Record::open(fields, rule_variants[index], rule_field_counts[index]));
  Rule rule = TRY(rule_readers[index](r));
  // Runs only after every field has been read, so a field error is reported before anything done
  // refuses.
  TRY(r.done());
  return rule;
}

// Writes the same keys the readers ask for, widening u32 fields to u64; rule_to_json has already
// written "kind" before this runs.
struct RuleFieldWriter {
  json::Writer& w;
  void operator()(const ReplaceWith& r) const { w.key("text").string(r.text); }
  void operator()(const LeftCrop& r) const { w.key("n").u64(r.n); }
  void operator()(const RightCrop& r) const { w.key("n").u64(r.n); }
  void operator()(const CropAt& r) const { w.key("pos").u64(r.pos).key("n").u64(r.n); }
  void operator()(const InsertBefore& r) const { w.key("text").string(r.text); }
  void operator()(const InsertAfter& r) const { w.key("text").string(r.text); }
  void operator()(const InsertAtPos& r) const { w.key("pos").u64(r.pos).key("text").string(r.text); }
  void operator()(const ReplaceText& r) const {
    w.key("find").string(r.find).key("to").string(r.to).key("match_case").boolean(r.match_case);
  }
  void operator()(const Case& r) const { w.key("mode").string(case_mode_texts[static_cast<std::size_t>(r.mode)]); }
  void operator()(const RemoveAccents&) const {}
};

void write_autonumber(json::Writer& w, const AutonumberConfig& a) {
  // One member a line, as the record reads.
  // clang-format off
  w.begin_object()
      .key("start_at").u64(a.start_at)
      .key("increment").u64(a.increment)
      .key("zero_fill").u64(a.zero_fill)
      .key("base").u64(a.base)
      .key("mode").string(autonumber_mode_texts[static_cast<std::size_t>(a.mode)])
      .key("manual_alphabet").string(a.manual_alphabet)
      .key("by_path").boolean(a.by_path)
      .end_object();
  // clang-format on
}

void write_engine_options(json::Writer& w, const EngineOptions& o) {
  // The key is written here, and write_autonumber opens the object that becomes its value.
  w.begin_object().key("autonumber");
  write_autonumber(w, o.autonumber);
  w.key("use_gmt").boolean(o.use_gmt).key("random_seed").u64(o.random_seed).key("text_lines").begin_array();
  for (const std::string& line : o.text_lines) w.string(line);
  w.end_array().end_object();
}

}  // namespace

// Four keys: name, extension, options and mask; mask is the only one read as optional.
Result<RenameConfig> rename_config_from_json(const bj::value& v) {
  auto r = TRY(json::Record::open(v, "RenameConfig", 4));
  RenameConfig c;
  c.name = TRY(r.required("name", pipeline_from_json));
  c.extension = TRY(r.required("extension", pipeline_from_json));
  c.options = TRY(r.required("options", engine_options_from_json));
  c.mask = TRY(r.optional("mask", json::read_string));
  TRY(r.done());
  return c;
}

Result<Pipeline> pipeline_from_json(const bj::value& v) {
  auto r = TRY(json::Record::open(v, "Pipeline", 1));
  Pipeline p;
  p.rules = TRY(r.required("rules", rules_from_json));
  TRY(r.done());
  return p;
}

// Each element of the list goes through rule_from_json in turn.
Result<std::vector<Rule>> rules_from_json(const bj::value& v) { return json::read_list(v, rule_from_json); }

// The tag is read before any field, so a wrong tag is reported even when the fields are wrong too.
Result<Rule> rule_from_json(const bj::value& v) {
  if (const bj::object* o = v.if_object()) {
    const bj::value* kind = o->if_contains("kind");
    if (!kind) return fail(texts::missing_field("kind"));
    // The whole object is passed on, so the reader meets kind among its keys and passes over it.
    return read_rule_variant(TRY(json::read_variant_tag(*kind, rule_tags)), v);
  }
  if (const bj::array* a = v.if_array()) {
    // An empty array has no tag, so it is refused as a missing kind.
    if (a->empty()) return fail(texts::missing_field("kind"));
    const std::size_t index = TRY(json::read_variant_tag(a->front(), rule_tags));
    // Copies the elements after the tag into a new array so the fields start at index 0; for
    // example, ["left_crop", 5] gives [5].
    const bj::value fields = bj::array(a->begin() + 1, a->end());
    return read_rule_variant(index, fields);
  }
  return fail(texts::invalid_type(v, rule_type));
}

Result<CaseMode> case_mode_from_json(const bj::value& v) {
  // Unlike autonumber_mode_from_json, this passes allow_empty_object as true to read_enum_index.
  return static_cast<CaseMode>(TRY(json::read_enum_index(v, case_mode_texts, /*allow_empty_object=*/true)));
}

Result<AutonumberMode> autonumber_mode_from_json(const bj::value& v) {
  return static_cast<AutonumberMode>(TRY(json::read_enum_index(v, autonumber_mode_texts)));
}

Result<EngineOptions> engine_options_from_json(const bj::value& v) {
  auto r = TRY(json::Record::open(v, "EngineOptions", 4));
  // A default-built EngineOptions supplies the value for each absent key, so any member left out
  // keeps the default the type is built with.
  const EngineOptions d;
  EngineOptions o;
  o.autonumber = TRY(r.defaulted("autonumber", autonumber_config_from_json, d.autonumber));
  o.use_gmt = TRY(r.defaulted("use_gmt", json::read_bool, d.use_gmt));
  o.random_seed = TRY(r.defaulted("random_seed", json::read_u64, d.random_seed));
  o.text_lines = TRY(r.defaulted("text_lines", json::read_string_list, d.text_lines));
  TRY(r.done());
  return o;
}

// All seven members are defaulted in the same way; zero_fill and base are read as u32, although
// write_autonumber writes them as u64.
Result<AutonumberConfig> autonumber_config_from_json(const bj::value& v) {
  auto r = TRY(json::Record::open(v, "AutonumberConfig", 7));
  const AutonumberConfig d;
  AutonumberConfig a;
  a.start_at = TRY(r.defaulted("start_at", json::read_u64, d.start_at));
  a.increment = TRY(r.defaulted("increment", json::read_u64, d.increment));
  a.zero_fill = TRY(r.defaulted("zero_fill", json::read_u32, d.zero_fill));
  a.base = TRY(r.defaulted("base", json::read_u32, d.base));
  a.mode = TRY(r.defaulted("mode", autonumber_mode_from_json, d.mode));
  a.manual_alphabet = TRY(r.defaulted("manual_alphabet", json::read_string, d.manual_alphabet));
  a.by_path = TRY(r.defaulted("by_path", json::read_bool, d.by_path));
  TRY(r.done());
  return a;
}

void rule_to_json(json::Writer& w, const Rule& rule) {
  // rule.index() picks the tag, so the written kind is the one rule_from_json maps back to the
  // same alternative.
  w.begin_object().key("kind").string(rule_tags[rule.index()]);
  std::visit(RuleFieldWriter{w}, rule);
  w.end_object();
}

void write_pipeline_field(json::Writer& w, std::string_view key, const Pipeline& pipeline) {
  // Writes "key":{"rules":[...]}, the shape that pipeline_from_json reads.
  w.key(key).begin_object().key("rules").begin_array();
  for (const Rule& rule : pipeline.rules) rule_to_json(w, rule);
  w.end_array().end_object();
}

std::string rename_config_to_json(const RenameConfig& config) {
  std::string out;
  json::Writer w(out);
  w.begin_object();
  write_pipeline_field(w, "name", config.name);
  write_pipeline_field(w, "extension", config.extension);
  w.key("options");
  write_engine_options(w, config.options);
  w.key("mask");
  // An absent mask is written as null, so the mask key appears in every output.
  if (config.mask)
    w.string(*config.mask);
  else
    w.null();
  w.end_object();
  return out;
}

}  // namespace tolvo
