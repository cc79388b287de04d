// The page scripts run in a bare script engine against stand-ins for the few page objects they
// touch; the real engine and pages are covered by the end-to-end tests.

#include "opener/link_opener.hpp"
#include "shell/gobject.hpp"

#include <gtest/gtest.h>
#include <jsc/jsc.h>

namespace opener {
namespace {

// Evaluates the opener's injected page scripts in a bare JavaScriptCore context and compares what
// they do, as JSON text, with literal expectations. A test builds one Script, evaluates a fixture
// that defines the page objects, then the script under test, then small probe expressions; the
// last test leaves the fixture out on purpose. The fixture has to come first, because the scripts
// find addEventListener and window.__SHELL__ on the window when they run. Globals outlive each run
// call on the same Script, so a probe sees the listeners and recorded calls that earlier code left
// behind.
class Script {
  public:
    // A bare context has no window, so the global object is published under that name. From then
    // on window.x and plain x are the same variable, which the fixtures rely on.
    Script() : context_(shell::adopt(jsc_context_new())) { run("var window = this;"); }

    // The value as JSON text, or "throws: MESSAGE".
    std::string run(const std::string& code) {
        auto value = shell::adopt(jsc_context_evaluate(context_.get(), code.c_str(), -1));
        // A script error does not surface in C++ by itself: it stays on the context. The message
        // is copied before the clear, which drops the context's hold on the exception, and without
        // the clear the next run would report the same error again.
        if (JSCException* thrown = jsc_context_get_exception(context_.get())) {
            std::string message = std::string("throws: ") + jsc_exception_get_message(thrown);
            jsc_context_clear_exception(context_.get());
            return message;
        }
        // A string keeps its JSON quotes, so a click that yields ignored is compared with
        // "ignored", quotes included. A value JSON cannot express gives null here and is reported
        // as undefined.
        shell::GString_ptr json(jsc_value_to_json(value.get(), 0));
        return json ? json.get() : "undefined";
    }

