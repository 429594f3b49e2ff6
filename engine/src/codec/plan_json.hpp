#pragma once
// JSON forms of Plan, PlanItem and PlanStatus.
#include <boost/json/value.hpp>

#include <cstddef>

#include "model/plan.hpp"
#include "json/write.hpp"
#include "util/result.hpp"

namespace tolvo {

void write_plan_item(json::Writer& w, const PlanItem& item);
// {"items":[...]}
void write_plan(json::Writer& w, const Plan& plan);
// The same around items that `write_items` writes, for a plan that is never held whole.
template <class F>
void write_plan_items(json::Writer& w, F&& write_items) {
  w.begin_object().key("items").begin_array();
  write_items();
  w.end_array().end_object();
}
// Room for the answer of a plan of `count` items like `item`, so that it is not copied as it grows.
void reserve_plan(json::Writer& w, const PlanItem& item, std::size_t count);
Result<Plan> plan_from_json(const boost::json::value& v);

}  // namespace tolvo
