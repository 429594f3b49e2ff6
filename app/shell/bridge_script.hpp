#pragma once
// The scripts the shell puts into the page at document start, before the page's own script runs.
#include <span>
#include <string>
#include <string_view>

namespace tolvo::shell {

// The name of the script message channel and the path on the program's scheme that carry calls.
inline constexpr std::string_view message_channel = "tolvo";
inline constexpr std::string_view call_path = "/ipc";
inline constexpr std::string_view page_origin = "tolvo://app";

// The carrier of `invoke`: the script message channel with its reply, or a POST to the page scheme.
enum class Transport { Message, Fetch };
std::string_view transport_name(Transport transport);

// The fragment that adds `invoke` to the global object.
std::string_view core_api_script();
// The fragment that adds the dialog service and takes over the page's alert and confirm.
std::string_view dialog_api_script();

// The whole document-start script: the run's key and the transport, then each fragment of the
// application description, then the frozen global object `tolvo`. Each fragment is called as
// `(tolvo, ipc, transports)`.
std::string compose_bridge_script(std::string_view key, std::span<const std::string_view> api_scripts,
                                  Transport transport = Transport::Fetch);

}  // namespace tolvo::shell
