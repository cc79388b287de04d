#include "opener/link_opener.hpp"

#include "click_script.hpp"
#include "commands.hpp"
#include "page_api_script.hpp"
#include "shell/assets.hpp"
#include "shell/json_text.hpp"

namespace opener {

namespace {

// The click script with the shell's own constants filled in, as the shell's page API has them.
std::string click_script() {
    static const std::string script = [] {
        std::string text(scripts::click);
        constexpr std::string_view placeholder = "__BUILTIN_ORIGIN__";
        text.replace(text.find(placeholder), placeholder.size(),
                     shell::json_text(shell::builtin_origin));
        return text;
    }();
    return script;
}

class LinkOpener final : public shell::Module {
  public:
    std::string_view name() const override { return "opener"; }

    std::vector<shell::PageScript> page_scripts() const override {
        return {shell::PageScript{click_script(), true}};
    }

    std::vector<shell::CommandSpec> commands() const override {
        return shell::command_specs(opener_commands());
    }

    // The addresses the extension may hand to the desktop, granted with its default set.
    void add_permissions(shell::access::ModuleRules& rules) const override {
        const std::string identifier = "allow-default-urls";
        std::vector<shell::access::ScopeEntry> urls;
        for (const char* pattern : {"mailto:*", "tel:*", "http://*", "https://*"}) {
            urls.push_back(nlohmann::json::object({{"url", pattern}}));
        }
        // The two empty command lists make this a pure scope permission, which resolution puts
        // into the module's scope instead of a per-command one.
        rules.permissions[identifier] = {identifier, {}, {}, std::move(urls), std::nullopt};
        // The rules must arrive with default_set already filled, since it is dereferenced here.
        rules.default_set->permissions.push_back(identifier);
    }

    bool handle(shell::ModuleCall& call) override {
        return shell::run_command(opener_commands(), call);
    }

    std::string external_address_command() const override { return "open_url"; }
    // A scheme added here also needs a pattern in add_permissions(), or the default scope will not
    // cover it.
    std::vector<std::string> external_link_schemes() const override {
        return {"http", "https", "mailto", "tel"};
    }
};
} // namespace

std::unique_ptr<shell::Module> make_link_opener() {
    return std::make_unique<LinkOpener>();
}

std::string page_api_script() {
    return std::string(scripts::page_api);
}

} // namespace opener
