/*
 * Keeps allow and deny answers by origin and key in memory, backed by a JSON file. The file is
 * read once, at the first lookup or change; from then on memory is what counts, and each change
 * rewrites the whole file from it.
 */
#include "site_permissions/remembered_answers.hpp"

#include "shell/gobject.hpp"

#include <gio/gio.h>
#include <glib/gstdio.h>
#include <nlohmann/json.hpp>

namespace shell {

namespace {

constexpr std::string_view allow_word = "allow";
constexpr std::string_view deny_word = "deny";

} // namespace

RememberedAnswers::RememberedAnswers(std::string file) : file_(std::move(file)) {}

void RememberedAnswers::load_once() {
    if (loaded_) {
        return;
    }
    // Set before reading, so a missing or unreadable file is not tried again and the answers start
    // empty.
    loaded_ = true;
    gchar* raw = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(file_.c_str(), &raw, &length, nullptr)) {
        return;
    }
    GString_ptr contents(raw);
    // With exceptions off, broken JSON yields a discarded value, which is not an object and so
    // ends the load below.
    const auto json =
        nlohmann::json::parse(contents.get(), contents.get() + length, nullptr, false);
    if (!json.is_object() || !json.contains("origins") || !json["origins"].is_object()) {
        return;
    }
    for (const auto& [origin, kept] : json["origins"].items()) {
        if (!kept.is_object()) {
            continue;
        }
        for (const auto& [key, word] : kept.items()) {
            // Any other word, or a value that is not a string, is skipped, so the user is asked
            // again.
            if (word == allow_word || word == deny_word) {
                answers_[origin][key] = word == allow_word;
            }
        }
    }
}

std::optional<bool> RememberedAnswers::answer(std::string_view origin, std::string_view key) {
    load_once();
    auto kept = answers_.find(origin);
    if (kept == answers_.end()) {
        return std::nullopt;
    }
    auto found = kept->second.find(key);
    if (found == kept->second.end()) {
        return std::nullopt;
    }
    return found->second;
}

Result<void> RememberedAnswers::remember(const std::string& origin, const std::string& key,
                                         bool allowed) {
    // The file is rewritten from memory alone, so answers not loaded by now would be lost.
    load_once();
    // Holds in memory even if the save below fails; the next save that succeeds writes it too.
    answers_[origin][key] = allowed;

    nlohmann::json origins = nlohmann::json::object();
    for (const auto& [kept_origin, kept] : answers_) {
        for (const auto& [kept_key, kept_allowed] : kept) {
            origins[kept_origin][kept_key] = kept_allowed ? allow_word : deny_word;
        }
    }
    const std::string text = nlohmann::json{{"origins", origins}}.dump(2) + "\n";

    GString_ptr folder(g_path_get_dirname(file_.c_str()));
    if (g_mkdir_with_parents(folder.get(), 0700) != 0) {
        return Error{"cannot make " + std::string(folder.get()) + ": " + g_strerror(errno)};
    }
    // Written to a new file and renamed over the old one, so a crash never leaves half a file;
    // only the user may read which sites they trust.
    GError_ptr error;
    if (!g_file_set_contents_full(file_.c_str(), text.data(), static_cast<gssize>(text.size()),
                                  G_FILE_SET_CONTENTS_CONSISTENT, 0600, out(error))) {
        return Error{error->message};
    }
    return {};
}

} // namespace shell
