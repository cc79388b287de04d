/*
 * Runs reveal_items against fake D-Bus services on a private bus and checks what reaches them and
 * which error comes back. A test creates files, puts up a file manager, a portal, both or neither,
 * and calls reveal. That runs the blocking function on a worker thread while the test's own thread
 * iterates the main context, where FakeService::on_call records and answers each call. The records
 * are therefore filled and read on one thread and need no lock. Fakes have to exist before reveal
 * is called, and give up their names when the test ends.
 */
#include "commands.hpp"
#include "reveal.hpp"
#include "shell/gobject.hpp"
#include "test_support.hpp"

#include <future>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace opener {
namespace {

using testing::TempDir;

// GDBus checks incoming arguments against this description before it calls the handler, so a call
// with another signature than (ass) gets an error and is never recorded.
constexpr const char* kFileManagerXml = R"(<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" name="uris" direction="in"/>
      <arg type="s" name="startup_id" direction="in"/>
    </method>
  </interface>
</node>)";

// An argument of type h is an index into the descriptors that travel beside the message, not a
// descriptor itself. The handle that on_call returns has to match the declared out type o.
constexpr const char* kPortalXml = R"(<node>
  <interface name="org.freedesktop.portal.OpenURI">
    <method name="OpenDirectory">
      <arg type="s" name="parent_window" direction="in"/>
      <arg type="h" name="fd" direction="in"/>
      <arg type="a{sv}" name="options" direction="in"/>
      <arg type="o" name="handle" direction="out"/>
    </method>
  </interface>
</node>)";

// One desktop service on the private test bus, answering on the test's main context.
class FakeService {
  public:
    // Each fake has its own connection, which makes two fakes separate peers on the bus and lets
    // one vanish without affecting the other.
    FakeService(const char* bus_name, const char* object_path, const char* xml,
                std::string fail_with = {})
        : fail_with_(std::move(fail_with)) {
        shell::GError_ptr error;
        connection_ = shell::adopt(g_dbus_connection_new_for_address_sync(
            g_getenv("DBUS_SESSION_BUS_ADDRESS"),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, shell::out(error)));
        EXPECT_TRUE(connection_) << (error ? error->message : "");
        info_.reset(g_dbus_node_info_new_for_xml(xml, shell::out(error)));
        static const GDBusInterfaceVTable vtable{&FakeService::on_call, nullptr, nullptr, {}};
        // The object is registered before the name is requested, so nobody can find the name while
        // there is nothing behind it. GDBus keeps this as the handler's user data, so the fake
        // must stay at one address.
        registration_ =
            g_dbus_connection_register_object(connection_.get(), object_path, info_->interfaces[0],
                                              &vtable, this, nullptr, shell::out(error));
        EXPECT_NE(registration_, 0u) << (error ? error->message : "");
        shell::GVariant_ptr owned(g_dbus_connection_call_sync(
            connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
            "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", bus_name, 4u),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, shell::out(error)));
        EXPECT_TRUE(owned) << (error ? error->message : "");
    }

    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    // Unregistering comes first so that no further call is dispatched to this object. Closing the
    // connection is what gives up the bus name; nothing releases it separately.
    ~FakeService() {
        g_dbus_connection_unregister_object(connection_.get(), registration_);
        g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
    }

    // Each call's arguments; for a passed descriptor, the file it refers to.
    std::vector<shell::GVariant_ptr> calls;
    // Gets an entry only for calls that carry descriptors, and an empty one when the link cannot
    // be read.
    std::vector<std::string> passed_files;

  private:
    static void on_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
        auto& service = *static_cast<FakeService*>(self);
        // The arguments are only borrowed during the callback, so a reference is taken for the
        // test to read later. Recording comes before the reply, which is why calls that are
        // answered with an error count too.
        service.calls.emplace_back(g_variant_ref(parameters));
        if (GUnixFDList* fds =
                g_dbus_message_get_unix_fd_list(g_dbus_method_invocation_get_message(invocation))) {
            // g_unix_fd_list_get hands out a duplicate that belongs to the caller, hence the close
            // below. The link in /proc turns the descriptor back into a path.
            const int fd = g_unix_fd_list_get(fds, 0, nullptr);
            char target[4096] = {};
            const std::string link = "/proc/self/fd/" + std::to_string(fd);
            // readlink writes no terminating zero and returns -1 on failure, so the text is built
            // from the length, with 0 for a failure.
            const auto length = readlink(link.c_str(), target, sizeof target - 1);
            service.passed_files.emplace_back(target, length > 0 ? length : 0);
            close(fd);
        }
        if (!service.fail_with_.empty()) {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.example.Failed",
                                                       service.fail_with_.c_str());
        } else if (std::string_view(method) == "OpenDirectory") {
            // Each branch answers exactly once, as the return functions take over the invocation.
            // OpenDirectory declares an object path as its result; ShowItems declares none, for
            // which null is the empty reply.
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(o)", "/org/freedesktop/portal/desktop/request/1_1/t"));
        } else {
            g_dbus_method_invocation_return_value(invocation, nullptr);
        }
    }

    std::string fail_with_;
    shell::GRef<GDBusConnection> connection_;
    // A function pointer as deleter has no usable default, so it is given here and kept when the
    // constructor calls reset.
    std::unique_ptr<GDBusNodeInfo, decltype(&g_dbus_node_info_unref)> info_{nullptr,
                                                                            g_dbus_node_info_unref};
    guint registration_ = 0;
};

