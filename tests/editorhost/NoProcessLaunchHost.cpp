// A host that sees every attempt to start a process inside it while it opens
// the plug-in's editor, the way a scanning host does it, several times over:
//   qv_no_process_host MODULE CYCLES [BALLAST_MB]
// Each cycle makes an instance (VSTPluginMain, effOpen), asks for the editor's
// size (effEditGetRect), opens it in a window of its own (effEditOpen), sends
// effEditIdle for a while, closes the editor and the instance: the last close
// stops the module's message thread, so the next cycle starts JUCE afresh.
// Meanwhile an audio thread runs blocks of a second instance on a 5.3 ms
// schedule. BALLAST_MB megabytes of touched memory make the host as large as
// real ones (a fork then costs what it costs there).
//
// The C library's ways of starting a process are defined here, so the module
// (loaded with dlopen) binds to these instead: each one records the call and
// fails (with QV_ALLOW_LAUNCH=1 in the environment it goes ahead, for
// measuring what a launch costs). Prints the count, the first editor open's
// time and the audio thread's longest late start; exits 0 only when nothing
// was started.
#include "host/PluginInstance.h"
#include "host/VstModule.h"
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>
#include <spawn.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
std::atomic<int> launches { 0 };

void recordLaunch (const char* how) noexcept
{
    ++launches;
    // write(), not stdio: this may run anywhere, even in a forked child.
    const char prefix[] = "process launch attempted: ";
    (void) ! write (2, prefix, sizeof (prefix) - 1);
    (void) ! write (2, how, std::strlen (how));
    (void) ! write (2, "\n", 1);
}

void countForkThroughTheCLibrary()
{
    recordLaunch ("fork (through the C library)");
}
}

