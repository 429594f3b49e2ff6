#pragma once
// Renames on disk: `apply` and `undo`.
#include <new>
#include <string>
#include <utility>

#include "commands/app_state.hpp"
#include "model/plan.hpp"
#include "util/result.hpp"

namespace tolvo {

// Renames `from` to `to` unless something exists at `to`, recording a move or a failure in `log`.
// Once the rename is done, recording it allocates nothing, so a done rename is never left out of the
// log.
void rename_entry(const std::string& from, const std::string& to, RenameLog& log);

// Replaces the record of the last batch with `log`, under the lock.
void keep_batch(AppState& state, RenameLog log);

// keep_batch, then a copy of the record: the record is in place before the copy is made, so a copy
// that runs out of memory leaves the batch recorded.
RenameLog record_batch(AppState& state, RenameLog log);

// Runs one batch of renames, `rename_all(log)` calling rename_entry for each in order, records it as
// the last batch and gives a copy of the record. When an allocation fails midway the batch stops
// there: the renames done before it are recorded all the same, so that undo can reverse them, and
// the failure goes on to the caller.
template <class F>
RenameLog run_batch(AppState& state, F&& rename_all) {
  RenameLog log;
  try {
    rename_all(log);
  } catch (const std::bad_alloc&) {
    if (!log.moves.empty()) keep_batch(state, std::move(log));
    throw;
  }
  return record_batch(state, std::move(log));
}

// The body of `apply`: renames the ready items in order, then records the batch.
RenameLog apply_plan(const Plan& plan, AppState& state);

// The body of `undo`: reverses the recorded moves, last first; the record stays as it was.
Result<RenameLog> undo_last_batch(AppState& state);

}  // namespace tolvo
