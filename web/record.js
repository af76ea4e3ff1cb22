// The page's record button: what the canvas shows, saved as a video where the
// browser can record one (MediaRecorder, WebM or MP4, as it offers).
//
// The canvas holds the 320 × 200 frame itself; the recording is of a 1280 ×
// 960 copy, each frame pixel 4 × 4.8 screen pixels by nearest neighbour, so the
// video has square pixels and the picture its 4:3 shape.
(function () {
  const screen = document.getElementById("screen");
  const button = document.createElement("button");
  button.id = "record";
  button.type = "button";
  button.tabIndex = -1;  // keys stay the program's: Space must not press it
  button.textContent = "Record";
  // Beside the on-screen keys: in sight at any size, as they are.
  (document.getElementById("keys") || document.getElementById("page")).appendChild(button);

  const kinds = ["video/webm;codecs=vp9", "video/webm;codecs=vp8", "video/webm", "video/mp4"];
  const kind = typeof MediaRecorder === "undefined" ? undefined
    : kinds.find((k) => MediaRecorder.isTypeSupported(k));
  const copy = document.createElement("canvas");
  copy.width = 1280;
  copy.height = 960;
  if (!kind || !copy.captureStream) {
    button.disabled = true;
    button.title = "This browser cannot record a canvas.";
    return;
  }
  const context = copy.getContext("2d");
  context.imageSmoothingEnabled = false;

  let recorder = null;
  function paint() {
    if (!recorder) return;
    context.drawImage(screen, 0, 0, copy.width, copy.height);
    requestAnimationFrame(paint);
  }

  function start() {
    const chunks = [];
    recorder = new MediaRecorder(copy.captureStream(70), { mimeType: kind, videoBitsPerSecond: 8e6 });
    recorder.ondataavailable = (e) => { if (e.data.size) chunks.push(e.data); };
    recorder.onstop = () => {
      const blob = new Blob(chunks, { type: kind.split(";")[0] });
      const link = document.createElement("a");
      link.href = URL.createObjectURL(blob);
      link.download = "wave-recording." + (kind.startsWith("video/mp4") ? "mp4" : "webm");
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
      window.wavePage.lastRecording = { bytes: blob.size, type: blob.type, name: link.download };
      button.textContent = "Record";
    };
    recorder.start(1000);
    requestAnimationFrame(paint);
    button.textContent = "Stop recording";
  }

  button.addEventListener("click", () => {
    if (recorder) {
      const r = recorder;
      recorder = null;
      r.stop();
    } else {
      start();
    }
    button.blur();
  });
})();
