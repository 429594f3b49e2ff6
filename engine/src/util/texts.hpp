#pragma once
// Every text of the engine that can reach the user, in one place.
//
// The Spanish texts are the program's own messages. The English refusal wordings of the JSON
// readers are kept word for word, in the shape the page's command protocol has always had
// (`invalid type: string "3", expected u32`), because the page shows them as they come and callers
// may match them; they are not translated or reworded.
#include <boost/json/value.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tolvo::texts {

// --- Refusals of the JSON readers -------------------------------------------------------------
// How a found value is named: string "x", integer -1, floating point 2.5, boolean true, null,
// sequence, map.
std::string describe(const boost::json::value& found);
// invalid type: FOUND, expected EXPECTED
std::string invalid_type(const boost::json::value& found, std::string_view expected);
// invalid value: FOUND, expected EXPECTED
std::string invalid_value(const boost::json::value& found, std::string_view expected);
// missing field `KEY`
std::string missing_field(std::string_view key);
// unknown variant `FOUND`, expected one of `a`, `b`
std::string unknown_variant(std::string_view found, std::span<const std::string_view> expected);
// invalid length N, expected EXPECTED
std::string invalid_length(std::size_t length, std::string_view expected);
// invalid length N, expected fewer elements in array
std::string surplus_elements(std::size_t length);

// An answer that would have to write a path whose bytes are not valid UTF-8.
inline constexpr std::string_view invalid_utf8_path = "path contains invalid UTF-8 characters";

// --- The plan, the tags and the subtitle pairing ------------------------------------------------
inline constexpr std::string_view no_active_rules = "no hay reglas activas";
std::string unknown_tag(std::string_view tag_text);     // TAG desconocido: <...>
std::string invalid_param(std::string_view param);      // parámetro inválido: ...
std::string advanced_tag(std::string_view tag_name);    // TAG avanzado no soportado en el núcleo: <...>
std::string unclosed_tag(std::string_view rule_text);   // TAG sin cerrar en: ...
std::string column_out_of_range(std::uint64_t column);  // columna fuera de rango 1..9: N
inline constexpr std::string_view number_out_of_range = "número fuera de rango";
std::string pairing_impossible(std::size_t others, std::size_t subtitles);

// --- Shared by the layers above ---------------------------------------------------------------
// The refusal of a call that ran out of memory: whatever the call had reached, it is refused with
// this text alone, and the program goes on to the next call.
inline constexpr std::string_view out_of_memory = "memoria insuficiente para esta orden";

}  // namespace tolvo::texts
