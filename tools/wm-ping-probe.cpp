// Measures how long a program's windows go without answering, the way a
// window manager notices a hung program: every interval it sends
// _NET_WM_PING to each mapped top-level window that lists that protocol, and
// notes how long each answer (the message sent back to the root window)
// took. A ping still unanswered when a figure is taken counts as waiting
// until then.
//
// In an X server without a window manager (Xvfb) the probe takes that seat:
// it maps windows that ask to be mapped and applies their configure
// requests, so programs behave as usual. Where another window manager runs it
// only watches, and the pings are answered all the same.
//
// With --watch-title it also reports when a window with that exact title is
// mapped after the start mark (SIGUSR1, or the probe's start).
//
//   usage: wm-ping-probe [--interval-ms N] [--until-file F] [--duration-ms N] [--watch-title TITLE]
//   signals: SIGUSR1 marks the start (figures restart from zero),
//            SIGUSR2 prints the figures since the mark and goes on,
//            SIGTERM / SIGINT print them and end.
//   output, one line each:  ready
//                           title_mapped window=0x... ms=N.N   (as it happens)
//                           max_ping_ms=N.N pings=N answered=N mapped=N [title_ms=N.N|none]
//   (mapped: top-level windows mapped now, pop-ups aside)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <optional>
#include <poll.h>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Written by OnSignal and read by Run's poll loop: a handler may do very little, so it only passes
// on the signal's number. The pipe must be open before the handlers are installed.
int signalPipe[2] = {-1, -1};

void OnSignal(int number)
{
    // The handled signals have small numbers, so one byte holds them. The pipe does not block: if
    // it is full, the byte is dropped and the handler still returns.
    const char byte = static_cast<char>(number);
    (void)!::write(signalPipe[1], &byte, 1);
}

// A global, as an Xlib error handler is given no pointer to the probe. Run reads it once, right
// after its XSync.
bool redirectRefused = false;

// Replaces Xlib's default handler, which would end the program when, say, a window is destroyed
// before Track's requests for it arrive.
int OnXError(Display*, XErrorEvent* error)
{
    // Windows come and go under us; only the refused seat matters.
    if (error->error_code == BadAccess && error->request_code == 2 /* ChangeWindowAttributes */) {
        redirectRefused = true;
    }
    return 0;
}

// A duration of 0 and an empty file name mean no such limit; with neither given, the probe runs
// until a signal ends it.
struct Options {
    double intervalMs = 50;
    std::string untilFile;
    double durationMs = 0;
    std::optional<std::string> watchTitle;
};

// Every option takes a value, so a last argument without one is refused, whatever it is. atof
// gives 0 for text that is not a number, which the final check turns down for the interval.
bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        const char* value = argv[++i];
        if (arg == "--interval-ms") {
            options.intervalMs = std::atof(value);
        } else if (arg == "--until-file") {
            options.untilFile = value;
        } else if (arg == "--duration-ms") {
            options.durationMs = std::atof(value);
        } else if (arg == "--watch-title") {
            options.watchTitle = value;
        } else {
            return false;
        }
    }
    return options.intervalMs > 0;
}

// One thread does everything: Run handles X events, sends pings and sleeps in poll. clients_ holds
// the mapped windows, which Track adds and Forget removes; pending_ holds the unanswered pings by
// serial, which SendPings adds and Answered or Forget removes.
class Probe {
public:
    Probe(Display* display, Options options)
        : display_(display), root_(DefaultRootWindow(display)), options_(std::move(options))
    {
        wmProtocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
        netWmPing_ = XInternAtom(display_, "_NET_WM_PING", False);
        netWmName_ = XInternAtom(display_, "_NET_WM_NAME", False);
        utf8String_ = XInternAtom(display_, "UTF8_STRING", False);
    }

    int Run()
    {
        // Only one client at a time may select SubstructureRedirectMask on the root. The refusal
        // comes as an asynchronous error, so XSync waits until OnXError has run; without it the
        // flag would be read too early.
        XSelectInput(display_, root_, SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(display_, False);
        if (redirectRefused) {
            std::fprintf(stderr, "wm-ping-probe: another window manager runs; only watching\n");
            // The refused request selected nothing, so the notify masks are asked for again
            // without the redirect.
            XSelectInput(display_, root_, SubstructureNotifyMask | StructureNotifyMask);
        }
        // Windows mapped earlier send no MapNotify now, so they are looked up once. This comes
        // before Mark, which searches clients_ for windows that already carry the title.
        AdoptExistingWindows();
        Mark();
        std::printf("ready\n");
        std::fflush(stdout);

        const auto interval =
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(options_.intervalMs));
        const Clock::time_point started = Clock::now();
        Clock::time_point nextPing = started;
        while (true) {
            // Answers are timed when they are handled, so events left queued would lengthen the
            // figures.
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                Handle(event);
            }
            const Clock::time_point now = Clock::now();
            if (now >= nextPing) {
                SendPings(now);
                // Counted from now, not from the last due time, so a delayed loop sends one round
                // and no burst to catch up. The end conditions below are looked at only after a
                // round, so they can take effect an interval late.
                nextPing = now + interval;
                if (!options_.untilFile.empty() && ::access(options_.untilFile.c_str(), F_OK) == 0) {
                    break;
                }
                if (options_.durationMs > 0 && Milliseconds(now - started) >= options_.durationMs) {
                    break;
                }
            }
            pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
            // The cast drops the fraction, and the 1 added below makes up for it: with 49.7 ms
            // left poll gets 50, where 49 would wake it early and leave the loop spinning until
            // the ping is due.
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextPing - Clock::now()).count();
            // Xlib may already hold events it read while sending; then no waiting.
            const bool queued = XEventsQueued(display_, QueuedAlready) > 0;
            ::poll(fds, 2, queued ? 0 : static_cast<int>(std::max<long long>(0, wait) + 1));
            // One byte is taken in each pass; others stay in the pipe and make the next poll
            // return at once.
            if ((fds[1].revents & POLLIN) != 0) {
                char number = 0;
                if (::read(signalPipe[0], &number, 1) == 1) {
                    if (number == SIGUSR1) {
                        Mark();
                    } else if (number == SIGUSR2) {
                        Report();
                    } else {
                        break;
                    }
                }
            }
        }
        Report();
        return 0;
    }

