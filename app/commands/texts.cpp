/*
 * Builds the command messages that include a runtime part. Each joins fixed wording with the given
 * pieces as they are, with nothing escaped.
 */
#include "commands/texts.hpp"

namespace tolvo::texts {

std::string not_a_folder(std::string_view path) { return "no es un directorio válido: " + std::string(path); }

// For key "mask", command "list_dir" and inner "bad", this gives: invalid args `mask` for command
// `list_dir`: bad.
std::string invalid_args(std::string_view key, std::string_view command, std::string_view inner) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(inner);
}

std::string missing_key(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string json_error(std::string_view writer_message) { return "JSON error: " + std::string(writer_message); }

}  // namespace tolvo::texts
