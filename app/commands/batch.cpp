#include "commands/batch.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ranges>

#include "commands/texts.hpp"
#include "util/os_error.hpp"

namespace tolvo {
namespace {

bool holds_nul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

// Whether an entry of any kind is at the path, a link that leads nowhere included.
bool entry_at(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Renames without ever replacing an entry at `to`: 0, or the error number.
int rename_no_replace(const std::string& from, const std::string& to) {
  // The kernel tests the destination and renames in one step, so nothing created there a moment
  // before can be replaced.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  const int err = errno;
  if (err != EINVAL && err != ENOSYS) return err;
  // A file system without the flag (or a rename the system refuses anyway, which fails again
  // below): test, then rename.
  if (entry_at(to)) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

void rename_entry(const std::string& from, const std::string& to, RenameLog& log) {
  if (holds_nul(from) || holds_nul(to)) {
    log.failures.emplace_back(from, texts::nul_in_path);
    return;
  }
  // Everything the record of a done rename needs is allocated before the rename.
  if (log.moves.size() == log.moves.capacity()) log.moves.reserve(std::max<std::size_t>(16, 2 * log.moves.size()));
  PathPair move(from, to);
  const int err = rename_no_replace(from, to);
  if (err == 0) {
    log.moves.push_back(std::move(move));
    return;
  }
  // The destination is asked for only after a refused rename: a rename that went through had a
  // free destination at that instant, and one refused for another reason while something is at the
  // destination reports the destination, as a test made first would have.
  if (err == EEXIST || entry_at(to))
    log.failures.emplace_back(to, texts::target_exists);
  else
    log.failures.emplace_back(from, os_error_text(err));
}

void keep_batch(AppState& state, RenameLog log) {
  const std::lock_guard guard(state.lock);
  state.last_batch = std::move(log);
}

RenameLog record_batch(AppState& state, RenameLog log) {
  const std::lock_guard guard(state.lock);
  state.last_batch = std::move(log);
  return *state.last_batch;
}

RenameLog apply_plan(const Plan& plan, AppState& state) {
  return run_batch(state, [&](RenameLog& log) {
    for (const PlanItem& item : plan.items)
      if (std::holds_alternative<Ready>(item.status)) rename_entry(item.source, item.target, log);
  });
}

Result<RenameLog> undo_last_batch(AppState& state) {
  const std::lock_guard guard(state.lock);
  if (!state.last_batch) return fail(std::string(texts::nothing_to_undo));
  RenameLog log;
  for (const auto& [from, to] : state.last_batch->moves | std::views::reverse) rename_entry(to, from, log);
  return log;
}

}  // namespace tolvo
