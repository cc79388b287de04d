#pragma once
// The messages between the shell's part in the web process (src/web_process/) and the
// command bridge: both sides build from this one list.

namespace shell {

// A call from a top-level document to its web view: (document address, call text). The
// address is the one the document had when its call function was made.
inline constexpr const char* call_message = "shell:call";
// The answer to it, sent as the call message's reply: the answer's JSON text.
inline constexpr const char* reply_message = "shell:reply";
// The address of a link the user's own click activated in a top-level document, unanswered.
inline constexpr const char* link_click_message = "shell:link-click";

// What either side answers a call with that comes from a document its window no longer shows.
inline constexpr const char* left_document_refusal =
    "the document that made this call is no longer shown";

} // namespace shell
