#include "codec/plan_json.hpp"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include <algorithm>
#include <array>
#include <string_view>

#include "json/read.hpp"

namespace tolvo {
namespace {

namespace bj = boost::json;

// Tag texts in variant order.
constexpr std::array<std::string_view, 4> status_tags = {"ready", "skipped", "target_exists", "error"};
constexpr std::string_view status_type = "internally tagged enum PlanStatus";
constexpr std::string_view error_variant = "struct variant PlanStatus::Error";
constexpr std::size_t error_tag = 3;  // the place of "error", the one variant with data

std::string_view status_tag(const PlanStatus& status) { return status_tags[status.index()]; }

PlanStatus unit_status(std::size_t index) {
  switch (index) {
    case 0: return Ready{};
    case 1: return Skipped{};
    default: return TargetExists{};
  }
}

// {"status": TAG, "message": TEXT}; other keys, and a message beside a unit tag, are passed over.
Result<PlanStatus> status_from_object(const bj::object& o) {
  const bj::value* tag = o.if_contains("status");
  if (!tag) return fail(texts::missing_field("status"));
  const std::size_t index = TRY(json::read_variant_tag(*tag, status_tags));
  if (index != error_tag) return unit_status(index);
  const bj::value* message = o.if_contains("message");
  if (!message) return fail(texts::missing_field("message"));
  return Error{TRY(json::read_string(*message))};
}

// [TAG] for a unit variant, [TAG, MESSAGE] for an error.
Result<PlanStatus> status_from_array(const bj::array& a) {
  if (a.empty()) return fail(texts::missing_field("status"));
  const std::size_t index = TRY(json::read_variant_tag(a[0], status_tags));
  const std::size_t content = a.size() - 1;
  if (index != error_tag) {
    if (content != 0) return fail(texts::invalid_length(content, "unit variant"));
    return unit_status(index);
  }
  if (content < 1) return fail(texts::invalid_length(content, std::string(error_variant) + " with 1 element"));
  if (content > 1) return fail(texts::surplus_elements(content));
  return Error{TRY(json::read_string(a[1]))};
}

Result<PlanStatus> status_from_json(const bj::value& v) {
  if (const bj::object* o = v.if_object()) return status_from_object(*o);
  if (const bj::array* a = v.if_array()) return status_from_array(*a);
  return fail(texts::invalid_type(v, status_type));
}

Result<PlanItem> plan_item_from_json(const bj::value& v) {
  auto r = TRY(json::Record::open(v, "PlanItem", 3));
  PlanItem item;
  item.source = TRY(r.required("source", json::read_path));
  item.target = TRY(r.required("target", json::read_path));
  item.status = TRY(r.required("status", status_from_json));
  TRY(r.done());
  return item;
}

// An item is its two paths, its message and about 64 bytes of syntax, escapes aside.
std::size_t item_bytes(const PlanItem& item) {
  std::size_t bytes = item.source.size() + item.target.size() + 64;
  if (const Error* error = std::get_if<Error>(&item.status)) bytes += error->message.size() + 16;
  return bytes;
}

}  // namespace

void begin_plan(json::Writer& w) { w.begin_object().key("items").begin_array(); }

void write_plan_item(json::Writer& w, const PlanItem& item) {
  w.begin_object().key("source").path(item.source).key("target").path(item.target);
  w.key("status").begin_object().key("status").string(status_tag(item.status));
  if (const Error* error = std::get_if<Error>(&item.status)) w.key("message").string(error->message);
  w.end_object().end_object();
}

void end_plan(json::Writer& w) { w.end_array().end_object(); }

void reserve_plan(json::Writer& w, const PlanItem& item, std::size_t count) {
  // Room that is never written costs no memory, so the guess is generous; it is bounded so that one
  // long first path cannot ask for an absurd amount.
  constexpr std::size_t most = std::size_t{256} << 20;
  const std::size_t per_item = item_bytes(item) + item_bytes(item) / 4;
  w.reserve(std::min(most, per_item * count + 16));
}

Result<Plan> plan_from_json(const bj::value& v) {
  auto r = TRY(json::Record::open(v, "Plan", 1));
  Plan plan;
  plan.items =
      TRY(r.required("items", [](const bj::value& items) { return json::read_list(items, plan_item_from_json); }));
  TRY(r.done());
  return plan;
}

}  // namespace tolvo