// The fake is built directly in the caller's variable, so returning it works although copying is
// deleted, and the address given to GDBus stays right.
FakeService file_manager(std::string fail_with = {}) {
    return FakeService("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                       kFileManagerXml, std::move(fail_with));
}

class RevealItems : public ::testing::Test {
  protected:
    // g_test_dbus_up also sets DBUS_SESSION_BUS_ADDRESS, which the fakes read. No service folder
    // is added, so the bus cannot start an owner for a name that no fake holds.
    static void SetUpTestSuite() {
        bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(bus_);
    }
    static void TearDownTestSuite() {
        g_test_dbus_down(bus_);
        g_object_unref(bus_);
    }

    // Runs the blocking call on a thread while this thread serves the fake services.
    static shell::Result<void> reveal(const std::vector<std::string>& paths) {
        // Called on this thread, reveal_items would wait for an answer that only this thread can
        // give. The paths are copied into the task.
        auto pending = std::async(std::launch::async, [paths] { return reveal_items(paths); });
        EXPECT_TRUE(testing::pump_until([&] {
            return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        }));
        return pending.get();
    }

    static std::string uri(const std::string& path) {
        shell::GString_ptr text(g_filename_to_uri(path.c_str(), nullptr, nullptr));
        return text.get();
    }

    TempDir dir;

  private:
    static inline GTestDBus* bus_ = nullptr;
};

TEST_F(RevealItems, FileManagerReceivesFileUrisOfTheCanonicalPaths) {
    testing::write_file(dir / "a b#%.txt", "x");
    testing::write_file(dir / "second", "x");
    // The folder has to exist, because the path sub/.. is resolved through the file system.
    ASSERT_EQ(mkdir((dir / "sub").c_str(), 0700), 0);
    auto service = file_manager();

    auto shown = reveal({dir / "sub/../a b#%.txt", dir / "second"});
    ASSERT_TRUE(shown) << shown.error();
    ASSERT_EQ(service.calls.size(), 1u);
    const gchar* startup_id = nullptr;
    GVariantIter* uris = nullptr;
    // The format as hands over an iterator that must be freed, while &s points into the recorded
    // call and is valid as long as service.calls holds it.
    g_variant_get(service.calls[0].get(), "(as&s)", &uris, &startup_id);
    std::vector<std::string> received;
    for (const gchar* item = nullptr; g_variant_iter_next(uris, "&s", &item);) {
        received.emplace_back(item);
    }
    g_variant_iter_free(uris);
    EXPECT_EQ(received, (std::vector<std::string>{uri(dir / "a b#%.txt"), uri(dir / "second")}));
    // uri uses GLib for the expected value, so one literal checks the encoding independently:
    // space, # and % become %20, %23 and %25.
    EXPECT_NE(received[0].find("a%20b%23%25.txt"), std::string::npos) << received[0];
    EXPECT_STREQ(startup_id, "");
}

TEST_F(RevealItems, WithoutAFileManagerThePortalOpensTheFirstPathsFolder) {
    testing::write_file(dir / "first", "x");
    testing::write_file(dir / "second", "x");
    FakeService portal("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                       kPortalXml);

    auto opened = reveal({dir / "first", dir / "second"});
    ASSERT_TRUE(opened) << opened.error();
    ASSERT_EQ(portal.calls.size(), 1u);
    EXPECT_STREQ(g_variant_get_type_string(portal.calls[0].get()), "(sha{sv})");
    const gchar* parent = nullptr;
    gint32 handle = -1;
    GVariant* options = nullptr;
    // @a{sv} returns a new reference, hence the unref below; &s is borrowed.
    g_variant_get(portal.calls[0].get(), "(&sh@a{sv})", &parent, &handle, &options);
    EXPECT_STREQ(parent, "");
    EXPECT_EQ(g_variant_n_children(options), 0u);
    g_variant_unref(options);
    // The descriptor refers to the first file itself, not to its folder, and the second path is
    // not sent at all.
    EXPECT_EQ(portal.passed_files, std::vector<std::string>{dir / "first"});
}

TEST_F(RevealItems, AFailingFileManagerAlsoFallsBackAndPortalErrorsAreTheReply) {
    testing::write_file(dir / "first", "x");
    auto broken = file_manager("file manager crashed");
    FakeService portal("org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                       kPortalXml, "portal said no");

    auto outcome = reveal({dir / "first"});
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "portal said no");
    // One call each: the file manager is tried once, its error gives way to the portal's, and
    // neither is asked again.
    EXPECT_EQ(broken.calls.size(), 1u);
    EXPECT_EQ(portal.calls.size(), 1u);
}

TEST_F(RevealItems, ErrorsOfTheBusAndTheFileSystemAreTheReply) {
    testing::write_file(dir / "first", "x");
    // With no fake on the bus both attempts fail, and the error of the last one, the portal, is
    // the reply.
    auto nobody = reveal({dir / "first"});
    ASSERT_FALSE(nobody);
    EXPECT_EQ(nobody.error(),
              "The name org.freedesktop.portal.Desktop was not provided by any .service files");

    // With no paths there is nothing for the portal to open: the file manager's error stands.
    auto empty = reveal({});
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error(),
              "The name org.freedesktop.FileManager1 was not provided by any .service files");

    auto service = file_manager();
    // One missing path fails the whole request before anything is sent, even though the file
    // manager is there and the first path exists.
    auto missing = reveal({dir / "first", dir / "missing"});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "No such file or directory");
    EXPECT_TRUE(service.calls.empty());
}

TEST_F(RevealItems, TheCommandAnswersThroughTheResolver) {
    testing::write_file(dir / "first", "x");
    auto service = file_manager();
    testing::ReplyCatcher catcher;
    auto resolver = catcher.resolver();
    ASSERT_TRUE(dispatch("reveal_item_in_dir",
                         nlohmann::json{{"paths", nlohmann::json::array({dir / "first"})}},
                         CommandContext{}, resolver));
    // wait iterates the main context, which also serves the fake. A dispatch that blocked this
    // thread until the file manager answered would never return.
    const auto reply = catcher.wait();
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(reply->ok) << reply->error;
    EXPECT_TRUE(reply->value.is_null());
    EXPECT_EQ(service.calls.size(), 1u);
}

} // namespace
} // namespace opener
