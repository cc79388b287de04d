/*
 * Provides the opener tests with temporary folders, file access and waiting that keeps the main
 * loop running. ReplyCatcher::wait polls arrived through pump_until; the reply travels through a
 * State shared with the resolver and guarded by its mutex.
 */
#include "test_support.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <glib.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>

namespace opener::testing {

TempDir::TempDir() {
    gchar* made = g_dir_make_tmp("opener-test-XXXXXX", nullptr);
    if (made == nullptr) {
        throw std::runtime_error("cannot make a temporary folder");
    }
    path_ = std::filesystem::canonical(made).string();
    g_free(made);
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The overload with an error code does not throw on file system errors, which would end the
    // program in a destructor.
    std::filesystem::remove_all(path_, ignored);
}

void write_file(const std::string& path, const std::string& contents, bool executable) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
    if (executable) {
        chmod(path.c_str(), 0755);
    }
}

std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        // FALSE keeps the iteration from blocking, so the deadline is still checked when no event
        // comes.
        if (!g_main_context_iteration(nullptr, FALSE)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return true;
}

shell::Resolver ReplyCatcher::resolver() {
    // Captures the shared state instead of this, so a late reply may outlive the catcher.
    return shell::Resolver([state = state_](shell::Reply reply) {
        std::lock_guard lock(state->mutex);
        state->reply = std::move(reply);
    });
}

bool ReplyCatcher::arrived() const {
    std::lock_guard lock(state_->mutex);
    return state_->reply.has_value();
}

std::optional<shell::Reply> ReplyCatcher::wait() {
    // arrived locks the mutex itself, so it must not be held here.
    if (!pump_until([this] { return arrived(); })) {
        return std::nullopt;
    }
    std::lock_guard lock(state_->mutex);
    return state_->reply;
}

} // namespace opener::testing
