/*
 * Declares the JSON writers for the commands' answers. Each appends one value to the given
 * json::Writer: the log and plan writers reuse write_move_pairs, and write_list_entries repeats
 * write_list_entry.
 */
#pragma once
// The JSON forms of the commands' answers.
#include <cstdint>
#include <vector>

#include "commands/app_state.hpp"
#include "commands/list_dir.hpp"
#include "json/write.hpp"
#include "model/srt_plan.hpp"

namespace tolvo {

void write_move_pairs(json::Writer& w, const std::vector<PathPair>& pairs);
void write_list_entry(json::Writer& w, const ListEntry& entry);
void write_list_entries(json::Writer& w, const std::vector<ListEntry>& entries);
void write_rename_log(json::Writer& w, const RenameLog& log);
void write_srt_plan(json::Writer& w, const SrtPlan& plan);
void write_count(json::Writer& w, std::uint64_t count);

}  // namespace tolvo
