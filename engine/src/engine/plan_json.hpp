#pragma once
// JSON forms of Plan, PlanItem and PlanStatus.
#include <boost/json/value.hpp>

#include "engine/plan.hpp"
#include "json/write.hpp"
#include "util/result.hpp"

namespace tolvo {

void write_plan_item(json::Writer& w, const PlanItem& item);
// {"items":[...]}
void write_plan(json::Writer& w, const Plan& plan);
Result<Plan> plan_from_json(const boost::json::value& v);

}  // namespace tolvo
