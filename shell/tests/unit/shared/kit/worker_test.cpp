#include "kit/main_thread.hpp"
#include "shell/command_table.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

namespace shell {
namespace {

// Runs the job on a worker and iterates the main loop until its answer has come through it.
Reply answer_of(Job job) {
    record_main_thread();
    std::optional<Reply> reply;
    run_on_worker(Resolver([&reply](Reply answer) { reply = std::move(answer); }), std::move(job));
    while (!reply) {
        g_main_context_iteration(nullptr, TRUE);
    }
    return *reply;
}

TEST(Worker, TheJobsOutcomeAnswersTheCallThroughTheMainLoop) {
    const Reply value = answer_of([] { return CommandResult(nlohmann::json{{"opened", 2}}); });
    EXPECT_TRUE(value.ok);
    EXPECT_EQ(value.value, (nlohmann::json{{"opened", 2}}));

    const Reply refused = answer_of([] { return CommandResult(Error{"Not allowed"}); });
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "Not allowed");
}

TEST(Worker, TheJobRunsOffTheMainThread) {
    const Reply where = answer_of([] { return CommandResult(nlohmann::json(on_main_thread())); });
    EXPECT_EQ(where.value, nlohmann::json(false));
}

// A job that throws must still answer, or the page would wait for ever.
TEST(Worker, AnExceptionRejectsTheCall) {
    const Reply described = answer_of([]() -> CommandResult { throw std::runtime_error("gone"); });
    EXPECT_FALSE(described.ok);
    EXPECT_EQ(described.error, "gone");

    const Reply bare = answer_of([]() -> CommandResult { throw 5; });
    EXPECT_FALSE(bare.ok);
    EXPECT_EQ(bare.error, "the command failed unexpectedly");
}

} // namespace
} // namespace shell
