#pragma once
// The state the commands share: the record of the last batch, for undo.
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tolvo {

using PathPair = std::pair<std::string, std::string>;

// The report of one batch: the renames done, and the files whose rename failed or was refused.
struct RenameLog {
  std::vector<PathPair> moves;     // (from path, to path), in the order done
  std::vector<PathPair> failures;  // (path, reason), in the order met
  bool operator==(const RenameLog&) const = default;
};

struct AppState {
  // Held only inside the batch commands; never together with another lock.
  std::mutex lock;
  std::optional<RenameLog> last_batch;
};

}  // namespace tolvo
