// The page's Record button: what the screen shows, saved as a WebM video by
// the browser's MediaRecorder. Each frame the page draws (page.js counts them
// in wavePage.framesDrawn) is copied, scaled by nearest neighbour to a 4:3
// picture, onto a canvas of the recording's own, and handed to the recorder
// as one video frame at the moment it was drawn: the video keeps the
// machine's pace as the page showed it, and its picture the screen's shape.
// The first press starts, the second stops and offers the file as a link on
// the page; the program's end stops a recording too. The machine's sound is
// recorded beside the picture as an Opus track.
"use strict";

(function () {
  const screen = document.getElementById("screen");
  const keysBar = document.getElementById("keys");
  const line = document.getElementById("recording");
  const program = document.body.dataset.program || "wave";
  const FILE_STEM = { wave: "wave-demo", gallery: "gallery" }[program] || program;
  // 320 × 200 shown at 4:3, each pixel 3 × 3.6 (its row 3 or 4 lines high):
  // large enough that players show the pixels sharp, small enough to
  // encode as fast as the machine draws.
  const WIDTH = 960, HEIGHT = 720;
  const BITS_PER_SECOND = 8000000;  // enough that the pixels' edges stay clean
  const TYPES = ["video/webm;codecs=vp9", "video/webm;codecs=vp8", "video/webm"];

  const button = document.createElement("button");
  button.type = "button";
  button.className = "record";
  button.textContent = "Record";
  button.tabIndex = -1;  // the keyboard's keys stay the program's
  button.disabled = true;  // until the program shows its screen
  button.title = "Record what the screen shows as a video; press again to stop and save it";
  keysBar.appendChild(button);

  // One line under the screen: what the recorder is doing, or where its file is.
  function say(text, link, after) {
    line.hidden = false;
    line.textContent = text;
    if (link) line.append(link, after);
  }

  const type = window.MediaRecorder && screen.captureStream
      ? TYPES.find((t) => MediaRecorder.isTypeSupported(t)) : undefined;
  if (!type) {
    say("This browser cannot record videos (it has no MediaRecorder for WebM): Record is off.");
    return;
  }

  let recording = null;     // the recording under way ({ finish }), or null
  let count = 0;            // recordings made: each file's number
  let lastUrl = "";         // the newest recording's blob, released when a newer one replaces it
  const copy = document.createElement("canvas");
  copy.width = WIDTH;
  copy.height = HEIGHT;
  const copyContext = copy.getContext("2d");
  // After the last frame is asked for: when it is given again, and when the recorder stops.
  const REPEAT_LAST_MS = 20, LAST_FRAME_MS = 500;
  const FRAME_MS = 1000 / 70;  // the machine's frame: the last one's time on screen

  function start() {
    copyContext.imageSmoothingEnabled = false;
    const stream = copy.captureStream(0);  // a frame only when asked for: one per frame drawn
    const track = stream.getVideoTracks()[0];
    // The machine's sound beside the picture, as Opus (page_sound.js).
    const sound = window.wavePage.soundStream ? window.wavePage.soundStream() : null;
    let mimeType = type;
    if (sound && sound.getAudioTracks().length > 0) {
      const withOpus = type.includes("codecs=") ? type + ",opus" : type + ";codecs=opus";
      if (MediaRecorder.isTypeSupported(withOpus)) {
        stream.addTrack(sound.getAudioTracks()[0]);
        mimeType = withOpus;
      }
    }
    const rec = new MediaRecorder(stream, { mimeType, videoBitsPerSecond: BITS_PER_SECOND });
    const number = ++count;
    const name = FILE_STEM + "-recording-" + number + ".webm";
    const chunks = [];
    let failure = "";
    let copied = -1;  // wavePage.framesDrawn when last copied
    const startedMs = performance.now();
    let seconds = 0;
    let lastFrameMs = 0;  // when the last frame was given (again)

    // The newest frame the page drew, when not yet in the recording.
    const catchUp = () => {
      const drawn = window.wavePage.framesDrawn;
      if (drawn === copied) return false;
      copied = drawn;
      copyContext.drawImage(screen, 0, 0, WIDTH, HEIGHT);
      track.requestFrame();
      return true;
    };
    const session = {
      finish() {
        catchUp();
        seconds = (performance.now() - startedMs) / 1000;
        // The capture and the encoder run behind the page and may pass over the
        // newest frame while busy: it is given again a frame's time later (the
        // screen shows it that long at least), and the recorder is stopped once
        // both have had time to take it.
        setTimeout(() => {
          copyContext.drawImage(copy, 0, 0);  // drawn again, so the capture sees a new frame
          track.requestFrame();
          lastFrameMs = performance.now();
        }, REPEAT_LAST_MS);
        setTimeout(() => { if (rec.state !== "inactive") rec.stop(); }, LAST_FRAME_MS);
      },
    };
    const follow = () => {
      if (recording !== session) return;
      catchUp();
      requestAnimationFrame(follow);
    };

    rec.ondataavailable = (e) => { if (e.data && e.data.size > 0) chunks.push(e.data); };
    rec.onerror = (e) => { failure = (e.error && e.error.message) || "the browser's recorder failed"; };
    rec.onstop = () => {
      track.stop();
      if (recording === session) {  // the browser stopped it
        recording = null;
        showIdle();
      }
      if (failure || chunks.length === 0) {
        say("Recording " + number + " failed (" + (failure || "the browser gave no data") +
            "): nothing was saved.");
        return;
      }
      // The video lasts until the last frame given has been shown its time.
      const lengthMs = Math.max(seconds * 1000, lastFrameMs - startedMs + FRAME_MS);
      withDuration(new Blob(chunks, { type: "video/webm" }), lengthMs).then((blob) => {
        if (lastUrl) URL.revokeObjectURL(lastUrl);
        lastUrl = URL.createObjectURL(blob);
        const link = document.createElement("a");
        link.href = lastUrl;
        link.download = name;
        link.textContent = name;
        say("Recorded: ", link, " (" + seconds.toFixed(1) + " s, " + Math.ceil(blob.size / 1024) +
            " KiB): click to save it.");
      });
    };

    rec.start(1000);  // the encoded data handed over a second at a time
    recording = session;
    follow();
    button.textContent = "Stop";
    button.classList.add("on");
    button.setAttribute("aria-pressed", "true");
    say("Recording… press Stop to save it.");
  }

  // The recording with its duration written in (webm_duration.js), so players
  // can seek in it; as the recorder gave it when it cannot be.
  async function withDuration(blob, ms) {
    if (!window.webmWithDuration) return blob;
    try {
      const patched = window.webmWithDuration(new Uint8Array(await blob.arrayBuffer()), ms);
      return patched ? new Blob([patched], { type: blob.type }) : blob;
    } catch (error) {
      return blob;
    }
  }

  function showIdle() {
    button.textContent = "Record";
    button.classList.remove("on");
    button.setAttribute("aria-pressed", "false");
  }

  function stop() {
    const session = recording;
    recording = null;
    showIdle();
    say("Saving the recording…");
    session.finish();
  }

  button.addEventListener("click", (e) => {
    e.preventDefault();
    button.blur();
    if (recording) {
      stop();
    } else {
      try {
        start();
      } catch (error) {
        recording = null;
        say("Recording failed to start (" + error.message + ").");
      }
    }
  });

  // The page's state, as page.js shows it: Record is on once the screen is
  // shown, and the program's end finishes a recording under way.
  new MutationObserver(() => {
    if (document.body.dataset.ended !== undefined) {
      if (recording) stop();
      button.disabled = true;
    } else if (!screen.hidden) {
      button.disabled = false;
    }
  }).observe(document.body, { attributes: true, subtree: true, attributeFilter: ["hidden", "data-ended"] });
})();
