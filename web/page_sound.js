// The machine's sound in the page: the 48 kHz mono samples the web host hands
// over (wavePage.playSamples) played through Web Audio, by an AudioWorklet of
// our own (a ScriptProcessor where the browser has no worklets), started at
// the page's first key or tap as browsers require; what came before is not
// played. F8 mutes and unmutes what is heard, as in the window; a recording
// (record.js, through wavePage.soundStream()) carries the sound either way.
"use strict";

(function () {
  const page = window.wavePage;
  const RATE = 48000;
  // More queued than this and the oldest is dropped: the machine caught up
  // after a stall, and the sound must not lag the picture.
  const MOST_AHEAD = RATE * 3 / 20;
  // What the page can read of the sound (tests do): samples handed over since
  // it started, the loudest, samples the audio device played that were not silent.
  page.sound = { started: false, muted: false, fed: 0, peak: 0, played: 0, audible: 0, kind: "" };

  const WORKLET = `
    class WaveSamples extends AudioWorkletProcessor {
      constructor() {
        super();
        this.chunks = [];
        this.at = 0;
        this.queued = 0;
        this.played = 0;
        this.audible = 0;
        this.port.onmessage = (e) => {
          this.chunks.push(e.data);
          this.queued += e.data.length;
          while (this.queued - this.at > ${MOST_AHEAD} && this.chunks.length > 1) {
            this.queued -= this.chunks.shift().length;
          }
        };
      }
      process(inputs, outputs) {
        const out = outputs[0][0];
        for (let i = 0; i < out.length; i++) {
          if (this.chunks.length === 0) { out[i] = 0; continue; }
          const v = this.chunks[0][this.at++];
          out[i] = v;
          this.played++;
          if (v !== 0) this.audible++;
          if (this.at === this.chunks[0].length) {
            this.queued -= this.chunks.shift().length;
            this.at = 0;
          }
        }
        if (this.played % 4800 < out.length) this.port.postMessage([this.played, this.audible]);
        return true;
      }
    }
    registerProcessor("wave-samples", WaveSamples);`;

  let context = null, heard = null, recorded = null, feed = null;

  // The ScriptProcessor's queue, where there is no worklet.
  function scriptProcessorFeed() {
    const chunks = [];
    let at = 0, queued = 0;
    const node = context.createScriptProcessor(1024, 0, 1);
    node.onaudioprocess = (e) => {
      const out = e.outputBuffer.getChannelData(0);
      for (let i = 0; i < out.length; i++) {
        if (chunks.length === 0) { out[i] = 0; continue; }
        out[i] = chunks[0][at++];
        page.sound.played++;
        if (out[i] !== 0) page.sound.audible++;
        if (at === chunks[0].length) { queued -= chunks.shift().length; at = 0; }
      }
    };
    node.connect(heard);
    node.connect(recorded);
    page.sound.kind = "ScriptProcessor";
    return (samples) => {
      chunks.push(samples);
      queued += samples.length;
      while (queued - at > MOST_AHEAD && chunks.length > 1) queued -= chunks.shift().length;
    };
  }

  function start() {
    if (context || !window.AudioContext) return;
    context = new AudioContext({ sampleRate: RATE, latencyHint: "interactive" });
    heard = context.createGain();
    heard.gain.value = page.sound.muted ? 0 : 1;
    heard.connect(context.destination);
    recorded = context.createMediaStreamDestination();
    page.sound.started = true;
    const waiting = [];
    feed = (samples) => waiting.push(samples);  // until the worklet is loaded
    const url = URL.createObjectURL(new Blob([WORKLET], { type: "text/javascript" }));
    const loaded = context.audioWorklet ? context.audioWorklet.addModule(url) : Promise.reject();
    loaded.then(() => {
      const node = new AudioWorkletNode(context, "wave-samples", { outputChannelCount: [1] });
      node.port.onmessage = (e) => { [page.sound.played, page.sound.audible] = e.data; };
      node.connect(heard);
      node.connect(recorded);
      page.sound.kind = "AudioWorklet";
      return (samples) => node.port.postMessage(samples, [samples.buffer]);
    }).catch(scriptProcessorFeed).then((ready) => {
      feed = ready;
      for (const samples of waiting) feed(samples);
    }).finally(() => URL.revokeObjectURL(url));
    context.resume();
  }

  page.playSamples = function (int16) {
    if (!context) return;
    const samples = new Float32Array(int16.length);
    let peak = page.sound.peak;
    for (let i = 0; i < int16.length; i++) {
      samples[i] = int16[i] / 32768;
      peak = Math.max(peak, Math.abs(int16[i]));
    }
    page.sound.peak = peak;
    page.sound.fed += int16.length;
    feed(samples);
  };

  // The sound as a stream for the recorder: started now (a press of Record
  // is a tap), null where the browser has no Web Audio.
  page.soundStream = function () {
    start();
    return recorded ? recorded.stream : null;
  };

  // What is heard: 1, or 0 when muted.
  page.soundVolume = () => (heard ? heard.gain.value : page.sound.muted ? 0 : 1);

  for (const name of ["keydown", "pointerdown"]) window.addEventListener(name, start, true);
  window.addEventListener("keydown", (e) => {
    if (e.code !== "F8" || e.repeat) return;
    e.preventDefault();
    e.stopImmediatePropagation();
    page.sound.muted = !page.sound.muted;
    if (heard) heard.gain.value = page.sound.muted ? 0 : 1;
    page.note(page.sound.muted ? "Sound muted (F8 again to hear it)." : "Sound on.");
  }, true);
})();
