/*
 * Backs the envfile tests with a map: a test may preset variables, the loader reads and writes
 * them through get and set, and the test then compares the public map.
 */
#pragma once

#include "envfile/envfile.hpp"

#include <map>
#include <string>

// An environment in memory, so tests never touch the process's own.
class FakeEnvironment final : public envfile::Environment {
  public:
    using Variables = std::map<std::string, std::string>;

    FakeEnvironment() = default;
    explicit FakeEnvironment(Variables initial) : variables(std::move(initial)) {}

    std::optional<std::string> get(const std::string& name) const override {
        auto found = variables.find(name);
        if (found == variables.end()) {
            return std::nullopt;
        }
        return found->second;
    }

    bool set(const std::string& name, const std::string& value) override {
        // Overwrites without asking; keeping a value that is already set is left to the loader.
        variables[name] = value;
        return true;
    }

    Variables variables;
};