// The C library's own function of that name, for QV_ALLOW_LAUNCH=1.
#define QV_LAUNCH(name, failure, ...)                                                   \
    recordLaunch (#name);                                                              \
    if (launchAllowed())                                                               \
        return reinterpret_cast<decltype (&name)> (dlsym (RTLD_NEXT, #name)) (__VA_ARGS__); \
    return failure

namespace
{
bool launchAllowed()
{
    static const bool allowed = [] { const char* v = std::getenv ("QV_ALLOW_LAUNCH"); return v != nullptr && v[0] == '1'; }();
    return allowed;
}
}

extern "C"
{
pid_t fork() { QV_LAUNCH (fork, (errno = EAGAIN, -1)); }
pid_t vfork()
{
    // A vfork cannot be forwarded from inside a function that returns: a fork stands in.
    recordLaunch ("vfork");
    if (launchAllowed())
        return reinterpret_cast<decltype (&fork)> (dlsym (RTLD_NEXT, "fork")) ();
    errno = EAGAIN;
    return -1;
}
pid_t _Fork() { QV_LAUNCH (_Fork, (errno = EAGAIN, -1)); }
int execve (const char* p, char* const a[], char* const e[]) { QV_LAUNCH (execve, (errno = EACCES, -1), p, a, e); }
int execv (const char* p, char* const a[]) { QV_LAUNCH (execv, (errno = EACCES, -1), p, a); }
int execvp (const char* p, char* const a[]) { QV_LAUNCH (execvp, (errno = EACCES, -1), p, a); }
int execvpe (const char* p, char* const a[], char* const e[]) { QV_LAUNCH (execvpe, (errno = EACCES, -1), p, a, e); }
int posix_spawn (pid_t* pid, const char* p, const posix_spawn_file_actions_t* f, const posix_spawnattr_t* at,
                 char* const a[], char* const e[])
{
    QV_LAUNCH (posix_spawn, EAGAIN, pid, p, f, at, a, e);
}
int posix_spawnp (pid_t* pid, const char* p, const posix_spawn_file_actions_t* f, const posix_spawnattr_t* at,
                  char* const a[], char* const e[])
{
    QV_LAUNCH (posix_spawnp, EAGAIN, pid, p, f, at, a, e);
}
int system (const char* c) { QV_LAUNCH (system, (errno = EAGAIN, -1), c); }
FILE* popen (const char* c, const char* m) { QV_LAUNCH (popen, (errno = EAGAIN, nullptr), c, m); }
}

namespace
{
using Clock = std::chrono::steady_clock;

double msSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::milli> (Clock::now() - start).count();
}

/** Blocks of one instance every 256 frames at 48 kHz, as a host's audio callback. */
class AudioThread
{
public:
    explicit AudioThread (std::shared_ptr<qvhost::VstModule> module)
        : instance (module, 48000.0, 256)
    {
        instance.open();
        instance.resume();
        worker = std::thread ([this] { run(); });
    }

    ~AudioThread()
    {
        quit = true;
        worker.join();
    }

    double longestLateStartMs() const { return longestLate.load(); }

private:
    void run()
    {
        std::vector<float> l (256, 0.1f), r (256, 0.1f), outL (256), outR (256);
        float* in[2] = { l.data(), r.data() };
        float* out[2] = { outL.data(), outR.data() };
        const auto period = std::chrono::microseconds (5333);
        auto due = Clock::now();

        while (! quit.load())
        {
            const double late = std::chrono::duration<double, std::milli> (Clock::now() - due).count();
            longestLate.store (std::max (longestLate.load(), late));
            instance.process (in, out, 256);
            due += period;
            std::this_thread::sleep_until (due);
        }
    }

    qvhost::PluginInstance instance;
    std::thread worker;
    std::atomic<bool> quit { false };
    std::atomic<double> longestLate { 0.0 };
};
}

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: qv_no_process_host MODULE CYCLES [BALLAST_MB]\n");
        return 2;
    }

    const int cycles = std::atoi (argv[2]);
    const size_t ballastBytes = argc > 3 ? (size_t) std::atoi (argv[3]) << 20 : 0;
    std::vector<char> ballast (ballastBytes, 1);   // every page touched

    // Forks that come through the C library's own fork by another name.
    pthread_atfork (countForkThroughTheCLibrary, nullptr, nullptr);

    Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
    {
        std::fprintf (stderr, "no X display\n");
        return 3;
    }

    auto module = qvhost::VstModule::load (argv[1]);
    double firstOpenMs = 0.0;
    double audioLateMs = 0.0;

    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        // The audio runs in its own instance only while the editor's one
        // lives: when both close, the module's message thread stops.
        auto audio = std::make_unique<AudioThread> (module);
        auto instance = std::make_unique<qvhost::PluginInstance> (module, 48000.0, 256);
        instance->open();

        const auto started = Clock::now();
        vst::ERect* rect = nullptr;
        instance->dispatch (vst::effEditGetRect, 0, 0, &rect);
        const int width = rect != nullptr ? rect->right - rect->left : 525;
        const int height = rect != nullptr ? rect->bottom - rect->top : 312;
        const Window parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0,
                                                   (unsigned) std::max (width, 1), (unsigned) std::max (height, 1), 0, 0, 0);
        XMapWindow (display, parent);
        XSync (display, False);
        const auto opened = instance->dispatch (vst::effEditOpen, 0, (intptr_t) display, (void*) (uintptr_t) parent);
        const double openMs = msSince (started);
        if (cycle == 0)
            firstOpenMs = openMs;
        std::printf ("cycle %d: effEditGetRect + effEditOpen took %.1f ms (answer %ld)\n", cycle + 1, openMs, (long) opened);

        for (int i = 0; i < 20; ++i)
        {
            instance->dispatch (vst::effEditIdle);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        instance->dispatch (vst::effEditClose);
        XDestroyWindow (display, parent);
        XSync (display, False);
        instance.reset();
        audioLateMs = std::max (audioLateMs, audio->longestLateStartMs());
        audio.reset();
    }

    XCloseDisplay (display);
    std::printf ("first editor open: %.1f ms\n", firstOpenMs);
    std::printf ("audio thread's longest late start: %.1f ms\n", audioLateMs);
    std::printf ("process launches: %d\n", launches.load());
    (void) ballast;
    return launches.load() == 0 ? 0 : 1;
}
