#include "web_context.hpp"

#include "assets/serve_builtin_asset.hpp"
#include "folders/user_folders.hpp"
#include "recovery/page_recovery.hpp"
#include "spelling_languages.hpp"

#include <glib.h>
#include <libsoup/soup.h>

namespace shell {

namespace {

void serve_builtin(WebKitURISchemeRequest* request, gpointer data) {
    // The shell's pages come first, so an error page can be served even by an application that has
    // no built-in assets.
    if (PageRecovery::serve(request)) {
        return;
    }
    const auto* description = static_cast<const ApplicationDescription*>(data);
    if (!description->assets) {
        GError_ptr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND,
                                             "this application has no built-in content"));
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    AssetResponse answer = serve_builtin_asset(*description->assets, description->security,
                                               uri ? uri : "", builtin_origin);

    // The bytes are copied out of the answer, and the stream holds its own reference to them.
    // Dropping ours here leaves the stream as their owner, so the body outlives this function if
    // the engine reads it later.
    auto* body = g_bytes_new(answer.body.data(), answer.body.size());
    GRef<GInputStream> stream = adopt(g_memory_input_stream_new_from_bytes(body));
    g_bytes_unref(body);
    GRef<WebKitURISchemeResponse> response = adopt(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(answer.body.size())));
    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(answer.status),
                                          nullptr);
    webkit_uri_scheme_response_set_content_type(response.get(), answer.content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // The engine takes a response's type from these headers once they are set; without it
    // here, nosniff would refuse the built-in style sheets and scripts.
    // Engine: WebKitGTK 2.50 (seen with 2.50.6) then ignores the type set above; once it keeps
    // it, the header need not repeat it.
    soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
    for (const auto& [name, value] : answer.headers) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers); // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

} // namespace

ContextOptions context_options(const WindowSettings& settings) {
    return {settings.incognito, settings.proxy_url};
}

GRef<WebKitWebContext> make_web_context(const ApplicationDescription& description,
                                        const ContextOptions& options,
                                        const std::string& web_process_folder) {
    GRef<WebKitWebsiteDataManager> data;
    if (options.ephemeral) {
        data = adopt(webkit_website_data_manager_new_ephemeral());
    } else {
        const UserFolders folders = user_folders(description.identity.identifier);
        for (const std::string& folder : {folders.data, folders.cache}) {
            if (auto kept = keep_private(folder); !kept) {
                g_warning("%s", kept.error().c_str());
            }
        }
        data = adopt(webkit_website_data_manager_new("base-data-directory", folders.data.c_str(),
                                                     "base-cache-directory", folders.cache.c_str(),
                                                     nullptr));
        const std::string cookies = folders.data + "/cookies.sqlite";
        webkit_cookie_manager_set_persistent_storage(
            webkit_website_data_manager_get_cookie_manager(data.get()), cookies.c_str(),
            WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
        // A password the user asks the engine to remember goes to the desktop's secret store.
        webkit_website_data_manager_set_persistent_credential_storage_enabled(data.get(), TRUE);
    }
    if (options.proxy) {
        WebKitNetworkProxySettings* proxy =
            webkit_network_proxy_settings_new(options.proxy->c_str(), nullptr);
        webkit_website_data_manager_set_network_proxy_settings(
            data.get(), WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
        webkit_network_proxy_settings_free(proxy);
    }

    GRef<WebKitWebContext> context =
        adopt(webkit_web_context_new_with_website_data_manager(data.get()));
    webkit_web_context_set_web_extensions_directory(context.get(), web_process_folder.c_str());
    const std::string scheme(builtin_scheme);
    webkit_web_context_register_uri_scheme(context.get(), scheme.c_str(), serve_builtin,
                                           const_cast<ApplicationDescription*>(&description),
                                           nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context.get());
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
    // Text fields are checked with the desktop's dictionaries, as browsers check them; a
    // page's spellcheck="false" turns it off where it says so.
    std::vector<const char*> languages;
    const std::vector<std::string> names = spelling_languages(g_get_language_names());
    for (const std::string& name : names) {
        languages.push_back(name.c_str());
    }
    languages.push_back(nullptr);
    webkit_web_context_set_spell_checking_languages(context.get(), languages.data());
    webkit_web_context_set_spell_checking_enabled(context.get(), TRUE);
    return context;
}

} // namespace shell
