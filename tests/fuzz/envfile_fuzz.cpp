// The `.env` reader on arbitrary file contents, against an environment of its own.

#include <cstddef>
#include <cstdint>
#include <envfile/envfile.hpp>
#include <map>
#include <sstream>

namespace {

class MapEnvironment final : public envfile::Environment {
  public:
    std::optional<std::string> get(const std::string& name) const override {
        auto found = variables_.find(name);
        return found == variables_.end() ? std::nullopt : std::optional(found->second);
    }
    bool set(const std::string& name, const std::string& value) override {
        variables_[name] = value;
        return true;
    }

  private:
    // The presets let an input reach a substitution that finds a value, as in A=$X, and an entry
    // whose name is already set.
    std::map<std::string, std::string> variables_{{"HOME", "/home/fuzz"}, {"X", "preset"}};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The size is passed along, so zero bytes inside the input reach the reader too.
    std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
    // A new environment per input keeps one run's variables out of the next.
    MapEnvironment env;
    (void)envfile::load(input, env);
    return 0;
}
