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

  // KeyboardEvent.code to the PC keyboard's set-1 make code: [code, extended].
  const SET1 = {
    Escape: [0x01], Digit1: [0x02], Digit2: [0x03], Digit3: [0x04], Digit4: [0x05], Digit5: [0x06],
    Digit6: [0x07], Digit7: [0x08], Digit8: [0x09], Digit9: [0x0A], Digit0: [0x0B], Minus: [0x0C],
    Equal: [0x0D], Backspace: [0x0E], Tab: [0x0F], KeyQ: [0x10], KeyW: [0x11], KeyE: [0x12],
    KeyR: [0x13], KeyT: [0x14], KeyY: [0x15], KeyU: [0x16], KeyI: [0x17], KeyO: [0x18], KeyP: [0x19],
    BracketLeft: [0x1A], BracketRight: [0x1B], Enter: [0x1C], ControlLeft: [0x1D], KeyA: [0x1E],
    KeyS: [0x1F], KeyD: [0x20], KeyF: [0x21], KeyG: [0x22], KeyH: [0x23], KeyJ: [0x24], KeyK: [0x25],
    KeyL: [0x26], Semicolon: [0x27], Quote: [0x28], Backquote: [0x29], ShiftLeft: [0x2A],
    Backslash: [0x2B], KeyZ: [0x2C], KeyX: [0x2D], KeyC: [0x2E], KeyV: [0x2F], KeyB: [0x30],
    KeyN: [0x31], KeyM: [0x32], Comma: [0x33], Period: [0x34], Slash: [0x35], ShiftRight: [0x36],
    NumpadMultiply: [0x37], AltLeft: [0x38], Space: [0x39], CapsLock: [0x3A],
    F1: [0x3B], F2: [0x3C], F3: [0x3D], F4: [0x3E], F5: [0x3F], F6: [0x40], F7: [0x41], F8: [0x42],
    F9: [0x43], F10: [0x44], NumLock: [0x45], ScrollLock: [0x46], Numpad7: [0x47], Numpad8: [0x48],
    Numpad9: [0x49], NumpadSubtract: [0x4A], Numpad4: [0x4B], Numpad5: [0x4C], Numpad6: [0x4D],
    NumpadAdd: [0x4E], Numpad1: [0x4F], Numpad2: [0x50], Numpad3: [0x51], Numpad0: [0x52],
    NumpadDecimal: [0x53], IntlBackslash: [0x56], F11: [0x57], F12: [0x58],
    NumpadEnter: [0x1C, 1], ControlRight: [0x1D, 1], NumpadDivide: [0x35, 1], AltRight: [0x38, 1],
    Home: [0x47, 1], ArrowUp: [0x48, 1], PageUp: [0x49, 1], ArrowLeft: [0x4B, 1],
    ArrowRight: [0x4D, 1], End: [0x4F, 1], ArrowDown: [0x50, 1], PageDown: [0x51, 1],
    Insert: [0x52, 1], Delete: [0x53, 1],
  };
  // Keys whose keystroke the key itself decides; the BIOS gives 0 for the rest without text.
  const OWN_ASCII = { Escape: 27, Enter: 13, NumpadEnter: 13, Backspace: 8, Tab: 9 };
  const NO_KEYSTROKE = new Set(["ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight", "AltLeft",
                                "AltRight", "CapsLock", "NumLock", "ScrollLock"]);

  // The keystroke's ASCII code, or -1 for none.
  function asciiOf(event) {
    if (NO_KEYSTROKE.has(event.code)) return -1;
    if (event.code in OWN_ASCII) return OWN_ASCII[event.code];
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
    const key = SET1[event.code] || [0, 0];
    const ascii = down ? asciiOf(event) : -1;
    if (key[0] === 0 && ascii < 0) return;
    event.preventDefault();
    if (down) {
      Module._web_key_down(key[0], key[1] ? 1 : 0, ascii);
    } else {
      Module._web_key_up(key[0], key[1] ? 1 : 0);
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
    const key = SET1[code];
    if (down) {
      Module._web_key_down(key[0], key[1] ? 1 : 0, ascii);
    } else {
      Module._web_key_up(key[0], key[1] ? 1 : 0);
    }
  }

  for (const [label, code, ascii, repeats] of ON_SCREEN[program] || []) {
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
        const pixels = new Uint8ClampedArray(Module.HEAPU8.buffer, rgba, 320 * 200 * 4);
        context.putImageData(new ImageData(pixels, 320, 200), 0, 0);
        window.wavePage.framesDrawn++;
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

  window.wavePage = {
    framesDrawn: 0,
    write(text) { consoleText.textContent += text; },
    diagnostic(text) { status.textContent = text.trim(); },
    setTitle(text) { document.title = text; },
    setMode(isGraphics) {
      graphics = isGraphics;
      canvas.hidden = !isGraphics;
      consoleText.hidden = isGraphics;
      if (drop) drop.hidden = true;
      status.textContent = (isGraphics ? KEYS_LINE : TEXT_KEYS_LINE)[program] || "";
    },
    ended(code) {
      running = false;
      graphics = false;
      canvas.hidden = true;
      consoleText.hidden = false;
      status.textContent = "The program has ended (status " + code + "). Reload the page to run it again.";
      document.body.dataset.ended = String(code);
      for (const button of keysBar.querySelectorAll("button")) button.disabled = true;
    },
  };

  window.Module = {
    print: (text) => window.wavePage.write(text + "\n"),
    printErr: (text) => console.warn(text),
    onRuntimeInitialized() {
      running = true;
      if (!graphics) status.textContent = TEXT_KEYS_LINE[program] || "";
      requestAnimationFrame(draw);
    },
    onAbort(what) {
      running = false;
      status.textContent = "The program stopped: " + what;
    },
  };

  // A picture of the user's own, waved in place of the bundled one: only a
  // 320 × 200 PCX of 256 colours, checked before anything is handed over.
  const MAX_PCX_BYTES = 256 * 1024;  // a 320 × 200 body at its worst (every byte a run) and more

  // Why `bytes` is not a picture the demo can show, or "" when it is one.
  function pcxProblem(bytes) {
    if (bytes.length < 4 || bytes[0] !== 0x0A || bytes[2] !== 1) return "not a PCX picture";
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

  if (drop) {
    document.addEventListener("dragover", (e) => { e.preventDefault(); document.body.classList.add("dragging"); });
    document.addEventListener("dragleave", () => document.body.classList.remove("dragging"));
    document.addEventListener("drop", (e) => {
      e.preventDefault();
      document.body.classList.remove("dragging");
      const file = e.dataTransfer.files[0];
      if (!file || !window.Module.FS || drop.hidden) return;
      if (file.size > MAX_PCX_BYTES) {
        refuse(file.name, "too large for a 320 × 200 PCX picture");
        return;
      }
      file.arrayBuffer().then((data) => {
        const bytes = new Uint8Array(data);
        const why = pcxProblem(bytes);
        if (why) {
          refuse(file.name, why);
          return;
        }
        Module.FS.writeFile("/classifi.pcx", bytes);
        drop.classList.remove("refused");
        drop.textContent = "Dropped " + file.name + ": it is waved when you start.";
      });
    });
  } else {
    document.addEventListener("dragover", (e) => e.preventDefault());
    document.addEventListener("drop", (e) => e.preventDefault());  // nothing to open here
  }
})();
