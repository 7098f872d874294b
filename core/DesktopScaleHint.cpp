/*
 * Works out a display scale factor from what the desktop publishes. Off Windows it first reads the
 * Xft.dpi entry from the root window's RESOURCE_MANAGER property and divides it by 96; on Windows
 * that step always gives 0. Failing that, an integer GDK_SCALE from 1 to 8 is used, and 0 is
 * returned when neither source gives a usable value.
 */
#include "core/DesktopScaleHint.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#if ! defined (_WIN32)
 #include "core/X11Library.h"
 #include <X11/Xatom.h>
#endif

namespace
{
    /** The value of "Xft.dpi:" in a resource manager text, or 0. */
    double xftDpiIn (const std::string& resources)
    {
        size_t at = 0;

        while (at < resources.size())
        {
            // With no newline left, find gives npos and min clamps it to the size, so a last line
            // without a newline is still read and at then passes the end, ending the loop.
            const size_t end = std::min (resources.find ('\n', at), resources.size());
            const std::string line = resources.substr (at, end - at);
            at = end + 1;

            static const char key[] = "Xft.dpi:";
            if (line.compare (0, sizeof (key) - 1, key) != 0)
                continue;

            const double dpi = std::strtod (line.c_str() + sizeof (key) - 1, nullptr);
            // For a line "Xft.dpi:\t144", strtod skips the tab and gives 144, which
            // desktopScaleHint turns into 1.5; a value outside (0, 10000) yields 0 so the caller
            // falls back to GDK_SCALE.
            return dpi > 0.0 && dpi < 10000.0 ? dpi : 0.0;
        }

        return 0.0;
    }

   #if ! defined (_WIN32)
    double xftDpi()
    {
        auto* x = X11Library::get();

        if (x == nullptr || std::getenv ("DISPLAY") == nullptr)
            return 0.0;

        Display* display = x->openDisplay (nullptr);

        if (display == nullptr)
            return 0.0;

        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        double dpi = 0.0;

        const Atom property = x->internAtom (display, "RESOURCE_MANAGER", True);

        if (property != None
            && x->getWindowProperty (display, DefaultRootWindow (display), property, 0, 1 << 16, False,
                                     XA_STRING, &type, &format, &items, &after, &data) == Success
            && data != nullptr && format == 8)
            dpi = xftDpiIn (std::string (reinterpret_cast<const char*> (data), items));

        // Freed whether or not the type and format checks passed, since the property read may hand
        // back data either way.
        if (data != nullptr)
            x->free (data);

        x->closeDisplay (display);
        return dpi;
    }
   #else
    double xftDpi() { return 0.0; }
   #endif
}

double desktopScaleHint()
{
    if (const double dpi = xftDpi(); dpi > 0.0)
        return dpi / 96.0;

    if (const char* gdk = std::getenv ("GDK_SCALE"))
    {
        // A non-numeric value gives 0 from atoi and so fails the range check below.
        const int scale = std::atoi (gdk);

        if (scale >= 1 && scale <= 8)
            return (double) scale;
    }

    return 0.0;
}
