// The page's side of the web host (host/web): the console's text, the canvas,
// the keys (the keyboard's and the on-screen ones), the screen's size, and a
// dropped picture. The same script serves every program's page; the body's
// data-program says which (its on-screen keys and what it takes dropped).
"use strict";

(function () {
  const consoleText = document.getElementById("console");
  const canvas = document.getElementById("screen");
  const status = document.getElementById("status");
  const drop = document.getElementById("drop");
  const view = document.getElementById("view");
  const keysBar = document.getElementById("keys");
  const program = document.body.dataset.program || "wave";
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

  // --- On-screen keys: a press and a release, as the keyboard would give them.

  // [label, KeyboardEvent.code, ASCII of the keystroke (0 for none), repeats while held].
  const ON_SCREEN = {
    wave: [["Start", "Space", 32], ["+", "NumpadAdd", 43, true], ["−", "NumpadSubtract", 45, true],
           ["Esc", "Escape", 27]],
    gallery: [["←", "ArrowLeft", 0, true], ["Next", "Space", 32], ["→", "ArrowRight", 0, true],
              ["1", "Digit1", 49], ["2", "Digit2", 50], ["3", "Digit3", 51], ["4", "Digit4", 52],
              ["5", "Digit5", 53], ["6", "Digit6", 54], ["7", "Digit7", 55], ["8", "Digit8", 56],
              ["↑", "ArrowUp", 0, true], ["↓", "ArrowDown", 0, true], ["h", "KeyH", 104],
              ["a", "KeyA", 97], ["m", "KeyM", 109], ["+", "NumpadAdd", 43, true],
              ["−", "NumpadSubtract", 45, true], ["Esc", "Escape", 27]],
  };
  const REPEAT_DELAY_MS = 400, REPEAT_EVERY_MS = 100;  // as a keyboard's typematic

  function sendKey(code, ascii, down) {
    if (!running || !window.Module || !Module._web_key_down) return;
    const key = keyTable()[code];
    if (down) {
      Module._web_key_down(key.make, key.extended ? 1 : 0, ascii);
    } else {
      Module._web_key_up(key.make, key.extended ? 1 : 0);
    }
  }

  // Any other program's page (wave_add_program's plain one): Esc, which ends most.
  for (const [label, code, ascii, repeats] of ON_SCREEN[program] || [["Esc", "Escape", 27]]) {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = label;
    button.dataset.code = code;
    button.tabIndex = -1;  // the keyboard's keys stay the program's, never a button's
    let timer = 0;
    const release = (e) => {
      if (!button.classList.contains("held")) return;
      e.preventDefault();
      button.classList.remove("held");
      clearTimeout(timer);
      sendKey(code, ascii, false);
    };
    button.addEventListener("pointerdown", (e) => {
      e.preventDefault();
      if (button.classList.contains("held")) return;
      button.classList.add("held");
      if (button.setPointerCapture) button.setPointerCapture(e.pointerId);
      sendKey(code, ascii, true);
      if (repeats) {
        const again = () => { sendKey(code, ascii, true); timer = setTimeout(again, REPEAT_EVERY_MS); };
        timer = setTimeout(again, REPEAT_DELAY_MS);
      }
    });
    for (const name of ["pointerup", "pointercancel", "lostpointercapture"]) {
      button.addEventListener(name, release);
    }
    button.addEventListener("contextmenu", (e) => e.preventDefault());  // a long press is a held key
    keysBar.appendChild(button);
  }

  // --- The screen: the largest 4:3 rectangle the view holds, whatever the
  // window's size or the phone's orientation.
  function fitScreen() {
    const w = view.clientWidth, h = view.clientHeight;
    const width = Math.max(0, Math.floor(Math.min(w, h * 4 / 3)));
    canvas.style.width = width + "px";
  }
  new ResizeObserver(fitScreen).observe(view);
  window.addEventListener("resize", fitScreen);
  fitScreen();

  // The newest frame, drawn once per display refresh.
  function draw() {
    if (graphics && Module._web_take_frame) {
      const rgba = Module._web_take_frame();
      if (rgba !== 0) {
        const start = performance.now();
        const pixels = new Uint8ClampedArray(Module.HEAPU8.buffer, rgba, 320 * 200 * 4);
        context.putImageData(new ImageData(pixels, 320, 200), 0, 0);
        window.wavePage.framesDrawn++;
        window.wavePage.uploadMs += performance.now() - start;  // the canvas upload's share
      }
    }
    requestAnimationFrame(draw);
  }

  // What the keys do, on the line under the screen while it shows graphics.
  const KEYS_LINE = {
    wave: "+ and − change the wave, Esc ends.",
    gallery: "Next or → the next scene, ← back, 1–8 jump, Esc ends; the caption names the scene's keys.",
  };
  // And while the program is in text mode, before it starts.
  const TEXT_KEYS_LINE = { wave: "Any key or Start begins.", gallery: "Any key begins." };

  // The status line: what the keys do now, then the newest notes (a key
  // script's expectation not met, a file not taken), which stay in sight.
  let keysLine = "Loading…";
  const notes = [];
  function showStatus() {
    status.textContent = [keysLine, ...notes.slice(-2)].filter((t) => t).join(" ");
  }

  window.wavePage = {
    framesDrawn: 0,
    uploadMs: 0,
    notes,
    // Run before the program's machine is made (they may wait), and as it starts.
    beforeStart: [],
    onStart: [],
    write(text) { consoleText.textContent += text; },
    diagnostic(text) { keysLine = text.trim(); showStatus(); },
    note(text) {
      notes.push(text.trim());
      showStatus();
    },
    setTitle(text) { document.title = text; },
    setMode(isGraphics) {
      graphics = isGraphics;
      canvas.hidden = !isGraphics;
      consoleText.hidden = isGraphics;
      if (drop) drop.hidden = true;
      keysLine = (isGraphics ? KEYS_LINE : TEXT_KEYS_LINE)[program] || "";
      showStatus();
    },
    ended(code) {
      running = false;
      graphics = false;
      canvas.hidden = true;
      consoleText.hidden = false;
      keysLine = "The program has ended (status " + code + "). Reload the page to run it again.";
      showStatus();
      document.body.dataset.ended = String(code);
      for (const button of keysBar.querySelectorAll("button")) button.disabled = true;
    },
  };

  // A page opened as name.html#frame-hashes=N keeps the hashes of the first N
  // frames the program presents (wavePage.frameHashes()), to be compared with
  // the headless machine's.
  const hashed = /(?:^|[#&?])frame-hashes=(\d+)/.exec(location.hash + location.search);

  let ready = false;  // the machine's code is loaded
  window.wavePage.isReady = () => ready;
  window.wavePage.frameHashes = function () {
    if (!ready) return "";
    let at = Module._web_frame_hashes(), text = "";
    for (let c; (c = Module.HEAPU8[at]) !== 0; at++) text += String.fromCharCode(c);
    return text;
  };

  window.Module = {
    print: (text) => window.wavePage.write(text + "\n"),
    printErr: (text) => console.warn(text),
    preRun: [() => {
      Module.addRunDependency("page");
      Promise.all(window.wavePage.beforeStart.map((f) => f()))
        .catch((e) => window.wavePage.note(String(e)))
        .finally(() => Module.removeRunDependency("page"));
    }],
    onRuntimeInitialized() {
      if (hashed) Module._web_hash_frames(Math.min(+hashed[1], 100000));
      for (const f of window.wavePage.onStart) f();
      running = ready = true;
      if (!graphics) {
        keysLine = TEXT_KEYS_LINE[program] || "";
        showStatus();
      }
      requestAnimationFrame(draw);
    },
    onAbort(what) {
      running = false;
      keysLine = "The program stopped: " + what;
      showStatus();
    },
  };

  // A picture of the user's own, waved in place of the bundled one: a 320 ×
  // 200 PCX of 256 colours, checked before anything is handed over, or a PNG
  // or JPEG, fitted to the screen as pcxtool fits one.
  const MAX_PCX_BYTES = 256 * 1024;  // a 320 × 200 body at its worst (every byte a run) and more

  // Why `bytes` is not a picture the demo can show, or "" when it is one.
  function pcxProblem(bytes) {
    if (bytes.length < 4 || bytes[0] !== 0x0A || bytes[2] !== 1) return "not a PCX, PNG or JPEG picture";
    if (bytes.length < 128 + 769) return "too short for a PCX picture";
    const word = (at) => bytes[at] | (bytes[at + 1] << 8);
    const width = word(8) - word(4) + 1, height = word(10) - word(6) + 1;
    if (bytes[3] !== 8 || bytes[65] !== 1 || bytes[bytes.length - 769] !== 0x0C)
      return "a PCX picture, but not of 256 colours";
    if (width !== 320 || height !== 200) return "a PCX picture of " + width + " × " + height + ", not 320 × 200";
    return "";
  }

  function refuse(name, why) {
    drop.classList.add("refused");
    drop.textContent = name + " is " + why + ": the bundled picture stays.";
  }

  // What is dropped: a key script (.keys) on any page (run_keys.js), a
  // picture where the page takes one.
  document.addEventListener("dragover", (e) => {
    e.preventDefault();
    if (drop) document.body.classList.add("dragging");
  });
  document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
  document.addEventListener("drop", (e) => {
    e.preventDefault();
    document.body.classList.remove("dragging");
    const file = e.dataTransfer.files[0];
    if (!file) return;
    if (/\.keys$/i.test(file.name) && window.wavePage.takeKeysFile) {
      window.wavePage.takeKeysFile(file);
      return;
    }
    if (drop) takePicture(file);
  });

  const MAX_PHOTO_BYTES = 64 << 20;  // a PNG or JPEG: what a camera makes, and more
  const MAX_PHOTO_PIXELS = 100e6;

  // The picture's kind by its first bytes: "pcx", "png", "jpeg" or "".
  function kindOf(bytes) {
    if (bytes[0] === 0x0A) return "pcx";
    if ([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A].every((b, i) => bytes[i] === b)) return "png";
    if (bytes[0] === 0xFF && bytes[1] === 0xD8 && bytes[2] === 0xFF) return "jpeg";
    return "";
  }

  function taken(name, how) {
    drop.classList.remove("refused");
    drop.textContent = "Dropped " + name + how + ": it is waved when you start.";
    window.wavePage.pictureTaken = name;
  }

  // A PNG's pixel shape from its pHYs chunk (before IDAT), as pcxtool reads
  // it: [across, down] per unit, or square.
  function pixelShape(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    for (let at = 8; at + 8 <= bytes.length;) {
      const size = view.getUint32(at), type = String.fromCharCode(...bytes.subarray(at + 4, at + 8));
      if (type === "IDAT" || type === "IEND") break;
      if (type === "pHYs" && size === 9 && at + 17 <= bytes.length) {
        const x = view.getUint32(at + 8), y = view.getUint32(at + 12);
        if (x > 0 && y > 0 && x <= 0x7FFFFFFF && y <= 0x7FFFFFFF) return [x, y];
      }
      at += 12 + size;
    }
    return [1, 1];
  }

  // A PNG's or JPEG's size as its header says, before anything is decoded
  // (a small file may claim a picture too large to hold); null when unsaid.
  function claimedSize(bytes, kind) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    if (kind === "png") return bytes.length >= 24 ? [view.getUint32(16), view.getUint32(20)] : null;
    for (let at = 2; at + 9 <= bytes.length;) {  // JPEG: the markers up to the frame header
      if (bytes[at] !== 0xFF) return null;
      const marker = bytes[at + 1];
      if (marker >= 0xC0 && marker <= 0xCF && marker !== 0xC4 && marker !== 0xC8 && marker !== 0xCC)
        return [view.getUint16(at + 7), view.getUint16(at + 5)];
      at += 2 + view.getUint16(at + 2);
    }
    return null;
  }

  // A PNG or JPEG: decoded and resampled by the browser to its place on the
  // screen (pcxtool's, from the machine: its shape kept, black bars), then
  // 256 colours by our own quantiser, written as the PCX the demo loads.
  async function takePhoto(file, kind, bytes) {
    const claimed = claimedSize(bytes, kind);
    if (claimed && claimed[0] * claimed[1] > MAX_PHOTO_PIXELS) {
      refuse(file.name, "a picture of more than 100 million pixels");
      return;
    }
    let bitmap;
    try {
      bitmap = await createImageBitmap(file);
    } catch (e) {
      refuse(file.name, "a " + kind.toUpperCase() + " picture the browser cannot decode");
      return;
    }
    const width = bitmap.width, height = bitmap.height;
    if (width * height > MAX_PHOTO_PIXELS) {
      bitmap.close();
      refuse(file.name, "a picture of more than 100 million pixels");
      return;
    }
    const [across, down] = kind === "png" ? pixelShape(bytes) : [1, 1];
    const where = Module._web_picture_placement(width, height, across, down) >> 2;
    const [x, y, w, h] = Module.HEAP32.subarray(where, where + 4);
    // The screen's own pixels are copied as they are.
    const resized = w === width && h === height ? bitmap
        : await createImageBitmap(bitmap, { resizeWidth: w, resizeHeight: h, resizeQuality: "high" });
    if (resized !== bitmap) bitmap.close();
    const screen = document.createElement("canvas");
    screen.width = 320;
    screen.height = 200;
    const drawing = screen.getContext("2d");
    drawing.fillStyle = "#000";
    drawing.fillRect(0, 0, 320, 200);
    drawing.drawImage(resized, x, y);
    resized.close();
    const rgba = drawing.getImageData(0, 0, 320, 200).data;
    const at = Module._malloc(rgba.length);
    Module.HEAPU8.set(rgba, at);
    const path = Module._malloc(16);
    Module.stringToUTF8("/classifi.pcx", path, 16);
    const written = Module._web_picture_to_pcx(at, path);
    Module._free(path);
    Module._free(at);
    if (!written) {
      refuse(file.name, "a picture that could not be made into a PCX here");
      return;
    }
    taken(file.name, " (" + kind.toUpperCase() + ", " + width + " × " + height + ", fitted in 256 colours)");
  }

  function takePicture(file) {
    if (!window.Module.FS || drop.hidden) return;
    if (file.size > MAX_PHOTO_BYTES) {
      refuse(file.name, "too large for a picture here (at most 64 MiB)");
      return;
    }
    file.arrayBuffer().then((data) => {
      const bytes = new Uint8Array(data);
      const kind = kindOf(bytes);
      if (kind === "png" || kind === "jpeg") return takePhoto(file, kind, bytes);
      if (file.size > MAX_PCX_BYTES) {
        refuse(file.name, "too large for a 320 × 200 PCX picture");
        return;
      }
      const why = pcxProblem(bytes);
      if (why) {
        refuse(file.name, why);
        return;
      }
      Module.FS.writeFile("/classifi.pcx", bytes);
      taken(file.name, "");
    });
  }
})();
