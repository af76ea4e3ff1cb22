// The page's side of the web host (host/web): the console's text, the canvas,
// the keys, and a dropped picture.
"use strict";

(function () {
  const consoleText = document.getElementById("console");
  const canvas = document.getElementById("screen");
  const status = document.getElementById("status");
  const drop = document.getElementById("drop");
  const context = canvas.getContext("2d");
  let graphics = false;
  let running = false;

  // KeyboardEvent.code to the PC keyboard's key: {make, extended, keystroke}, read
  // once from the machine's own key table (pc/set1_keys.h, through web_key_table).
  // keystroke: -2 the key types text, -1 none, 0 ASCII 0 with the scan code,
  // else the ASCII code the key itself gives.
  let keys = null;
  function keyTable() {
    if (keys === null) {
      keys = {};
      let at = Module._web_key_table(), text = "";
      for (let c; (c = Module.HEAPU8[at]) !== 0; at++) text += String.fromCharCode(c);
      for (const line of text.split("\n")) {
        const [code, make, extended, keystroke] = line.split(" ");
        if (code) keys[code] = { make: +make, extended: extended === "1", keystroke: +keystroke };
      }
    }
    return keys;
  }

  // The keystroke's ASCII code, or -1 for none.
  function asciiOf(event, key) {
    if (key && key.keystroke === -1) return -1;
    if (key && key.keystroke > 0) return key.keystroke;
    if (event.ctrlKey && /^Key[A-Z]$/.test(event.code)) return event.code.charCodeAt(3) - 64;
    if (event.key.length === 1) {
      const c = event.key.charCodeAt(0);
      return c >= 32 && c <= 126 ? c : -1;  // the console takes plain ASCII only
    }
    return 0;
  }

  function onKey(event, down) {
    if (!running || !window.Module || !Module._web_key_down) return;
    if (event.ctrlKey && !(/^Key[A-Z]$/.test(event.code))) return;  // the browser's own
    const key = keyTable()[event.code];
    const make = key ? key.make : 0, extended = key && key.extended ? 1 : 0;
    const ascii = down ? asciiOf(event, key) : -1;
    if (make === 0 && ascii < 0) return;
    event.preventDefault();
    if (down) {
      Module._web_key_down(make, extended, ascii);
    } else {
      Module._web_key_up(make, extended);
    }
  }
  window.addEventListener("keydown", (e) => onKey(e, true));
  window.addEventListener("keyup", (e) => onKey(e, false));

  // The newest frame, drawn once per display refresh.
  function draw() {
    if (graphics && Module._web_take_frame) {
      const rgba = Module._web_take_frame();
      if (rgba !== 0) {
        const pixels = new Uint8ClampedArray(Module.HEAPU8.buffer, rgba, 320 * 200 * 4);
        context.putImageData(new ImageData(pixels, 320, 200), 0, 0);
        window.wavePage.framesDrawn++;
      }
    }
    requestAnimationFrame(draw);
  }

  window.wavePage = {
    framesDrawn: 0,
    write(text) { consoleText.textContent += text; },
    diagnostic(text) { status.textContent = text.trim(); },
    setMode(isGraphics) {
      graphics = isGraphics;
      canvas.hidden = !isGraphics;
      consoleText.hidden = isGraphics;
      drop.hidden = true;
      status.textContent = isGraphics ? "+ and − change the wave, Esc ends." : "";
    },
    ended(code) {
      running = false;
      graphics = false;
      canvas.hidden = true;
      consoleText.hidden = false;
      status.textContent = "The program has ended (status " + code + "). Reload the page to run it again.";
      document.body.dataset.ended = String(code);
    },
  };

  window.Module = {
    print: (text) => window.wavePage.write(text + "\n"),
    printErr: (text) => console.warn(text),
    onRuntimeInitialized() {
      running = true;
      status.textContent = "";
      requestAnimationFrame(draw);
    },
    onAbort(what) {
      running = false;
      status.textContent = "The program stopped: " + what;
    },
  };

  // A picture of the user's own, waved in place of the bundled one.
  document.addEventListener("dragover", (e) => { e.preventDefault(); document.body.classList.add("dragging"); });
  document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
  document.addEventListener("drop", (e) => {
    e.preventDefault();
    document.body.classList.remove("dragging");
    const file = e.dataTransfer.files[0];
    if (!file || !window.Module.FS) return;
    file.arrayBuffer().then((data) => {
      Module.FS.writeFile("/classifi.pcx", new Uint8Array(data));
      drop.textContent = "Dropped " + file.name + ": it is waved when you press a key.";
    });
  });
})();
