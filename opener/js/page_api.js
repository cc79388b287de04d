(function () {
  var shell = window.__SHELL__;
  if (!shell) return;

  // Members left undefined are not sent at all, so the native side sees them as absent.
  function present(args) {
    var out = {};
    Object.keys(args).forEach(function (key) {
      if (args[key] !== undefined) out[key] = args[key];
    });
    return out;
  }

  function invoke(command, args) {
    return shell.core.invoke("plugin:opener|" + command, present(args));
  }

  Object.defineProperty(shell, "opener", {
    value: Object.freeze({
      openUrl: async function (url, program) {
        await invoke("open_url", { url: url, with: program });
      },
      openPath: async function (path, program) {
        await invoke("open_path", { path: path, with: program });
      },
      revealItemInDir: async function (paths) {
        return invoke("reveal_item_in_dir", {
          paths: typeof paths === "string" ? [paths] : paths,
        });
      },
    }),
    enumerable: false,
    writable: false,
    configurable: false,
  });
})();
