/*
 * Chooses a folder for printed files and puts it into a print operation's settings as the output
 * directory, unless those settings already name an output file.
 */
#include "folders/print_folder.hpp"

#include "folders/directories.hpp"
#include "shell/gobject.hpp"

#include <glib.h>

namespace shell {

std::string print_folder() {
    const DesktopFolders desktop = current_desktop_folders();
    if (desktop.document) {
        return *desktop.document;
    }
    GString_ptr documents(g_build_filename(desktop.home.c_str(), "Documents", nullptr));
    if (g_file_test(documents.get(), G_FILE_TEST_IS_DIR)) {
        return documents.get();
    }
    return desktop.home;
}

void offer_print_folder(WebKitPrintOperation* operation) {
    GtkPrintSettings* kept = webkit_print_operation_get_print_settings(operation);
    // Works on a copy or on fresh settings, so nothing reaches the operation until the last call
    // hands them over; the early return leaves it as it was.
    GRef<GtkPrintSettings> settings =
        kept ? adopt(gtk_print_settings_copy(kept)) : adopt(gtk_print_settings_new());
    if (gtk_print_settings_get(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI) != nullptr) {
        return; // a file already chosen for this operation stays
    }
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_DIR, print_folder().c_str());
    webkit_print_operation_set_print_settings(operation, settings.get());
}

} // namespace shell
