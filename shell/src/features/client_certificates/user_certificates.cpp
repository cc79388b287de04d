#include "client_certificates/user_certificates.hpp"

#include <gnutls/gnutls.h>
#include <gnutls/pkcs11.h>
#include <gnutls/x509.h>
#include <memory>
#include <set>
#include <span>

namespace shell {

namespace {

struct GnutlsFree {
    void operator()(void* memory) const { gnutls_free(memory); }
};
using GnutlsText = std::unique_ptr<char, GnutlsFree>;

// The objects one listing found, freed with it.
class ObjectList {
  public:
    ObjectList(const std::string& token_uri, unsigned flags) {
        if (gnutls_pkcs11_obj_list_import_url4(&objects_, &count_, token_uri.c_str(), flags) < 0) {
            objects_ = nullptr;
            count_ = 0;
        }
    }
    ~ObjectList() {
        for (gnutls_pkcs11_obj_t object : all()) {
            gnutls_pkcs11_obj_deinit(object);
        }
        gnutls_free(objects_);
    }
    ObjectList(const ObjectList&) = delete;
    ObjectList& operator=(const ObjectList&) = delete;
    std::span<gnutls_pkcs11_obj_t> all() { return {objects_, count_}; }

  private:
    gnutls_pkcs11_obj_t* objects_ = nullptr;
    unsigned count_ = 0;
};

std::string object_id(gnutls_pkcs11_obj_t object) {
    unsigned char id[128];
    size_t size = sizeof id;
    if (gnutls_pkcs11_obj_get_info(object, GNUTLS_PKCS11_OBJ_ID, id, &size) < 0) {
        return {};
    }
    return std::string(reinterpret_cast<char*>(id), size);
}

std::string token_label(gnutls_pkcs11_obj_t object) {
    char label[256];
    size_t size = sizeof label;
    if (gnutls_pkcs11_obj_get_info(object, GNUTLS_PKCS11_OBJ_TOKEN_LABEL, label, &size) < 0) {
        return {};
    }
    return label;
}

std::string percent_encoded(const std::string& bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char byte : bytes) {
        out += '%';
        out += digits[byte >> 4];
        out += digits[byte & 15];
    }
    return out;
}

std::string names(gnutls_x509_crt_t certificate, bool issuer) {
    gnutls_datum_t text{};
    const int got = issuer ? gnutls_x509_crt_get_issuer_dn3(certificate, &text, 0)
                           : gnutls_x509_crt_get_dn3(certificate, &text, 0);
    if (got < 0) {
        return {};
    }
    std::string out(reinterpret_cast<char*>(text.data), text.size);
    gnutls_free(text.data);
    return out;
}

bool is_authority(gnutls_x509_crt_t certificate) {
    unsigned critical = 0;
    return gnutls_x509_crt_get_basic_constraints(certificate, &critical, nullptr, nullptr) > 0;
}

void read_token(const std::string& token_uri, std::vector<UserCertificate>& found) {
    unsigned flags = 0;
    if (gnutls_pkcs11_token_get_flags(token_uri.c_str(), &flags) < 0 ||
        (flags & GNUTLS_PKCS11_TOKEN_TRUSTED) != 0) {
        return; // a trust store: its certificates vouch for servers, nobody proves them
    }
    // A token that wants its PIN first shows its private keys only after it; the key of its
    // certificate is then looked for by the certificate's id when it is used.
    const bool keys_hidden = (flags & GNUTLS_PKCS11_TOKEN_LOGIN_REQUIRED) != 0;
    std::set<std::string> key_ids;
    ObjectList keys(token_uri, GNUTLS_PKCS11_OBJ_FLAG_PRIVKEY);
    for (gnutls_pkcs11_obj_t key : keys.all()) {
        key_ids.insert(object_id(key));
    }
    ObjectList certificates(token_uri, GNUTLS_PKCS11_OBJ_FLAG_CRT);
    for (gnutls_pkcs11_obj_t object : certificates.all()) {
        const std::string id = object_id(object);
        if (id.empty() || (!keys_hidden && !key_ids.contains(id))) {
            continue;
        }
        gnutls_x509_crt_t certificate = nullptr;
        if (gnutls_x509_crt_init(&certificate) < 0) {
            continue;
        }
        std::unique_ptr<gnutls_x509_crt_int, decltype(&gnutls_x509_crt_deinit)> held(
            certificate, gnutls_x509_crt_deinit);
        char* uri = nullptr;
        if (gnutls_x509_crt_import_pkcs11(certificate, object) < 0 || is_authority(certificate) ||
            gnutls_pkcs11_obj_export_url(object, GNUTLS_PKCS11_URL_GENERIC, &uri) < 0) {
            continue;
        }
        GnutlsText certificate_uri(uri);
        found.push_back({certificate_uri.get(),
                         token_uri + ";id=" + percent_encoded(id) + ";type=private",
                         names(certificate, false), names(certificate, true),
                         gnutls_x509_crt_get_expiration_time(certificate), token_label(object)});
    }
}

} // namespace

std::vector<UserCertificate> find_user_certificates() {
    std::vector<UserCertificate> found;
    for (unsigned seq = 0;; ++seq) {
        char* uri = nullptr;
        if (gnutls_pkcs11_token_get_url(seq, GNUTLS_PKCS11_URL_GENERIC, &uri) < 0) {
            break;
        }
        GnutlsText token_uri(uri);
        read_token(token_uri.get(), found);
    }
    return found;
}

std::string short_name(const std::string& distinguished_name) {
    // RFC 4514 text: "CN=Ada Lovelace,O=Zelnor", commas inside values escaped with '\'.
    std::size_t start = 0;
    while (start < distinguished_name.size()) {
        std::size_t end = start;
        while (end < distinguished_name.size() && distinguished_name[end] != ',') {
            end += distinguished_name[end] == '\\' ? 2 : 1;
        }
        const std::string part = distinguished_name.substr(start, end - start);
        if (part.rfind("CN=", 0) == 0) {
            std::string value;
            for (std::size_t i = 3; i < part.size(); ++i) {
                if (part[i] == '\\' && i + 1 < part.size()) {
                    ++i;
                }
                value += part[i];
            }
            return value;
        }
        start = end + 1;
    }
    return distinguished_name;
}

} // namespace shell
