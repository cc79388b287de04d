#pragma once
// Runs one job on a thread of its own with a chosen name and stack size, and waits for it.

#include <cstddef>
#include <cstring>
#include <exception>
#include <functional>
#include <optional>
#include <pthread.h>
#include <shell/result.hpp>
#include <string>

namespace assistant {

template <typename T> struct ThreadOutcome {
    std::optional<T> value; // the job's result, when it finished
    std::string failure;    // why not, when it failed on its thread
};

// Starts `job` on a new thread and joins it. Result error: the thread could not be started
// (the system's description). Otherwise the outcome of the job on that thread.
template <typename T>
shell::Result<ThreadOutcome<T>> run_on_thread(const char* name, std::size_t stack_size,
                                              std::function<T()> job) {
    struct Shared {
        std::function<T()> job;
        const char* name;
        ThreadOutcome<T> outcome;
    } shared{std::move(job), name, {}};

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int rc = pthread_attr_setstacksize(&attributes, stack_size);
    pthread_t thread{};
    if (rc == 0) {
        rc = pthread_create(
            &thread, &attributes,
            [](void* data) -> void* {
                auto& shared = *static_cast<Shared*>(data);
                pthread_setname_np(pthread_self(), shared.name);
                try {
                    shared.outcome.value.emplace(shared.job());
                } catch (const std::exception& error) {
                    shared.outcome.failure = error.what();
                } catch (...) {
                    shared.outcome.failure = "unknown failure";
                }
                return nullptr;
            },
            &shared);
    }
    pthread_attr_destroy(&attributes);
    if (rc != 0) {
        return shell::Error{std::strerror(rc)};
    }
    pthread_join(thread, nullptr);
    return std::move(shared.outcome);
}

} // namespace assistant
