// Starts a program and reports, in microseconds, how long it took until its
// first top-level window was mapped (X MapNotify on the root window), and its
// peak resident set size in KiB once it has been ended. The program is ended
// one second after its window appeared, or FDC_SETTLE_MS milliseconds.
//   usage: map_timer DIRECTORY PROGRAM [ARGS...]   (prints "MICROSECONDS KIB")
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DIRECTORY PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    if (chdir(argv[1]) != 0) {
        std::perror("chdir");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
        std::perror("posix_spawn");
        return 2;
    }
    XEvent event;
    while (true) {
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display)) {
            break;
        }
    }
    const auto mapped = std::chrono::steady_clock::now();
    // Let the first paint and any listing that follows it finish before
    // reading the peak memory.
    const char* settle = std::getenv("FDC_SETTLE_MS");
    usleep(static_cast<useconds_t>(settle != nullptr ? std::atol(settle) * 1000L : 1000000L));
    kill(child, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    XCloseDisplay(display);
    std::printf("%lld %ld\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(mapped - start).count()),
                usage.ru_maxrss);
    return 0;
}
