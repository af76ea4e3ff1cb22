// A host that passes every call on to another: the base of hosts that add one
// thing (a recording, a run's limits) to whichever host is underneath.
//
// The machine is handed down the stack as it starts (Host::attach): each layer
// is attached before the layers under it and detached after them, so a layer
// that puts itself in the machine's way (a trace sink) is undone in the
// opposite order it was done in.
#pragma once

#include <cstdint>

#include "pc/host.h"

namespace pc {

class ForwardingHost : public Host {
public:
    explicit ForwardingHost(Host& inner) : inner_(inner) {}

    Clock& clock() override { return inner_.clock(); }
    bool set_mode(VideoMode mode, std::string& why) override { return inner_.set_mode(mode, why); }
    void present(const Frame& frame) override { inner_.present(frame); }
    bool shows_text_screen() const override { return inner_.shows_text_screen(); }
    void present_text(const TextFrame& frame) override { inner_.present_text(frame); }
    void pump(InputSink& sink) override { inner_.pump(sink); }
    void wait_input(uint64_t timeout_ns) override { inner_.wait_input(timeout_ns); }
    bool input_ended() const override { return inner_.input_ended(); }
    bool has_mouse() const override { return inner_.has_mouse(); }
    void show_pointer(bool shown) override { inner_.show_pointer(shown); }
    void write_stdout(std::string_view text) override { inner_.write_stdout(text); }
    void write_diagnostic(std::string_view text) override { inner_.write_diagnostic(text); }
    void set_title(std::string_view title) override { inner_.set_title(title); }
    bool wants_sound() const override { return inner_.wants_sound(); }
    void play_samples(const int16_t* samples, size_t count) override {
        inner_.play_samples(samples, count);
    }
    void attach(Machine& machine) final;
    void detach() final;

protected:
    Host& inner() { return inner_; }
    // What this layer itself does as the machine comes and goes.
    virtual void attached(Machine& /*machine*/) {}
    virtual void detaching(Machine& /*machine*/) {}
    // The machine while one is attached, else null.
    Machine* machine() const { return machine_; }
    // The attached machine's time (its own clock when unpaced); this host's
    // clock's when none is attached.
    uint64_t machine_time() const;

private:
    Host& inner_;
    Machine* machine_ = nullptr;
};

}  // namespace pc
