/*
 * Moves a command's body to a pool thread. The task owns the heap-allocated Job, and free_job()
 * deletes it along with the task.
 */
#include "worker.hpp"

#include "shell/gobject.hpp"

#include <exception>
#include <gio/gio.h>
#include <memory>

namespace opener {

namespace {
struct Job {
    shell::Resolver resolver;
    std::function<void(shell::Resolver&)> body;
};

// Exceptions are caught here because they must not unwind through GLib's C code.
void run_job(GTask* task, gpointer, gpointer data, GCancellable*) {
    auto& job = *static_cast<Job*>(data);
    try {
        job.body(job.resolver);
    } catch (const std::exception& failure) {
        job.resolver.reject(failure.what());
    } catch (...) {
        job.resolver.reject("the command failed unexpectedly");
    }
    // True even after a rejection: the answer travels through the resolver, and no callback reads
    // this.
    g_task_return_boolean(task, TRUE);
}

void free_job(gpointer data) {
    std::unique_ptr<Job> owned(static_cast<Job*>(data));
}
} // namespace

void run_on_worker(shell::Resolver resolver, std::function<void(shell::Resolver&)> body) {
    auto job = std::make_unique<Job>(Job{std::move(resolver), std::move(body)});
    auto task = shell::adopt(g_task_new(nullptr, nullptr, nullptr, nullptr));
    g_task_set_task_data(task.get(), job.release(), free_job);
    // GLib keeps its own reference while the thread runs, so ours may go on return.
    g_task_run_in_thread(task.get(), run_job);
}

} // namespace opener
