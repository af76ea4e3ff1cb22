// A run's keys in the page, as key scripts (the same text `--keys` plays and
// `--save-keys` writes natively):
// - given in the page's address, `#keys=` and the script compressed
//   (deflate-raw, then base64url), or the script itself (URL-encoded): played
//   from the start on machine time, exactly as natively;
// - a `.keys` file dropped on the page: the page opens again with it in its
//   address, so the run starts over with it, and the address shares it;
// - the keys of this run, saved: "Save keys" (or F7) offers them as a file
//   and as an address that replays them.
"use strict";

(function () {
  const page = window.wavePage;
  const program = document.body.dataset.command || document.body.dataset.program || "program";
  const MAX_SCRIPT_BYTES = 16 << 20;  // as the native --keys @FILE
  const MAX_ADDRESS_CHARS = 2000000;  // what the browsers keep of an address

  function base64url(bytes) {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  }

  function fromBase64url(text) {
    const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  async function through(bytes, stream) {
    return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer());
  }

  // The script as the address carries it: compressed where the browser can.
  async function addressOf(text) {
    const bytes = new TextEncoder().encode(text);
    if (!window.CompressionStream) return encodeURIComponent(text);
    return base64url(await through(bytes, new CompressionStream("deflate-raw")));
  }

  // The address's script: compressed, or else the text itself.
  async function scriptOf(value) {
    if (/^[A-Za-z0-9_-]+$/.test(value) && window.DecompressionStream) {
      try {
        const bytes = await through(fromBase64url(value), new DecompressionStream("deflate-raw"));
        return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
      } catch (e) {
        // not compressed: the script itself
      }
    }
    try {
      return decodeURIComponent(value);
    } catch (e) {
      return value;
    }
  }

  // #keys=VALUE, up to the next & (frame-hashes=N may follow).
  const given = /(?:^|[#&])keys=([^&]*)/.exec(location.hash);
  let script = "";
  page.beforeStart.push(async () => {
    if (!given) return;
    script = await scriptOf(given[1]);
  });
  page.onStart.push(() => {
    if (!script) return;
    const size = Module.lengthBytesUTF8(script) + 1;
    const at = Module._malloc(size);
    Module.stringToUTF8(script, at, size);
    Module._web_set_keys(at);
    Module._free(at);
  });

  // A dropped .keys file: the page again, the script in its address.
  page.takeKeysFile = function (file) {
    if (file.size > MAX_SCRIPT_BYTES) {
      page.note(file.name + " is too large for a key script (at most 16 MiB): not played.");
      return;
    }
    file.text().then(addressOf).then((value) => {
      if (value.length > MAX_ADDRESS_CHARS) {
        page.note(file.name + " is too long to carry in the page's address: not played.");
        return;
      }
      const hashes = /(?:^|[#&])(frame-hashes=\d+)/.exec(location.hash);
      location.hash = "keys=" + value + (hashes ? "&" + hashes[1] : "");
      location.reload();
    });
  };

  // --- Saving this run's keys.
  const FILE = program + "-run.keys";
  const line = document.createElement("p");
  line.id = "saved-keys";
  line.hidden = true;
  document.getElementById("status").after(line);
  let url = "";

  async function save() {
    if (!page.isReady()) return;  // nothing has run yet
    const text = Module.UTF8ToString(Module._web_saved_keys());
    if (!text) return;
    if (url) URL.revokeObjectURL(url);
    url = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
    const file = document.createElement("a");
    file.href = url;
    file.download = FILE;
    file.textContent = FILE;
    file.id = "saved-keys-file";
    const address = document.createElement("a");
    address.href = location.href.replace(/#.*$/, "") + "#keys=" + await addressOf(text);
    address.textContent = "its address";
    address.id = "saved-keys-address";
    line.hidden = false;
    line.replaceChildren("Saved keys: ", file, " (replay: " + program + " --keys @" + FILE + "), or ",
                         address, " to share the run.");
    page.savedKeys = text;
  }
  page.saveKeys = save;

  const button = document.createElement("button");
  button.type = "button";
  button.className = "save-keys";
  button.textContent = "Save keys";
  button.tabIndex = -1;  // the keyboard's keys stay the program's
  button.title = "Save the keys of this run as a key script (F7)";
  button.addEventListener("click", save);
  document.getElementById("keys").appendChild(button);
  window.addEventListener("keydown", (e) => {
    if (e.code !== "F7" || e.repeat) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    save();
  }, true);
})();
