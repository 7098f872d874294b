// A host that ends its process with instances still open: loads the module,
// opens two instances, runs audio through one, and returns from main.
//   badinput_exit_host MODULE
#include "host/PluginInstance.h"
#include "host/VstModule.h"
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <vector>

namespace
{
// Registered before the plug-in is loaded, so it runs after every exit
// handler the plug-in registers and after its static objects are destroyed:
// by then no thread of the plug-in may be left (it would run on destroyed
// objects until the process ends). A thread left ends the host with status 4.
void checkNoThreadIsLeft()
{
    int tasks = 0;

    if (DIR* dir = opendir ("/proc/self/task"))
    {
        while (const dirent* entry = readdir (dir))
            if (entry->d_name[0] != '.')
                ++tasks;

        closedir (dir);
    }

    if (tasks > 1)
    {
        std::fprintf (stderr, "%d threads still running after the exit handlers\n", tasks - 1);
        std::_Exit (4);
    }
}
}

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;

    std::atexit (checkNoThreadIsLeft);

    auto module = qvhost::VstModule::load (argv[1]);
    auto* first = new qvhost::PluginInstance (module, 48000.0, 256);
    auto* second = new qvhost::PluginInstance (module, 48000.0, 256);
    first->open();
    second->open();
    first->resume();

    std::vector<float> l (256, 0.1f), r (256, 0.1f);
    float* ch[2] = { l.data(), r.data() };
    first->process (ch, ch, 256);

    std::puts ("leaving with two instances open");
    return 0;   // neither instance is closed, the module stays loaded
}
