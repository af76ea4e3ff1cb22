// What a run costs before it does anything: the time to `--version`, to a
// short headless run and to a short window run (its first frames shown), and
// the resident memory, threads and libraries of a run waiting at the demo's
// first key, headless and in a window. Each runs the real program, as a user
// starts it.
//   xvfb-run -s "-screen 0 1920x1440x24" build/release/bench/startup_bench
//   WAVE_PROGRAM=path/to/wave_demo ... (default: the demo of this build tree)
// Without a display the window's benchmarks report an error and are skipped.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

std::string program() {
    if (const char* given = std::getenv("WAVE_PROGRAM")) return given;
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string here = n > 0 ? std::string(path, size_t(n)) : std::string();
    here = here.substr(0, here.find_last_of('/'));
    return here + "/../wave_demo/wave_demo";
}

struct Child {
    pid_t pid = -1;
    int keys = -1;  // the write end of its standard input: held open, no key comes
};

// Its standard output and error go to /dev/null; it finds its picture in its own folder.
Child spawn(const std::vector<std::string>& args) {
    int in[2];
    if (::pipe(in) != 0) return {};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, in[0], 0);
    posix_spawn_file_actions_addclose(&files, in[1]);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> argv{program()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    Child child;
    if (posix_spawn(&child.pid, raw[0], &files, nullptr, raw.data(), environ) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&files);
    ::close(in[0]);
    child.keys = in[1];
    return child;
}

// Its exit status and peak resident memory in kB.
bool reap(Child& child, long& max_rss_kb) {
    ::close(child.keys);
    int status = 0;
    rusage usage{};
    if (::wait4(child.pid, &status, 0, &usage) != child.pid) return false;
    max_rss_kb = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool have_display() {
    return std::getenv("DISPLAY") != nullptr;
}

// Spawns and waits for `args` each iteration: the wall time of the whole run.
void time_runs(benchmark::State& state, const std::vector<std::string>& args) {
    long rss = 0;
    for (auto _ : state) {
        Child child = spawn(args);
        if (child.pid < 0 || !reap(child, rss)) {
            state.SkipWithError("the program did not run to its end with status 0");
            return;
        }
    }
    state.counters["max_rss_mb"] = double(rss) / 1024.0;
}

void BM_Version(benchmark::State& state) {
    time_runs(state, {"--version"});
}

// The banner, a key, then mode 13h and 10 refreshes: headless on its own clock.
void BM_HeadlessTenRefreshes(benchmark::State& state) {
    time_runs(state, {"--headless", "--keys", "key Space", "--frames", "10"});
}

// The same in a window: the window opened and the first frames shown, the
// 10 refreshes (143 ms) paced on the real clock.
void BM_WindowTenRefreshes(benchmark::State& state) {
    if (!have_display()) return state.SkipWithError("no display (run under xvfb-run)");
    time_runs(state, {"--no-remember", "--keys", "key Space", "--frames", "10"});
}

struct Footprint {
    double rss_mb = 0;
    int threads = 0, libraries = 0;
};

Footprint footprint(pid_t pid) {
    Footprint f;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) f.rss_mb = std::stod(line.substr(6)) / 1024.0;
        if (line.rfind("Threads:", 0) == 0) f.threads = std::stoi(line.substr(8));
    }
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> files;
    for (std::string line; std::getline(maps, line);) {
        const size_t slash = line.find('/');
        if (slash != std::string::npos && line.find(".so", slash) != std::string::npos)
            files.insert(line.substr(slash));
    }
    f.libraries = int(files.size());
    return f;
}

// A run waiting for the demo's first key (nothing typed), looked at after
// `settle`: what it holds while it does nothing.
void measure_waiting(benchmark::State& state, const std::vector<std::string>& args) {
    Footprint f;
    for (auto _ : state) {
        Child child = spawn(args);
        if (child.pid < 0) return state.SkipWithError("cannot start the program");
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        f = footprint(child.pid);
        ::kill(child.pid, SIGTERM);
        long rss = 0;
        reap(child, rss);
    }
    state.counters["rss_mb"] = f.rss_mb;
    state.counters["threads"] = f.threads;
    state.counters["libraries"] = f.libraries;
}

void BM_WaitingHeadless(benchmark::State& state) {
    measure_waiting(state, {"--headless"});
}

void BM_WaitingInAWindow(benchmark::State& state) {
    if (!have_display()) return state.SkipWithError("no display (run under xvfb-run)");
    measure_waiting(state, {"--no-remember", "--text-screen", "window"});
}

}  // namespace

BENCHMARK(BM_Version)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HeadlessTenRefreshes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WindowTenRefreshes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_WaitingHeadless)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_WaitingInAWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
