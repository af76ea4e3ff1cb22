// A fresh emulated PC on the headless host for each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "host/headless/headless_host.h"
#include "pc/machine.h"

namespace testing_support {

class HeadlessMachine : public ::testing::Test {
protected:
    // A program under test that never ends is stopped after a day of machine
    // time (the longest fades take hours: 256 steps of up to 32.8 s).
    static constexpr uint64_t kDeadlineNs = 24ull * 3600 * 1'000'000'000;
    void SetUp() override {
        machine =
            std::make_unique<pc::Machine>(host, pc::MachineOptions{.deadline_ns = kDeadlineNs});
    }
    void TearDown() override { machine.reset(); }

    host::HeadlessHost host;
    std::unique_ptr<pc::Machine> machine;
};

}  // namespace testing_support
