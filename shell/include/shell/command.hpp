#pragma once
// One command call from a page, as the native side receives it.

#include "shell/access.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

namespace shell {

using Bytes = std::vector<std::uint8_t>;
// A call carries structured arguments, or raw bytes when the page passed a byte array.
using Payload = std::variant<nlohmann::json, Bytes>;

struct Reply {
    bool ok = true;
    nlohmann::json value; // when ok; a binary value reaches the page as a Uint8Array
    std::string error;    // when not
};

// Answers a call exactly once, with a value or an error text. May be moved to and used from
// any thread; the answer is delivered through the main loop's context. A resolver dropped
// unanswered rejects the call, so a page never waits forever.
class Resolver {
  public:
    using Deliver = std::function<void(Reply)>;
    explicit Resolver(Deliver deliver);
    Resolver(Resolver&&) noexcept = default;
    Resolver& operator=(Resolver&&) noexcept = default;
    ~Resolver();

    void resolve(nlohmann::json value);
    void reject(std::string message);
    bool answered() const;

  private:
    void answer(Reply reply);
    std::unique_ptr<Deliver> deliver_;
};

struct Invocation {
    std::string command; // the key as called
    Payload payload;
    access::Caller caller;
    Resolver resolver;
};

// The program's own commands (keys without "plugin:"). Returns false, leaving the resolver
// untouched, when it does not know the command.
using CommandHandler = std::function<bool(Invocation&)>;

} // namespace shell
