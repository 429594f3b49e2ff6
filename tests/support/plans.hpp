#pragma once
// Whole plans for tests: the program itself builds and writes a plan one item at a time and never
// holds it whole; these give the same items and text as one value, to compare with an expected one.
#include <string>
#include <vector>

#include "codec/plan_json.hpp"
#include "json/write.hpp"
#include "plans/plan_builder.hpp"

namespace tolvo::testing {

// The plan of `files`, item by item as the preview builds it.
inline Plan build_plan(std::vector<FileInfo> files, const RenameConfig& config) {
  Plan plan;
  PlanBuilder builder(config, files.size());
  for (FileInfo& file : files) plan.items.push_back(builder.add(file));
  return plan;
}

// {"items":[...]}, as the preview writes it.
inline void write_plan(json::Writer& w, const Plan& plan) {
  begin_plan(w);
  for (const PlanItem& item : plan.items) write_plan_item(w, item);
  end_plan(w);
}

}  // namespace tolvo::testing
