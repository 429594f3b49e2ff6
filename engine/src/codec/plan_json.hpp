#pragma once
// JSON forms of Plan, PlanItem and PlanStatus.
#include <boost/json/value.hpp>

#include <cstddef>

#include "json/write.hpp"
#include "model/plan.hpp"
#include "util/result.hpp"

namespace tolvo {

// A plan is written item by item, as the items are built: {"items":[ ITEM,ITEM... ]}.
void begin_plan(json::Writer& w);
void write_plan_item(json::Writer& w, const PlanItem& item);
void end_plan(json::Writer& w);
// Room for the answer of a plan of `count` items like `item`, so that it is not copied as it grows.
void reserve_plan(json::Writer& w, const PlanItem& item, std::size_t count);

Result<Plan> plan_from_json(const boost::json::value& v);

}  // namespace tolvo
