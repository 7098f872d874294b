// juce_gui_basics as JUCE's own juce_gui_basics.cpp builds it, except that it
// cannot start programs.
//
// On X11, JUCE asks desktop programs for settings that no XSETTINGS manager
// gave it: "gsettings" for the theme (dark or not) and the scale factor,
// "dconf" for Ubuntu's per-screen scale. It does that with ChildProcess, which
// forks the process that loaded the plug-in and executes the program there,
// the first time an editor is made after JUCE starts. Forking a host with a
// large address space stalls its audio thread, the copy-on-write faults that
// follow slow it further, and a plug-in has no business starting programs in
// its host's process anyway. So every ChildProcess of this module is a
// stand-in whose start() refuses: JUCE then does what it does on a system
// without those programs (no dark theme, the scale that the screen's DPI
// gives), and the native file choosers (zenity, kdialog), which the plug-in
// does not use, find nothing to run.
//
// The module headers come in first, with the settings juce_gui_basics.cpp
// gives them, so that the substitution reaches only the GUI module's code and
// every class declared in a header keeps one definition in all of the
// library.
#define JUCE_CORE_INCLUDE_OBJC_HELPERS 1
#define JUCE_CORE_INCLUDE_COM_SMART_PTR 1
#define JUCE_CORE_INCLUDE_JNI_HELPERS 1
#define JUCE_CORE_INCLUDE_NATIVE_HEADERS 1
#define JUCE_EVENTS_INCLUDE_WIN32_MESSAGE_WINDOW 1
#define JUCE_GRAPHICS_INCLUDE_COREGRAPHICS_HELPERS 1
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#define JUCE_GUI_BASICS_INCLUDE_SCOPED_THREAD_DPI_AWARENESS_SETTER 1

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{
/** What the GUI module's code sees as ChildProcess: never starts anything. */
class RefusedChildProcess
{
public:
    enum StreamFlags
    {
        wantStdOut = ChildProcess::wantStdOut,
        wantStdErr = ChildProcess::wantStdErr
    };

    bool start (const String&, int = wantStdOut | wantStdErr)      { return false; }
    bool start (const StringArray&, int = wantStdOut | wantStdErr) { return false; }
    bool isRunning() const                                          { return false; }
    int readProcessOutput (void*, int)                              { return 0; }
    String readAllProcessOutput()                                   { return {}; }
    bool waitForProcessToFinish (int) const                         { return true; }
    uint32 getExitCode() const                                      { return 0; }
    bool kill()                                                     { return false; }
};
}

#define ChildProcess RefusedChildProcess

// juce_gui_basics.cpp refuses to follow its own header; the header itself is
// guarded by #pragma once and is not read again.
#undef JUCE_GUI_BASICS_H_INCLUDED
#include <juce_gui_basics/juce_gui_basics.cpp>
