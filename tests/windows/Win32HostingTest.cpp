// qv-win32-hosting-test: the Win32 window rules of the editor hosting, in
// process (run under Wine). The editor changes its own size, as it does when
// its component is resized, and the host windows around it must follow:
// each grows by the border it had around its child, and the walk stops at an
// MDI client, after a frame of exactly two dialog frames, or below an
// ancestor more than 100 pixels larger than its child.
#include "vst2/JuceVSTWrapper.h"
#include "core/MessageThread.h"
#include "core/Win32HostWindowOps.h"
#include "processor/DemoJuceFilter.h"
#include "editor/DemoEditorComponent.h"
#include "tests/windows/CheckLog.h"

#include <windows.h>
#include <cstring>
#include <vector>

using namespace vst;

namespace
{
// Collects the result of every check; main returns its finish() as the process exit code.
CheckLog checks;

// What the fake host answers and what it was asked; hostCallback reads and fills it, and
// sizingHost turns acceptsSizeWindow on and back off.
struct HostRecord
{
    bool acceptsSizeWindow = false;
    // Each audioMasterSizeWindow call as (index, value), that is the width and height the module
    // asked for; the MDI chain expects none, the sizing host exactly one.
    std::vector<std::pair<int, int>> sizeRequests;
};

HostRecord host;

// canDo answers 1 only for the exact text "sizeWindow" and only while acceptsSizeWindow is set.
// Otherwise the module has to resize the host windows by itself. Every opcode not listed answers
// 0.
intptr_t QV_VSTCALL hostCallback (AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float)
{
    switch (opcode)
    {
        case audioMasterVersion: return kVstVersion;
        case audioMasterCanDo:
            return ptr != nullptr && std::strcmp (static_cast<const char*> (ptr), "sizeWindow") == 0 && host.acceptsSizeWindow ? 1 : 0;
        case audioMasterSizeWindow:
            // Recorded before answering, so a declined request still shows up in sizeRequests.
            host.sizeRequests.emplace_back (index, (int) value);
            return host.acceptsSizeWindow ? 1 : 0;
        default: return 0;
    }
}

void pump (int milliseconds)
{
    // The loop tests the signed difference end − now rather than now < end, which stays right when
    // GetTickCount wraps past its 32-bit range; the do-while makes one pass even for 0 ms.
    const DWORD end = GetTickCount() + (DWORD) milliseconds;

    do
    {
        MSG msg;
        while (PeekMessageA (&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&msg);
            DispatchMessageA (&msg);
        }
        // Keeps the wait from spinning between batches of messages.
        Sleep (5);
    }
    while ((int) (end - GetTickCount()) > 0);
}

// frameProc passes this to DefFrameProcA on every message, so it is set once the MDI client exists
// and cleared after the frame is gone.
HWND mdiClient = nullptr;

LRESULT CALLBACK frameProc (HWND w, UINT msg, WPARAM wp, LPARAM lp)   { return DefFrameProcA (w, mdiClient, msg, wp, lp); }
LRESULT CALLBACK mdiChildProc (HWND w, UINT msg, WPARAM wp, LPARAM lp) { return DefMDIChildProcA (w, msg, wp, lp); }

// Three classes share the plain one's settings: plain windows use the default procedure, the MDI
// frame and MDI child use the default frame and child procedures. main registers them once, before
// any window is made.
void registerClasses()
{
    WNDCLASSA plain {};
    plain.lpfnWndProc = DefWindowProcA;
    plain.hInstance = GetModuleHandleA (nullptr);
    plain.hbrBackground = (HBRUSH) (COLOR_BTNFACE + 1);
    plain.lpszClassName = "QvTestWindow";
    RegisterClassA (&plain);

    WNDCLASSA frame = plain;
    frame.lpfnWndProc = frameProc;
    frame.lpszClassName = "QvTestMdiFrame";
    RegisterClassA (&frame);

    WNDCLASSA child = plain;
    child.lpfnWndProc = mdiChildProc;
    child.lpszClassName = "QvTestMdiChild";
    RegisterClassA (&child);
}

HWND makeWindow (HWND parent, int x, int y, int w, int h)
{
    // A parent makes a visible child that clips its own children, so its painting leaves the
    // editor's area alone; no parent makes a visible top-level window.
    const DWORD style = parent != nullptr ? (WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN) : (WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    return CreateWindowExA (0, "QvTestWindow", "", style, x, y, w, h, parent, nullptr, GetModuleHandleA (nullptr), nullptr);
}

// The outer size from the screen rectangle, so borders and captions count.
SIZE sizeOf (HWND w)
{
    RECT r {};
    GetWindowRect (w, &r);
    return { r.right - r.left, r.bottom - r.top };
}

// On failure the message carries both sizes, e.g. "... is 600 x 350 (got 525 x 312)".
void expectSize (HWND w, int width, int height, const std::string& what)
{
    const SIZE s = sizeOf (w);
    checks.expect (s.cx == width && s.cy == height,
                what + " is " + std::to_string (width) + " x " + std::to_string (height)
                    + (s.cx == width && s.cy == height ? "" : " (got " + std::to_string (s.cx) + " x " + std::to_string (s.cy) + ")"));
}

/** One instance, its editor open in the given host window. */
struct Instance
{
    // Builds the wrapper in process around a DemoJuceFilter, without loading a module, then opens
    // the editor in parent; opened holds whether effEditOpen answered 1, and the pump lets the
    // editor's window messages run.
    explicit Instance (HWND parent)
        : wrapper (new JuceVSTWrapper (hostCallback, std::make_unique<DemoJuceFilter> (&DemoEditorComponent::create))),
          effect (wrapper->getAeffect())
    {
        effect->dispatcher (effect, effOpen, 0, 0, nullptr, 0.0f);
        opened = effect->dispatcher (effect, effEditOpen, 0, 0, parent, 0.0f) == 1;
        pump (200);
    }

    ~Instance()
    {
        // The pump lets messages posted while closing be handled before the next chain builds its
        // windows.
        effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
        pump (50);
    }

    HWND editorWindow() const
    {
        // Null when the wrapper has no editor window or that window has no peer yet, so the
        // GetParent and size checks simply fail.
        auto* peer = wrapper->getEditorWindow() != nullptr ? wrapper->getEditorWindow()->getPeer() : nullptr;
        return peer != nullptr ? static_cast<HWND> (peer->getNativeHandle()) : nullptr;
    }

    /** The editor component takes a new size by itself; the host's next idle
        call is where the module asks it to resize. */
    void resizeEditor (int width, int height)
    {
        // The first pump lets the component's new size settle before effEditIdle, where the module
        // reacts to it; the second lets the resulting host window changes be handled.
        wrapper->getEditorWindow()->getEditor()->setSize (width, height);
        pump (200);
        effect->dispatcher (effect, effEditIdle, 0, 0, nullptr, 0.0f);
        pump (100);
    }

    JuceVSTWrapper* wrapper;
    AEffect* effect;
    bool opened = false;
};

// MDI frame > MDI client > MDI child > panel > editor; the panel sits at the child's client origin
// with no border of its own.
void mdiChain()
{
    HWND frame = CreateWindowExA (0, "QvTestMdiFrame", "", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE,
                                  0, 0, 1000, 720, nullptr, nullptr, GetModuleHandleA (nullptr), nullptr);
    // No window menu; MDI children get ids from 1000 on.
    CLIENTCREATESTRUCT ccs { nullptr, 1000 };
    mdiClient = CreateWindowExA (0, "MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE,
                                 0, 0, 980, 680, frame, nullptr, GetModuleHandleA (nullptr), &ccs);
    MDICREATESTRUCTA mcs {};
    mcs.szClass = "QvTestMdiChild";
    mcs.szTitle = "QV-Delay TX";
    mcs.hOwner = GetModuleHandleA (nullptr);
    mcs.x = 10;
    mcs.y = 10;
    mcs.cx = 560;
    mcs.cy = 360;
    HWND mdiChild = (HWND) SendMessageA (mdiClient, WM_MDICREATE, 0, (LPARAM) &mcs);
    HWND panel = makeWindow (mdiChild, 0, 0, 525, 312);
    // Taken before the editor opens, so the expected sizes below come from the host's own layout.
    const SIZE childBefore = sizeOf (mdiChild), clientBefore = sizeOf (mdiClient);
    RECT childPlace {};
    GetWindowRect (mdiChild, &childPlace);
    pump (100);

    {
        Instance instance (panel);
        checks.expect (instance.opened && GetParent (instance.editorWindow()) == panel, "MDI chain: the editor is a child of the panel");
        checks.expect (Win32HostWindowOps::findHostFrame (instance.editorWindow()) == mdiClient,
                    "MDI chain: the host frame search ends at the MDI client");

        instance.resizeEditor (600, 350);
        checks.expect (host.sizeRequests.empty(), "MDI chain: the declining host is not asked to size the window");
        expectSize (instance.editorWindow(), 600, 350, "MDI chain: the editor window");
        expectSize (panel, 600, 350, "MDI chain: the panel (no border)");
        // The child grows by its border around the 525 x 312 panel: at 560 x 360 that border is 35
        // x 48, so the child should become 635 x 398.
        expectSize (mdiChild, 600 + childBefore.cx - 525, 350 + childBefore.cy - 312, "MDI chain: the MDI child (grown by its border)");
        expectSize (mdiClient, clientBefore.cx, clientBefore.cy, "MDI chain: the MDI client (unchanged)");
        RECT placeAfter {};
        GetWindowRect (mdiChild, &placeAfter);
        // Only the size may change; the child's top left corner on screen stays where it was.
        checks.expect (placeAfter.left == childPlace.left && placeAfter.top == childPlace.top, "MDI chain: the MDI child kept its place");
        checks.expect (instance.wrapper->getEditorWindow()->getWidth() == 600, "MDI chain: the editor window component took the size");
    }

    DestroyWindow (frame);
    // Cleared together with the frame whose procedure read it.
    mdiClient = nullptr;
}

void dialogFrameChain()
{
    // f is the system's dialog frame thickness: inner's border around the panel is exactly 2f,
    // which ends the walk, and frame's border around inner is 4 more.
    const int f = GetSystemMetrics (SM_CYDLGFRAME);
    HWND top = makeWindow (nullptr, 0, 0, 900, 650);
    HWND frame = makeWindow (top, 10, 10, 525 + 2 * f + 4, 312 + 2 * f + 4);
    HWND inner = makeWindow (frame, 2, 2, 525 + 2 * f, 312 + 2 * f);
    HWND panel = makeWindow (inner, f, f, 525, 312);
    pump (100);

    {
        Instance instance (panel);
        checks.expect (Win32HostWindowOps::findHostFrame (instance.editorWindow()) == inner,
                    "dialog-frame chain: the host frame is the window with a border of two dialog frames");

        instance.resizeEditor (450, 280);
        expectSize (panel, 450, 280, "dialog-frame chain: the panel");
        // inner grows to 450 + 2f by 280 + 2f and the walk ends there, so frame keeps 525 + 2f + 4
        // by 312 + 2f + 4.
        expectSize (inner, 450 + 2 * f, 280 + 2 * f, "dialog-frame chain: the framed window (grown, then the walk ends)");
        expectSize (frame, 525 + 2 * f + 4, 312 + 2 * f + 4, "dialog-frame chain: the window around it (unchanged)");
    }

    DestroyWindow (top);
}

void wideAncestorChain()
{
    // 2f + 6 is not two dialog frames, so frame is no stopping point for that rule; with f = 3 the
    // border is 12, frame is 537 x 324 and outer exceeds it by 163 x 136.
    const int border = 2 * GetSystemMetrics (SM_CYDLGFRAME) + 6;
    HWND top = makeWindow (nullptr, 0, 0, 900, 650);
    HWND outer = makeWindow (top, 0, 0, 700, 460);
    HWND frame = makeWindow (outer, 10, 10, 525 + border, 312 + border);
    // Half the border on each side, 6 pixels when the border is 12.
    HWND panel = makeWindow (frame, border / 2, border / 2, 525, 312);
    pump (100);

    {
        Instance instance (panel);
        checks.expect (Win32HostWindowOps::findHostFrame (instance.editorWindow()) == frame,
                    "wide chain: the host frame search stops below the ancestor more than 100 pixels larger");

        instance.resizeEditor (600, 350);
        expectSize (panel, 600, 350, "wide chain: the panel");
        expectSize (frame, 600 + border, 350 + border, "wide chain: the frame (grown by its border)");
        expectSize (outer, 700, 460, "wide chain: the ancestor more than 100 pixels larger (unchanged)");
    }

    DestroyWindow (top);
}

void sizingHost()
{
    // Turned on only for this chain, with the record cleared so the count starts at zero; reset at
    // the end.
    host.acceptsSizeWindow = true;
    host.sizeRequests.clear();
    HWND top = makeWindow (nullptr, 0, 0, 700, 500);
    HWND panel = makeWindow (top, 0, 0, 525, 312);
    pump (100);

    {
        Instance instance (panel);
        instance.resizeEditor (600, 350);
        // Exactly one request, carrying the editor's new size as width and height.
        checks.expect (host.sizeRequests.size() == 1 && host.sizeRequests[0] == std::make_pair (600, 350),
                    "sizing host: asked once with audioMasterSizeWindow 600 x 350");
        // The host accepted the request, so the module leaves its windows alone.
        expectSize (panel, 525, 312, "sizing host: its window is left to the host");
        expectSize (instance.editorWindow(), 600, 350, "sizing host: the editor window");
    }

    DestroyWindow (top);
    host.acceptsSizeWindow = false;
}
}

int main()
{
    // The message thread runs before any instance is made and is stopped only after every chain
    // has closed its own.
    MessageThread::ensureRunning();
    registerClasses();

    // The chains run one after another; each destroys its windows before the next begins.
    mdiChain();
    dialogFrameChain();
    wideAncestorChain();
    sizingHost();

    MessageThread::stop();
    return checks.finish();
}
