#include "kit/main_thread.hpp"
#include "shell/command.hpp"

#include <glib.h>

namespace shell {

namespace {
struct PendingReply {
    Resolver::Deliver deliver;
    Reply reply;
};

gboolean deliver_pending(gpointer data) {
    std::unique_ptr<PendingReply> pending(static_cast<PendingReply*>(data));
    pending->deliver(std::move(pending->reply));
    return G_SOURCE_REMOVE;
}
} // namespace

Resolver::Resolver(Deliver deliver) : deliver_(std::make_unique<Deliver>(std::move(deliver))) {}

Resolver::~Resolver() {
    if (deliver_) {
        answer({false, nullptr, "the command ended without an answer"});
    }
}

void Resolver::resolve(nlohmann::json value) {
    answer({true, std::move(value), {}});
}

void Resolver::reject(std::string message) {
    answer({false, nullptr, std::move(message)});
}

bool Resolver::answered() const {
    return !deliver_;
}

void Resolver::answer(Reply reply) {
    if (!deliver_) {
        return; // a call is answered once; later answers are dropped
    }
    auto pending =
        std::make_unique<PendingReply>(PendingReply{std::move(*deliver_), std::move(reply)});
    deliver_.reset();
    if (on_main_thread()) {
        deliver_pending(pending.release());
        return;
    }
    // Queued, never run inline: a worker may otherwise take over an idle main context (say,
    // while the process exits) and touch the engine from its own thread.
    g_idle_add_full(G_PRIORITY_DEFAULT, deliver_pending, pending.release(), nullptr);
}

} // namespace shell
