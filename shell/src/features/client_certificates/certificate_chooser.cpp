#include "client_certificates/certificate_chooser.hpp"

#include "dialogs/question_dialog.hpp"

#include <utility>

namespace shell {

namespace {

GtkWidget* wrapped_label(const std::string& markup, bool dim = false) {
    GtkWidget* label = gtk_label_new(nullptr);
    gtk_label_set_markup(GTK_LABEL(label), markup.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    if (dim) {
        gtk_style_context_add_class(gtk_widget_get_style_context(label), "dim-label");
    }
    return label;
}

std::string escaped(const std::string& text) {
    GString_ptr out(g_markup_escape_text(text.c_str(), -1));
    return out.get();
}

GtkWidget* certificate_row(const UserCertificate& certificate) {
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_container_set_border_width(GTK_CONTAINER(box), 6);
    const bool expired = certificate.expires != 0 && certificate.expires < std::time(nullptr);
    gtk_box_pack_start(GTK_BOX(box),
                       wrapped_label("<b>" + escaped(short_name(certificate.subject)) + "</b>"),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), wrapped_label(escaped(certificate.subject), true), FALSE,
                       FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box),
                       wrapped_label("Issued by " + escaped(short_name(certificate.issuer)) +
                                         (expired ? " · expired " : " · expires ") +
                                         escaped(expiry_date(certificate.expires)) + " · on " +
                                         escaped(certificate.token),
                                     true),
                       FALSE, FALSE, 0);
    return box;
}

} // namespace

std::string expiry_date(std::time_t expires) {
    GDateTime* when = g_date_time_new_from_unix_local(expires);
    if (when == nullptr) {
        return "on an unknown date";
    }
    GString_ptr text(g_date_time_format(when, "%-d %B %Y"));
    g_date_time_unref(when);
    return text ? text.get() : "";
}

CertificateChooser::CertificateChooser(GtkWindow* parent, const std::string& host,
                                       const std::vector<UserCertificate>& certificates,
                                       Chosen chosen)
    : chosen_(std::move(chosen)) {
    dialog_ = retain(gtk_dialog_new_with_buttons("Choose a certificate", parent, GtkDialogFlags{},
                                                 "_Cancel", GTK_RESPONSE_CANCEL, "C_hoose",
                                                 GTK_RESPONSE_ACCEPT, nullptr));
    GtkDialog* dialog = GTK_DIALOG(dialog_.get());
    make_question_of(parent, dialog_.get());

    GtkWidget* area = gtk_dialog_get_content_area(dialog);
    gtk_container_set_border_width(GTK_CONTAINER(area), 12);
    gtk_box_set_spacing(GTK_BOX(area), 12);
    gtk_box_pack_start(
        GTK_BOX(area),
        wrapped_label("<b>" + escaped(host) + " asks for a certificate to identify you.</b>"),
        FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(area),
                       wrapped_label("Choose one of yours, or Cancel to go on without."), FALSE,
                       FALSE, 0);

    list_ = gtk_list_box_new();
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(list_), GTK_SELECTION_BROWSE);
    for (const UserCertificate& certificate : certificates) {
        gtk_container_add(GTK_CONTAINER(list_), certificate_row(certificate));
    }
    gtk_list_box_select_row(GTK_LIST_BOX(list_),
                            gtk_list_box_get_row_at_index(GTK_LIST_BOX(list_), 0));
    // A double click or Enter on a row chooses it.
    g_signal_connect(list_, "row-activated",
                     G_CALLBACK(+[](GtkListBox*, GtkListBoxRow*, gpointer data) {
                         gtk_dialog_response(GTK_DIALOG(data), GTK_RESPONSE_ACCEPT);
                     }),
                     dialog);
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(scrolled), TRUE);
    gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(scrolled), 320);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(scrolled), list_);
    gtk_box_pack_start(GTK_BOX(area), scrolled, TRUE, TRUE, 0);

    gtk_dialog_set_default_response(dialog, GTK_RESPONSE_ACCEPT);
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), this);
    gtk_widget_show_all(dialog_.get());
    gtk_widget_grab_focus(GTK_WIDGET(gtk_list_box_get_selected_row(GTK_LIST_BOX(list_))));
    gtk_window_present(GTK_WINDOW(dialog_.get()));
}

CertificateChooser::~CertificateChooser() {
    g_signal_handlers_disconnect_by_data(dialog_.get(), this);
    gtk_widget_destroy(dialog_.get());
}

void CertificateChooser::on_response(GtkDialog*, int response, gpointer data) {
    auto* self = static_cast<CertificateChooser*>(data);
    std::optional<std::size_t> choice;
    GtkListBoxRow* row = gtk_list_box_get_selected_row(GTK_LIST_BOX(self->list_));
    // Any way out but Choose (Cancel, Escape, the window's close button) chooses none.
    if (response == GTK_RESPONSE_ACCEPT && row != nullptr) {
        choice = static_cast<std::size_t>(gtk_list_box_row_get_index(row));
    }
    if (auto chosen = std::exchange(self->chosen_, nullptr)) {
        chosen(choice); // may destroy this dialog
    }
}

} // namespace shell
