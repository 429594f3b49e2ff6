#include "commands/writers.hpp"

#include "codec/file_info_json.hpp"

namespace tolvo {

void write_move_pairs(json::Writer& w, const std::vector<PathPair>& pairs) {
  w.begin_array();
  for (const auto& [from, to] : pairs) w.begin_array().path(from).path(to).end_array();
  w.end_array();
}

void write_list_entry(json::Writer& w, const ListEntry& entry) {
  w.begin_object().key("path").path(entry.path).key("info");
  write_file_info(w, entry.info);
  w.end_object();
}

void write_list_entries(json::Writer& w, const std::vector<ListEntry>& entries) {
  // An entry's text is its path twice (as `path` and within `dir`, `name` and `ext`) and some 400
  // bytes of members; reserved memory that stays unwritten is never touched.
  std::size_t estimate = 2;
  for (const ListEntry& entry : entries) estimate += 512 + 2 * entry.path.size();
  w.reserve(estimate);
  w.begin_array();
  for (const ListEntry& entry : entries) {
    write_list_entry(w, entry);
    if (w.failed()) break;  // the whole answer is dropped anyway
  }
  w.end_array();
}

void write_rename_log(json::Writer& w, const RenameLog& log) {
  w.begin_object().key("moves");
  write_move_pairs(w, log.moves);
  w.key("failures").begin_array();
  for (const auto& [path, reason] : log.failures) w.begin_array().path(path).string(reason).end_array();
  w.end_array().end_object();
}

void write_srt_plan(json::Writer& w, const SrtPlan& plan) {
  w.begin_object().key("moves");
  write_move_pairs(w, plan.moves);
  w.key("non_srt_count").u64(plan.non_srt_count).key("srt_count").u64(plan.srt_count).end_object();
}

void write_count(json::Writer& w, std::uint64_t count) { w.u64(count); }

}  // namespace tolvo
