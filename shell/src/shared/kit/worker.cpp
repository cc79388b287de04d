/*
 * Runs a job on a GLib worker thread and settles its resolver with the outcome.
 */
#include "shell/command_table.hpp"
#include "shell/gobject.hpp"

#include <exception>
#include <gio/gio.h>
#include <memory>

namespace shell {

namespace {
struct Work {
    Resolver resolver;
    Job job;
};

void run_work(GTask* task, gpointer, gpointer data, GCancellable*) {
    auto& work = *static_cast<Work*>(data);
    // Exceptions must stop here, since the caller is GLib's C code.
    try {
        settle(work.resolver, work.job());
    } catch (const std::exception& failure) {
        work.resolver.reject(failure.what());
    } catch (...) {
        work.resolver.reject("the command failed unexpectedly");
    }
    g_task_return_boolean(task, TRUE);
}

void free_work(gpointer data) {
    std::unique_ptr<Work> owned(static_cast<Work*>(data));
}
} // namespace

void run_on_worker(Resolver resolver, Job job) {
    auto work = std::make_unique<Work>(Work{std::move(resolver), std::move(job)});
    auto task = adopt(g_task_new(nullptr, nullptr, nullptr, nullptr));
    // The task now owns the work and frees it through free_work. GLib holds its own reference
    // while the thread runs, so the local one may go.
    g_task_set_task_data(task.get(), work.release(), free_work);
    g_task_run_in_thread(task.get(), run_work);
}

} // namespace shell
