/*
 * Sorts the files into path order and splits them into subtitles (extension srt in any ASCII case)
 * and all other files, failing unless both groups are the same size. The k-th subtitle is then
 * renamed, within its own folder, to the k-th other file's name with the srt extension. A subtitle
 * already named that way gives no move.
 */
#include "plans/srt_pairing.hpp"

#include <algorithm>
#include <string_view>

#include "model/paths.hpp"
#include "text/ascii.hpp"
#include "util/texts.hpp"

namespace tolvo {
namespace {

bool is_subtitle(const FileInfo& file) { return text::equals_ignoring_ascii_case(file.ext, "srt"); }

struct Entry {
  std::string path;
  const FileInfo* file;
};

}  // namespace

Result<SrtPlan> build_srt_plan(const std::vector<FileInfo>& files) {
  std::vector<Entry> entries;
  entries.reserve(files.size());
  for (const FileInfo& file : files) entries.push_back({file_path(file), &file});
  // The stable sort keeps list order among paths that compare equal.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return compare_paths(a.path, b.path) < 0; });

  std::vector<const Entry*> subtitles, partners;
  for (const Entry& entry : entries) (is_subtitle(*entry.file) ? subtitles : partners).push_back(&entry);
  if (subtitles.size() != partners.size()) return fail(texts::pairing_impossible(partners.size(), subtitles.size()));

  SrtPlan plan;
  plan.non_srt_count = plan.srt_count = subtitles.size();
  for (std::size_t k = 0; k < subtitles.size(); ++k) {
    const Entry& subtitle = *subtitles[k];
    std::string target = folder_join(subtitle.file->dir, full_file_name(partners[k]->file->name, "srt"));
    if (!paths_equal(target, subtitle.path)) plan.moves.emplace_back(subtitle.path, std::move(target));
  }
  return plan;
}

}  // namespace tolvo
