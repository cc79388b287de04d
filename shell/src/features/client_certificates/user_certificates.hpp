#pragma once
// The user's own certificates: those on the PKCS#11 tokens the desktop registers through
// p11-kit (smart cards, soft tokens) that come with a private key to prove them.

#include <ctime>
#include <string>
#include <vector>

namespace shell {

struct UserCertificate {
    std::string certificate_uri; // pkcs11: addresses, as the TLS layer opens them
    std::string key_uri;
    std::string subject; // distinguished names, as RFC 4514 writes them
    std::string issuer;
    std::time_t expires = 0;
    std::string token; // the label the token shows, such as the card's name
};

// Reads every registered token. It may wait on card readers, so it belongs off the main
// thread. Certificates of authorities and of trust stores are left out: they prove nobody.
std::vector<UserCertificate> find_user_certificates();

// The certificate's common name where it has one, else the whole subject.
std::string short_name(const std::string& distinguished_name);

} // namespace shell
