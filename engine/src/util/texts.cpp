/*
 * Builds the refusal texts that reach the user. describe names a JSON value by its kind and
 * content, and invalid_type and invalid_value wrap that name, so these refusals share one wording.
 * The remaining helpers put their argument into a fixed English or Spanish sentence.
 */
#include "util/texts.hpp"

#include <charconv>

namespace tolvo::texts {

std::string describe(const boost::json::value& found) {
  switch (found.kind()) {
    case boost::json::kind::null: return "null";
    case boost::json::kind::bool_: return found.get_bool() ? "boolean true" : "boolean false";
    case boost::json::kind::int64: return "integer " + std::to_string(found.get_int64());
    case boost::json::kind::uint64: return "integer " + std::to_string(found.get_uint64());
    case boost::json::kind::double_: {
      char buffer[64];
      // With no format given, std::to_chars writes the shortest text that reads back as the same
      // double, so 2.5 gives "2.5"; on failure the number part is empty.
      auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, found.get_double());
      return "floating point " + std::string(buffer, ec == std::errc{} ? end : buffer);
    }
    case boost::json::kind::string: return "string \"" + std::string(found.get_string()) + "\"";
    case boost::json::kind::array: return "sequence";
    case boost::json::kind::object: return "map";
  }
  // Reached only when kind() holds a value outside the listed enumerators.
  return "value";
}

std::string invalid_type(const boost::json::value& found, std::string_view expected) {
  return "invalid type: " + describe(found) + ", expected " + std::string(expected);
}

std::string invalid_value(const boost::json::value& found, std::string_view expected) {
  return "invalid value: " + describe(found) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view key) { return "missing field `" + std::string(key) + "`"; }

std::string unknown_variant(std::string_view found, std::span<const std::string_view> expected) {
  std::string text = "unknown variant `" + std::string(found) + "`, expected ";
  // With no names the text ends in "nothing"; with one it is "expected `a`", and with more
  // "expected one of `a`, `b`".
  if (expected.empty()) return text + "nothing";
  text += expected.size() == 1 ? "" : "one of ";
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (i) text += ", ";
    text += '`';
    text += expected[i];
    text += '`';
  }
  return text;
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

// For example, 4 gives "invalid length 4, expected fewer elements in array".
std::string surplus_elements(std::size_t length) { return invalid_length(length, "fewer elements in array"); }

std::string unknown_tag(std::string_view tag_text) { return "TAG desconocido: <" + std::string(tag_text) + ">"; }

std::string invalid_param(std::string_view param) { return "parámetro inválido: " + std::string(param); }

std::string advanced_tag(std::string_view tag_name) {
  return "TAG avanzado no soportado en el núcleo: <" + std::string(tag_name) + ">";
}

std::string unclosed_tag(std::string_view rule_text) { return "TAG sin cerrar en: " + std::string(rule_text); }

std::string column_out_of_range(std::uint64_t column) {
  return "columna fuera de rango 1..9: " + std::to_string(column);
}

// others and subtitles are the two counts that must match, e.g. 3 and 2 give "emparejamiento
// imposible: 3 archivos sin .srt y 2 archivos .srt (deben ser iguales)".
std::string pairing_impossible(std::size_t others, std::size_t subtitles) {
  return "emparejamiento imposible: " + std::to_string(others) + " archivos sin .srt y " + std::to_string(subtitles) +
         " archivos .srt (deben ser iguales)";
}

}  // namespace tolvo::texts
