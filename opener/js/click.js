(function () {
  var schemes = ["http:", "https:", "mailto:", "tel:"];
  window.addEventListener("click", function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var anchor = event.composedPath().find(function (node) {
      return typeof node.nodeName === "string" && node.nodeName.toUpperCase() === "A";
    });
    if (!anchor || !anchor.href) return;
    if (!(anchor.target === "_blank" || event.ctrlKey || event.shiftKey)) return;
    var url = new URL(anchor.href);
    // An opaque origin ("null") is never the page's own, even when the page's is opaque too.
    if (url.origin !== "null" && url.origin === window.location.origin) return;
    if (schemes.indexOf(url.protocol) < 0) return;
    // Elsewhere than on built-in pages, the engine's own new window for this link lets the
    // shell see that the user clicked it, which no call of the page's can show.
    if (anchor.target === "_blank" && window.location.origin !== __BUILTIN_ORIGIN__) return;
    event.preventDefault();
    window.__SHELL__.core
      .invoke("plugin:opener|open_url", { url: url.toString() })
      .catch(function () {});
  });
})();
