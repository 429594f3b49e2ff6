#pragma once
// Renames on disk: `apply` and `undo`.
#include <string>

#include "commands/app_state.hpp"
#include "engine/plan.hpp"
#include "util/result.hpp"

namespace tolvo {

inline constexpr std::string_view target_exists_text = "el destino ya existe";
inline constexpr std::string_view nothing_to_undo_text = "no hay renombrados que deshacer";

// Renames `from` to `to` unless something exists at `to`, recording a move or a failure in `log`.
void rename_entry(const std::string& from, const std::string& to, RenameLog& log);

// Replaces the record of the last batch with `log`, under the lock.
void record_batch(AppState& state, RenameLog log);

// The body of `apply`: renames the ready items in order, then records the batch.
RenameLog apply_plan(const Plan& plan, AppState& state);

// The body of `undo`: reverses the recorded moves, last first; the record stays as it was.
Result<RenameLog> undo_last_batch(AppState& state);

}  // namespace tolvo
