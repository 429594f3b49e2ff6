/*
 * Each previewed file becomes one PlanItem, holding its source path, its target path and a status
 * that says whether the rename would go ahead; a Plan holds the items.
 */
#pragma once
// The result of a preview and the input of `apply`.
#include <string>
#include <variant>
#include <vector>

namespace tolvo {

struct Ready {
  bool operator==(const Ready&) const = default;
};
struct Skipped {
  bool operator==(const Skipped&) const = default;
};
struct TargetExists {
  bool operator==(const TargetExists&) const = default;
};
struct Error {
  std::string message;
  bool operator==(const Error&) const = default;
};

using PlanStatus = std::variant<Ready, Skipped, TargetExists, Error>;

struct PlanItem {
  std::string source;
  std::string target;
  // With Error, the builder leaves target as the file's folder instead of a new name.
  PlanStatus status;
  bool operator==(const PlanItem&) const = default;
};

struct Plan {
  std::vector<PlanItem> items;
  bool operator==(const Plan&) const = default;
};

}  // namespace tolvo
