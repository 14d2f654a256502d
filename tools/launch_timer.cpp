// Times programs side by side from their launch: how long until the first
// byte of standard output arrives, how long the whole run takes, and the peak
// resident memory, for each of several programs run in turn with the same
// standard input, so that whatever else the machine does weighs on all alike.
//
//   launch_timer RUNS INPUT_FILE PROGRAM...
//
// Prints one line per program: the medians and minima in milliseconds, and the
// largest peak resident set in KiB.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    double first_byte_ms = 0;
    double whole_ms = 0;
    long peak_kib = 0;
    int exit_code = 0;
};

double ms_between(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

Run run_once(const char* program, const char* input) {
    int out[2];
    if (::pipe(out) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    const int in = ::open(input, O_RDONLY);
    if (in < 0) {
        std::perror(input);
        std::exit(2);
    }
    const Clock::time_point start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(in, STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::close(in);
        ::close(out[0]);
        ::close(out[1]);
        ::execl(program, program, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(in);
    ::close(out[1]);
    Run run;
    char buffer[4096];
    bool first = true;
    for (;;) {
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        if (first) {
            run.first_byte_ms = ms_between(start, Clock::now());
            first = false;
        }
    }
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    run.whole_ms = ms_between(start, Clock::now());
    run.peak_kib = usage.ru_maxrss;
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double minimum(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: launch_timer RUNS INPUT_FILE PROGRAM...\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const char* input = argv[2];
    const int programs = argc - 3;
    std::vector<std::vector<Run>> results(static_cast<std::size_t>(programs));
    for (int i = 0; i < runs; ++i)
        for (int p = 0; p < programs; ++p)
            results[static_cast<std::size_t>(p)].push_back(run_once(argv[3 + p], input));
    for (int p = 0; p < programs; ++p) {
        std::vector<double> first, whole;
        long peak = 0;
        int exit_code = 0;
        for (const Run& run : results[static_cast<std::size_t>(p)]) {
            first.push_back(run.first_byte_ms);
            whole.push_back(run.whole_ms);
            peak = std::max(peak, run.peak_kib);
            exit_code = run.exit_code;
        }
        std::printf("%s first_byte_median_ms=%.3f first_byte_min_ms=%.3f whole_median_ms=%.3f "
                    "whole_min_ms=%.3f peak_kib=%ld exit_code=%d\n",
                    argv[3 + p], median(first), minimum(first), median(whole), minimum(whole), peak,
                    exit_code);
    }
}
