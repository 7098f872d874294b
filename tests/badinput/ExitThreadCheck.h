#pragma once
// The exit hosts' check that a plug-in leaves no thread behind.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <thread>

namespace exitcheck
{
inline int countThreads()
{
    int tasks = 0;

    if (DIR* dir = opendir ("/proc/self/task"))
    {
        while (const dirent* entry = readdir (dir))
            if (entry->d_name[0] != '.')
                ++tasks;

        closedir (dir);
    }

    return tasks;
}

inline int threadsBeforeThePlugin = 0;

inline void checkNoThreadIsLeft()
{
    const int left = countThreads() - threadsBeforeThePlugin;

    if (left > 0)
    {
        std::fprintf (stderr, "%d threads still running after the exit handlers:", left);

        if (DIR* dir = opendir ("/proc/self/task"))
        {
            while (const dirent* entry = readdir (dir))
            {
                char path[300], name[64] = {};
                std::snprintf (path, sizeof (path), "/proc/self/task/%s/comm", entry->d_name);

                if (FILE* f = entry->d_name[0] != '.' ? std::fopen (path, "r") : nullptr)
                {
                    if (std::fgets (name, sizeof (name), f) != nullptr)
                        std::fprintf (stderr, " %s:%.*s", entry->d_name, (int) std::strcspn (name, "\n"), name);
                    std::fclose (f);
                }
            }

            closedir (dir);
        }

        std::fprintf (stderr, "\n");
        std::_Exit (4);
    }
}

/** Called before the plug-in is loaded. The check is registered first, so it
    runs after every exit handler the plug-in registers and after its static
    objects are destroyed: by then no thread of the plug-in may be left (it
    would run on destroyed objects until the process ends). Threads the
    process had before the plug-in came (a sanitizer's own) are not the
    plug-in's. A thread left ends the host with status 4, naming the
    threads there are. */
inline void checkAtExit()
{
    // A sanitizer's runtime starts its own thread with the process's first
    // one: that comes here, before the count.
    std::thread ([] {}).join();
    threadsBeforeThePlugin = countThreads();
    std::atexit (checkNoThreadIsLeft);
}
}
