#pragma once
// The messages between the shell's part in the web process (src/web_process/) and the
// command bridge: both sides, and the page API, build from this one list.

#include <cstddef>
#include <string>
#include <string_view>

namespace shell {

// The top-level document the page now shows, unanswered: (document token, the document's
// address when it was made). Sent when the document is made and when it comes back from the
// page cache; a token names one document for its whole life, whatever address it routes to.
inline constexpr const char* document_message = "shell:document";
// A call from a top-level document to its web view: (document token, call text), or
// (document token, call text, raw bytes) when the payload is a byte array, which then goes
// as bytes rather than as text.
inline constexpr const char* call_message = "shell:call";
// The answer to it, sent as the call message's reply: the answer's JSON text ("s"), the bare
// bytes of a command's raw-bytes answer ("ay"), or a long string answer's own UTF-8 ("(ay)").
inline constexpr const char* reply_message = "shell:reply";
// The address of a link the user's own click activated in a top-level document, unanswered.
inline constexpr const char* link_click_message = "shell:link-click";

// The functions the shell's part in the web process gives each top-level document's script
// world, one for calls and one for calls with raw bytes, which the page API takes away before
// any script of the page runs.
inline constexpr const char* connect_function = "__shellConnect";
inline constexpr const char* connect_bytes_function = "__shellConnectBytes";
// The DOM event by which the shell's script world hands the page API the events it delivers.
inline constexpr const char* event_delivery = "__shell:event";

// What either side answers a call with whose command name is not a string: the page API
// before it sends one, the native side (after "malformed command call: ") should one come.
inline constexpr const char* command_name_refusal = "the command name must be a string";

// What the native side answers a call with whose command the access rules do not grant the
// caller, and one whose command nobody answers.
inline std::string not_allowed_refusal(std::string_view key) {
    return "Command " + std::string(key) + " not allowed by ACL";
}
inline std::string not_found_refusal(std::string_view key) {
    return "Command " + std::string(key) + " not found";
}

// What either side answers a call with that comes from a document its window no longer shows.
inline constexpr const char* left_document_refusal =
    "the document that made this call is no longer shown";

// The most one call may carry, as text or as bytes: more than any real argument needs (an
// image of a few thousand pixels square), and little enough that a page cannot make the
// process copy and parse hundreds of megabytes. Larger calls are refused unread.
inline constexpr std::size_t largest_call = 16 * 1024 * 1024;

// The refusal of a larger call; `unit` is "text" or "bytes", what the limit counted.
inline std::string too_large_refusal(const char* unit) {
    return "command call too large: more than " + std::to_string(largest_call / (1024 * 1024)) +
           " MiB of " + unit;
}

} // namespace shell
