#pragma once
// JSON forms of a rename job.
#include <boost/json/value.hpp>

#include <string>
#include <string_view>
#include <vector>

#include "json/write.hpp"
#include "model/rename_config.hpp"
#include "util/result.hpp"

namespace tolvo {

Result<RenameConfig> rename_config_from_json(const boost::json::value& v);
Result<Pipeline> pipeline_from_json(const boost::json::value& v);
Result<std::vector<Rule>> rules_from_json(const boost::json::value& v);
Result<Rule> rule_from_json(const boost::json::value& v);
Result<CaseMode> case_mode_from_json(const boost::json::value& v);
Result<AutonumberMode> autonumber_mode_from_json(const boost::json::value& v);
Result<EngineOptions> engine_options_from_json(const boost::json::value& v);
Result<AutonumberConfig> autonumber_config_from_json(const boost::json::value& v);

void rule_to_json(json::Writer& w, const Rule& rule);
void write_pipeline_field(json::Writer& w, std::string_view key, const Pipeline& pipeline);
// Compact JSON of the whole job, members in declaration order, nothing left out.
std::string rename_config_to_json(const RenameConfig& config);

}  // namespace tolvo
