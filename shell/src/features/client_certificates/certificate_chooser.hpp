#pragma once
// The dialog of a window in which the user picks the certificate a site asked for, or none.

#include "client_certificates/user_certificates.hpp"
#include "shell/gobject.hpp"

#include <functional>
#include <gtk/gtk.h>
#include <optional>
#include <string>
#include <vector>

namespace shell {

class CertificateChooser {
  public:
    // Told the index of the certificate chosen, or nothing for Cancel; once, unless the
    // dialog is destroyed first.
    using Chosen = std::function<void(std::optional<std::size_t>)>;

    CertificateChooser(GtkWindow* parent, const std::string& host,
                       const std::vector<UserCertificate>& certificates, Chosen chosen);
    ~CertificateChooser();
    CertificateChooser(const CertificateChooser&) = delete;
    CertificateChooser& operator=(const CertificateChooser&) = delete;

    // The dialog's window, which lives as long as the question is open.
    GtkWidget* widget() const { return dialog_.get(); }

  private:
    static void on_response(GtkDialog* dialog, int response, gpointer self);

    GRef<GtkWidget> dialog_; // kept valid even if its parent window destroys it first
    GtkWidget* list_ = nullptr;
    Chosen chosen_;
};

// "6 January 2027", in the user's local time.
std::string expiry_date(std::time_t expires);

} // namespace shell
