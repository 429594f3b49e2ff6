#pragma once
// The plan of a preview, built one file at a time.
#include <cstddef>
#include <memory>

#include "model/file_info.hpp"
#include "model/plan.hpp"
#include "model/rename_config.hpp"

namespace tolvo {

// Gives each file of a list its plan item, in list order. What the items depend on besides their
// own file (the file's place in the list, its count within its folder, the targets that earlier files
// claimed) is kept here, so the list and the plan need never be held whole. It never fails: trouble
// with one file is that file's item.
class PlanBuilder {
 public:
  // `count` is the number of files that will be added (room is made for their targets); `config`
  // must outlive the builder.
  PlanBuilder(const RenameConfig& config, std::size_t count);
  ~PlanBuilder();
  PlanBuilder(const PlanBuilder&) = delete;
  PlanBuilder& operator=(const PlanBuilder&) = delete;

  // The item of the next file of the list. When the job asks for checksums, the file's `crc32` is
  // read from the disk first. The item stays valid until the next call.
  const PlanItem& add(FileInfo& file);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tolvo
