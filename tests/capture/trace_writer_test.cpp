// The trace file: a write the disk cannot take is named when the trace closes.
#include "host/capture/trace_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace host {
namespace {

TEST(TraceWriter, AFullDiskIsNamedWhenTheTraceCloses) {
    TraceWriter trace(kTraceAll);
    std::string why;
    ASSERT_TRUE(trace.open("/dev/full", why)) << why;
    for (int i = 0; i < 100; ++i) trace.event({pc::TraceEvent::Kind::Out, 0x3C8, uint16_t(i)});
    EXPECT_FALSE(trace.close(why));
    EXPECT_EQ(why, "cannot write /dev/full: " + std::string(std::strerror(ENOSPC)));
}

}  // namespace
}  // namespace host
