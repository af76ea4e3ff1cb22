// A fresh emulated PC on the headless host for each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "host/headless/headless_host.h"
#include "pc/machine.h"

namespace testing_support {

class HeadlessMachine : public ::testing::Test {
protected:
    void SetUp() override { machine = std::make_unique<pc::Machine>(host); }
    void TearDown() override { machine.reset(); }

    pc::HeadlessHost host;
    std::unique_ptr<pc::Machine> machine;
};

}  // namespace testing_support