  private:
    shell::GRef<JSCContext> context_;
};

constexpr const char* kClickPage = R"js(
var listeners = [];
window.addEventListener = function (type, listener) { listeners.push({ type: type, listener: listener }); };
window.location = { origin: "app://localhost" };
var invoked;
window.__SHELL__ = { core: { invoke: function (command, args) {
  invoked.push([command, args]);
  return Promise.reject("Command plugin:opener|open_url not allowed by ACL");
} } };
// Just enough of the browser's URL for these tests.
function URL(href) {
  var parts = /^([a-zA-Z][a-zA-Z0-9+.-]*:)(\/\/([^\/?#]*))?/.exec(href);
  if (!parts) throw new TypeError("not a valid URL: " + href);
  this.href = href;
  this.protocol = parts[1].toLowerCase();
  this.origin = /^(https?|app):$/.test(this.protocol) ? this.protocol + "//" + parts[3] : "null";
}
URL.prototype.toString = function () { return this.href; };
function anchor(href, target, name) { return { nodeName: name || "A", href: href, target: target || "" }; }
var span = { nodeName: "SPAN" }, body = { nodeName: "BODY" }, doc = { nodeName: "#document" };
function click(path, init) {
  var event = { button: 0, metaKey: false, altKey: false, ctrlKey: false, shiftKey: false,
                defaultPrevented: false };
  Object.assign(event, init || {});
  event.preventDefault = function () { event.defaultPrevented = true; };
  event.composedPath = function () { return path.concat([doc, window]); };
  invoked = [];
  try {
    listeners[0].listener(event);
  } catch (error) {
    return "error";
  }
  if (invoked.length === 0) return event.defaultPrevented ? "prevented only" : "ignored";
  if (!event.defaultPrevented) return "invoked without cancelling";
  return invoked.map(function (call) { return call[0] + " " + JSON.stringify(call[1]); }).join();
}
)js";

TEST(OpenerClickScript, InterceptsOnlyQualifyingLinkClicks) {
    Script page;
    page.run(kClickPage);
    page.run(make_link_opener()->page_scripts().at(0).source);
    ASSERT_EQ(page.run("listeners.map(function (l) { return l.type; })"), R"js(["click"])js");

    const auto opens = [](const std::string& url) {
        return "\"plugin:opener|open_url {\\\"url\\\":\\\"" + url + "\\\"}\"";
    };
    struct Case {
        std::string click;
        std::string outcome;
    };
    const std::vector<Case> cases{
        {R"js(click([anchor("https://other.example/x", "_blank"), body]))js",
         opens("https://other.example/x")},
        {R"js(click([anchor("https://other.example/x"), body]))js", R"js("ignored")js"},
        {R"js(click([anchor("https://other.example/x")], { ctrlKey: true }))js",
         opens("https://other.example/x")},
        {R"js(click([anchor("https://other.example/x")], { shiftKey: true }))js",
         opens("https://other.example/x")},
        {R"js(click([anchor("https://other.example/x", "_blank")], { altKey: true }))js",
         R"js("ignored")js"},
        {R"js(click([anchor("https://other.example/x", "_blank")], { metaKey: true }))js",
         R"js("ignored")js"},
        {R"js(click([anchor("https://other.example/x", "_blank")], { button: 1 }))js",
         R"js("ignored")js"},
        {R"js(click([anchor("https://other.example/x", "_blank")], { defaultPrevented: true }))js",
         R"js("prevented only")js"},
        {R"js(click([anchor("https://other.example/x", "_top")]))js", R"js("ignored")js"},
        {R"js(click([anchor("app://localhost/page", "_blank")]))js", R"js("ignored")js"},
        {R"js(click([anchor("http://app.example/page", "_blank")]))js",
         opens("http://app.example/page")},
        {R"js(click([anchor("mailto:someone@example.com", "_blank")]))js",
         opens("mailto:someone@example.com")},
        {R"js(click([anchor("tel:+49301234567", "_blank")]))js", opens("tel:+49301234567")},
        {R"js(click([anchor("ftp://other.example/f", "_blank")]))js", R"js("ignored")js"},
        {R"js(click([anchor("file:///etc/passwd", "_blank")]))js", R"js("ignored")js"},
        {R"js(click([anchor("javascript:alert(1)", "_blank")]))js", R"js("ignored")js"},
        {R"js(click([span, anchor("https://other.example/in", "_blank"), body]))js",
         opens("https://other.example/in")},
        {R"js(click([anchor("https://other.example/svg", "_blank", "a")]))js",
         opens("https://other.example/svg")},
        {R"js(click([span, body]))js", R"js("ignored")js"},
        {R"js(click([anchor("", "_blank")]))js", R"js("ignored")js"},
        {R"js(click([anchor("not a url", "_blank")]))js", R"js("error")js"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(page.run(c.click), c.outcome) << c.click;
    }

    // Elsewhere than on built-in pages, every such link is left to the engine, whose own
    // navigation or new window shows the shell that the user clicked; a page whose own origin
    // is opaque is elsewhere too.
    const std::vector<Case> remote{
        {R"js(click([anchor("https://other.example/x", "_blank"), body]))js", R"js("ignored")js"},
        {R"js(click([anchor("mailto:someone@example.com", "_blank")]))js", R"js("ignored")js"},
        {R"js(click([anchor("https://other.example/x")], { ctrlKey: true }))js",
         R"js("ignored")js"},
        {R"js(click([anchor("mailto:a@example.com")], { shiftKey: true }))js", R"js("ignored")js"},
    };
    for (const char* origin : {"https://app.example", "null"}) {
        page.run("window.location = { origin: \"" + std::string(origin) + "\" };");
        for (const auto& c : remote) {
            EXPECT_EQ(page.run(c.click), c.outcome) << origin << ": " << c.click;
        }
    }
}

// settled holds the outcomes in the order they arrive. undefined is stored as text because JSON
// writes it as null inside an array, which would hide the difference between the two.
constexpr const char* kApiPage = R"js(
var calls = [], settled = [];
var replies = { "plugin:opener|open_url": Promise.resolve(null) };
window.__SHELL__ = { core: { invoke: function (command, args) {
  calls.push([command, args]);
  if (args.url === "refused") return Promise.reject("Not allowed to open url refused");
  return Promise.resolve(command === "plugin:opener|reveal_item_in_dir" ? "shown" : null);
} } };
function record(promise) {
  promise.then(function (value) { settled.push(["ok", value === undefined ? "undefined" : value]); },
               function (error) { settled.push(["error", error]); });
}
)js";

TEST(OpenerPageApi, AddsAHiddenReadOnlyOpenerToThePageApi) {
    Script page;
    page.run(kApiPage);
    page.run(page_api_script());
    EXPECT_EQ(page.run(R"js(var d = Object.getOwnPropertyDescriptor(window.__SHELL__, "opener");
                         [d.enumerable, d.writable, d.configurable, Object.keys(window.__SHELL__)])js"),
              R"js([false,false,false,["core"]])js");
    // Outside strict mode, writing to a read-only property is silently ignored, so the proof is
    // the typeof check that follows. Had the first assignment worked, that check would report a
    // thrown error.
    page.run("window.__SHELL__.opener = null; window.__SHELL__.opener.openUrl = null;");
    EXPECT_EQ(page.run("typeof window.__SHELL__.opener.openUrl"), R"js("function")js");

    // Nothing waits for the promises: the test counts on the engine having run their reactions
    // before the later run reads settled.
    page.run(R"js(var o = window.__SHELL__.opener;
      record(o.openUrl("https://a.example"));
      record(o.openUrl("https://a.example", "firefox"));
      record(o.openUrl("refused"));
      record(o.openPath("/tmp/x"));
      record(o.revealItemInDir("/tmp/one"));
      record(o.revealItemInDir(["/tmp/one", "/tmp/two"]));)js");
    // Without a program the with key is absent rather than null, and a single path is wrapped in
    // an array.
    EXPECT_EQ(page.run("calls"),
              R"js([["plugin:opener|open_url",{"url":"https://a.example"}],)js"
              R"js(["plugin:opener|open_url",{"url":"https://a.example","with":"firefox"}],)js"
              R"js(["plugin:opener|open_url",{"url":"refused"}],)js"
              R"js(["plugin:opener|open_path",{"path":"/tmp/x"}],)js"
              R"js(["plugin:opener|reveal_item_in_dir",{"paths":["/tmp/one"]}],)js"
              R"js(["plugin:opener|reveal_item_in_dir",{"paths":["/tmp/one","/tmp/two"]}]])js");
    // openUrl and openPath turn the null reply into undefined, revealItemInDir passes its reply
    // on, and a refusal arrives unchanged.
    EXPECT_EQ(page.run("settled"), R"js([["ok","undefined"],["ok","undefined"],)js"
                                   R"js(["error","Not allowed to open url refused"],)js"
                                   R"js(["ok","undefined"],["ok","shown"],["ok","shown"]])js");
}

TEST(OpenerPageApi, DoesNothingWithoutThePageApi) {
    Script page;
    // This also shows that the script does not throw, since an error would come back as "throws:
    // ".
    EXPECT_EQ(page.run(page_api_script()), "undefined");
    EXPECT_EQ(page.run("typeof window.__SHELL__"), R"js("undefined")js");
}

} // namespace
} // namespace opener
