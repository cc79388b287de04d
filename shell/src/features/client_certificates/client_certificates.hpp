#pragma once
// Answers a server that asks for the user's certificate in the TLS handshake: the user picks
// one of theirs in a dialog of the window, and types the token's PIN when the token wants it.
// The choice holds for the site's origin until the program ends; it is kept in memory only,
// and no PIN is kept at all.

#include "client_certificates/user_certificates.hpp"
#include "shell/gobject.hpp"

#include <gio/gio.h>
#include <map>
#include <memory>
#include <string>

namespace shell {

class GtkWebviewWindow;

class ClientCertificates : public std::enable_shared_from_this<ClientCertificates> {
  public:
    struct Choice {
        GRef<GTlsCertificate> certificate;
        std::string token;
    };

    // Answers the requests of the window's pages from now on.
    void watch(GtkWebviewWindow& window);

    const Choice* chosen_for(const std::string& origin) const;
    void choose(const std::string& origin, Choice choice);
    void forget(const std::string& origin);

  private:
    std::map<std::string, Choice> chosen_; // by "https://host:port"
};

} // namespace shell