private:
    struct Client {
        bool answersPing = false;
        std::string title;
    };
    struct Ping {
        Window window;
        Clock::time_point sent;
    };

    void AdoptExistingWindows()
    {
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, root_, &rootReturn, &parent, &children, &count) == 0) {
            return;
        }
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display_, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
                !attributes.override_redirect) {
                Track(children[i]);
            }
        }
        XFree(children);
    }

    void Handle(const XEvent& event)
    {
        switch (event.type) {
        case MapRequest:
            // Under redirection the server leaves mapping to the probe, so without this call the
            // window would not appear. The MapNotify that follows is what puts it in clients_.
            XMapWindow(display_, event.xmaprequest.window);
            break;
        case ConfigureRequest: {
            const XConfigureRequestEvent& request = event.xconfigurerequest;
            XWindowChanges changes{};
            changes.x = request.x;
            changes.y = request.y;
            changes.width = request.width;
            changes.height = request.height;
            changes.border_width = request.border_width;
            changes.sibling = request.above;
            changes.stack_mode = request.detail;
            // The mask is passed on as it came, so only the fields the program asked to change
            // take effect.
            XConfigureWindow(display_, request.window, static_cast<unsigned>(request.value_mask), &changes);
            break;
        }
        case CirculateRequest:
            if (event.xcirculaterequest.place == PlaceOnTop) {
                XRaiseWindow(display_, event.xcirculaterequest.window);
            } else {
                XLowerWindow(display_, event.xcirculaterequest.window);
            }
            break;
        case MapNotify:
            if (event.xmap.event == root_ && !event.xmap.override_redirect) {
                Track(event.xmap.window);
            }
            break;
        case UnmapNotify:
            if (event.xunmap.event == root_) {
                Forget(event.xunmap.window);
            }
            break;
        case DestroyNotify:
            Forget(event.xdestroywindow.window);
            break;
        case PropertyNotify: {
            const auto client = clients_.find(event.xproperty.window);
            if (client != clients_.end() &&
                (event.xproperty.atom == wmProtocols_ || event.xproperty.atom == netWmName_ ||
                 event.xproperty.atom == XA_WM_NAME)) {
                // A program may set its protocols or title after its window is mapped, so both are
                // read again.
                Refresh(client->first, client->second);
            }
            break;
        }
        case ClientMessage:
            // The answer is the ping itself with its window changed to the root, so l[1] brings
            // back the serial SendPings put there.
            if (event.xclient.window == root_ && event.xclient.message_type == wmProtocols_ &&
                static_cast<Atom>(event.xclient.data.l[0]) == netWmPing_) {
                Answered(static_cast<unsigned long>(event.xclient.data.l[1]));
            }
            break;
        default:
            break;
        }
    }

    void Track(Window window)
    {
        // Selected before the properties are read: a change made in between then arrives as a
        // PropertyNotify and is not lost.
        XSelectInput(display_, window, PropertyChangeMask);
        Refresh(window, clients_[window]);
    }

    void Refresh(Window window, Client& client)
    {
        // Cleared first, as XGetWMProtocols returns 0 when the window has no such property or is
        // gone.
        client.answersPing = false;
        Atom* protocols = nullptr;
        int count = 0;
        if (XGetWMProtocols(display_, window, &protocols, &count) != 0) {
            client.answersPing = std::find(protocols, protocols + count, netWmPing_) != protocols + count;
            XFree(protocols);
        }
        client.title = TitleOf(window);
        // After a mark only the first match is reported, and windows that carried the title at the
        // mark are passed over. As Refresh also runs on property changes, a title set after
        // mapping is found too.
        if (options_.watchTitle && !titleSeen_ && client.title == *options_.watchTitle &&
            matchingAtMark_.count(window) == 0) {
            titleSeen_ = Clock::now();
            std::printf("title_mapped window=0x%lx ms=%.1f\n", window, Milliseconds(*titleSeen_ - mark_));
            std::fflush(stdout);
        }
    }

    std::string TitleOf(Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::string title;
        // The length counts 32-bit units, so 1024 reads at most 4096 bytes. When the UTF-8 name is
        // missing or of another type, the older WM_NAME is used.
        if (XGetWindowProperty(display_, window, netWmName_, 0, 1024, False, utf8String_, &type, &format, &items,
                               &after, &data) == Success &&
            data != nullptr && type == utf8String_ && format == 8) {
            title.assign(reinterpret_cast<const char*>(data), items);
        } else {
            char* name = nullptr;
            if (XFetchName(display_, window, &name) != 0 && name != nullptr) {
                title = name;
                XFree(name);
            }
        }
        if (data != nullptr) {
            XFree(data);
        }
        return title;
    }

    void Forget(Window window)
    {
        clients_.erase(window);
        // An unmapped window owes no answers.
        for (auto ping = pending_.begin(); ping != pending_.end();) {
            ping = ping->second.window == window ? pending_.erase(ping) : std::next(ping);
        }
    }

    void SendPings(Clock::time_point now)
    {
        // Pings go out whether or not earlier ones were answered, so at 50 ms intervals a window
        // hung for a second has about 20 pending. The oldest gives its longest wait.
        for (const auto& [window, client] : clients_) {
            if (!client.answersPing) {
                continue;
            }
            const unsigned long serial = ++serial_;
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = wmProtocols_;
            event.xclient.format = 32;
            event.xclient.data.l[0] = static_cast<long>(netWmPing_);
            event.xclient.data.l[1] = static_cast<long>(serial);
            event.xclient.data.l[2] = static_cast<long>(window);
            // With an empty event mask the event goes to the client that created the window.
            XSendEvent(display_, window, False, NoEventMask, &event);
            pending_[serial] = {window, now};
            ++sent_;
        }
        // Run goes on to poll, which does not flush Xlib's buffer; without this the pings could
        // lie unsent while their time already runs.
        XFlush(display_);
    }

    // A ping sent before the mark counts only from the mark.
    double WaitedSince(Clock::time_point sent, Clock::time_point now) const
    {
        // Sent at 100 ms, with the mark at 130 and the answer at 150, a ping counts 20 ms, not 50.
        return Milliseconds(now - std::max(sent, mark_));
    }

    void Answered(unsigned long serial)
    {
        const auto ping = pending_.find(serial);
        if (ping == pending_.end()) {
            return;
        }
        maxWaitMs_ = std::max(maxWaitMs_, WaitedSince(ping->second.sent, Clock::now()));
        ++answered_;
        pending_.erase(ping);
    }

    // pending_ is kept, so a ping under way still counts. serial_ is not reset either, as a new
    // ping could then take the number of a pending one.
    void Mark()
    {
        mark_ = Clock::now();
        maxWaitMs_ = 0;
        sent_ = 0;
        answered_ = 0;
        titleSeen_.reset();
        matchingAtMark_.clear();
        if (options_.watchTitle) {
            for (const auto& [window, client] : clients_) {
                if (client.title == *options_.watchTitle) {
                    matchingAtMark_.insert(window);
                }
            }
        }
    }

    // Changes no state, so it can be asked for repeatedly. Pings still pending count here without
    // being answered: if the longest answer took 12 ms and a ping has been out for 300, it prints
    // 300.0.
    void Report()
    {
        const Clock::time_point now = Clock::now();
        double longest = maxWaitMs_;
        for (const auto& [serial, ping] : pending_) {
            longest = std::max(longest, WaitedSince(ping.sent, now));
        }
        std::printf("max_ping_ms=%.1f pings=%lu answered=%lu mapped=%zu", longest, sent_, answered_, clients_.size());
        if (options_.watchTitle) {
            if (titleSeen_) {
                std::printf(" title_ms=%.1f", Milliseconds(*titleSeen_ - mark_));
            } else {
                std::printf(" title_ms=none");
            }
        }
        std::printf("\n");
        std::fflush(stdout);
    }

    Display* display_;
    Window root_;
    Options options_;
    Atom wmProtocols_ = 0;
    Atom netWmPing_ = 0;
    Atom netWmName_ = 0;
    Atom utf8String_ = 0;
    std::map<Window, Client> clients_;
    std::map<unsigned long, Ping> pending_;
    unsigned long serial_ = 0;
    unsigned long sent_ = 0;
    unsigned long answered_ = 0;
    double maxWaitMs_ = 0;
    Clock::time_point mark_;
    std::optional<Clock::time_point> titleSeen_;
    std::set<Window> matchingAtMark_;
};

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--interval-ms N] [--until-file F] [--duration-ms N] [--watch-title TITLE]\n",
                     argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "wm-ping-probe: no X display\n");
        return 2;
    }
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("pipe2");
        return 2;
    }
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (const int number : {SIGUSR1, SIGUSR2, SIGTERM, SIGINT, SIGHUP}) {
        sigaction(number, &action, nullptr);
    }
    // Must be in place before Run, whose first request may be refused.
    XSetErrorHandler(OnXError);
    Probe probe(display, options);
    const int status = probe.Run();
    XCloseDisplay(display);
    return status;
}
