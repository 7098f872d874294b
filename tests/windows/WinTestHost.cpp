// qv-wintest: a small Windows VST 2.4 host that tests the Windows module
// through its exported entry, the way a host uses it (run under Wine).
//   qv-wintest checks   <dll>                 entry, record, dispatcher, chunks, audio, reload
//   qv-wintest scenario <dll> <transcript>    the cross-platform scenario (ModuleScenario)
//   qv-wintest editor   <dll> <screenshot>    the editor in host windows, frame resizing
//   qv-wintest threads  <dll>                 first calls from worker threads, then the GUI thread
// Prints one line per check and exits with 1 if any failed.
#include "vst2/VstAbi.h"
#include "tests/windows/CheckLog.h"
#include "tests/windows/ModuleScenario.h"

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace vst;

namespace
{
// Collects the result of every check; the run functions return its finish() as the exit code.
CheckLog checks;

// Thin wrappers; each returns whether the check passed, which lets callers stop early.
bool expect (bool ok, const std::string& what) { return checks.expect (ok, what); }
bool expectText (const std::string& actual, const std::string& expected, const std::string& what) { return checks.expectText (actual, expected, what); }
template <typename T>
bool expectEq (const T& actual, const T& expected, const std::string& what) { return checks.expectEq (actual, expected, what); }
int finish() { return checks.finish(); }

//==============================================================================
/** What the host answers, and what it saw. */
struct HostState
{
    // Answer to audioMasterVersion; runChecks sets it to 0 once to see the entry refuse, then puts
    // it back.
    intptr_t versionAnswer = kVstVersion;
    // Only the sizing host turns this on; with it off the module has to resize the host windows
    // itself.
    bool acceptsSizeWindow = false;
    // (width, height) of every audioMasterSizeWindow call, taken from index and value.
    std::vector<std::pair<int, int>> sizeRequests;
    // Counted on each audioMasterAutomate; runChecks expects it to stay 0 after all its
    // setParameter calls.
    int automateCalls = 0;
    int idleCalls = 0;
};

HostState host;

// canDo answers 1 only for the exact text "sizeWindow" while acceptsSizeWindow is set; opcodes not
// listed answer 0.
intptr_t QV_VSTCALL hostCallback (AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float)
{
    switch (opcode)
    {
        case audioMasterVersion:  return host.versionAnswer;
        case audioMasterAutomate: ++host.automateCalls; return 0;
        case audioMasterIdle:     ++host.idleCalls; return 0;
        case audioMasterCanDo:
            return ptr != nullptr && std::strcmp (static_cast<const char*> (ptr), "sizeWindow") == 0 && host.acceptsSizeWindow ? 1 : 0;
        case audioMasterSizeWindow:
            host.sizeRequests.emplace_back (index, (int) value);
            return host.acceptsSizeWindow ? 1 : 0;
        default: return 0;
    }
}

/** The loaded module, freed on destruction unless freed before. */
struct Module
{
    // entry stays null when the library fails to load or lacks a VSTPluginMain export, and create
    // then answers null.
    explicit Module (const char* path) : handle (LoadLibraryA (path))
    {
        if (handle != nullptr)
            entry = reinterpret_cast<EntryProc> (reinterpret_cast<void*> (GetProcAddress (handle, "VSTPluginMain")));
    }

    ~Module() { release(); }

    // True when nothing is loaded or FreeLibrary succeeds; the handle is cleared either way, so
    // the destructor never frees it again and a check can test the unload itself.
    bool release()
    {
        const bool ok = handle == nullptr || FreeLibrary (handle) != 0;
        handle = nullptr;
        return ok;
    }

    // Each call asks the entry for a new instance with this file's hostCallback; runScenario calls
    // entry itself to pass another callback.
    AEffect* create() { return entry != nullptr ? entry (hostCallback) : nullptr; }

    HMODULE handle;
    EntryProc entry = nullptr;
};

// Every argument but the effect and opcode defaults to zero or null.
intptr_t dispatch (AEffect* e, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
{
    return e->dispatcher (e, opcode, index, value, ptr, opt);
}

// The module writes into a zeroed 256-byte buffer; the text ends at the first NUL, and the
// dispatcher's own answer is handed out through answer when asked for.
std::string textOf (AEffect* e, int32_t opcode, int32_t index = 0, intptr_t* answer = nullptr)
{
    char buffer[256] = {};
    const auto a = dispatch (e, opcode, index, 0, buffer);
    if (answer != nullptr)
        *answer = a;
    return buffer;
}

// onlyProgram is the index: 0 asks for the bank, 1 for the current program. The module answers
// with the size and stores its data address in data; the bytes are copied into a string so later
// calls can be compared with them, and the result is empty without data or size.
std::string chunkOf (AEffect* e, int32_t onlyProgram)
{
    void* data = nullptr;
    const auto size = dispatch (e, effGetChunk, onlyProgram, 0, &data);
    return data != nullptr && size > 0 ? std::string (static_cast<const char*> (data), (size_t) size) : std::string();
}

/** Runs the thread's message loop (the host's GUI loop, which is also JUCE's)
    for a while, giving the editor idle time as hosts do. */
void pump (int milliseconds, AEffect* withIdle = nullptr)
{
    // With withIdle set, each pass also sends effEditIdle, so the editor gets idle calls about
    // every 5 ms plus message time.
    const DWORD end = GetTickCount() + (DWORD) milliseconds;

    do
    {
        MSG msg;
        while (PeekMessageA (&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&msg);
            DispatchMessageA (&msg);
        }

        if (withIdle != nullptr)
            dispatch (withIdle, effEditIdle);

        Sleep (5);
    }
    while ((int) (end - GetTickCount()) > 0);
}

//==============================================================================
void checkRecord (AEffect* e)
{
    // Fixed values of the record the entry returned; the 128 programs make 127 the last valid
    // program index used below.
    expectEq (e->magic, kEffectMagic, "record: magic 'VstP'");
    expectEq (e->numPrograms, 128, "record: 128 programs");
    expectEq (e->numParams, 36, "record: 36 parameters");
    expectEq (e->numInputs, 2, "record: 2 inputs");
    expectEq (e->numOutputs, 2, "record: 2 outputs");
    expectEq (e->flags, 0x31, "record: flags 0x31");
    expectEq (e->uniqueID, fourCC ('q', 'T', '0', '2'), "record: unique id 'qT02'");
    expectEq (e->version, 65792, "record: version 1.1.0");
    expectEq (e->initialDelay, 0, "record: no initial delay");
    expect (e->ioRatio == 1.0f, "record: ioRatio 1");
    expect (e->processReplacing != nullptr && e->setParameter != nullptr && e->getParameter != nullptr,
            "record: callbacks present");
}

void checkDispatcher (AEffect* e)
{
    // Both the text and the dispatcher's return value are checked: the name queries answer 1, the
    // parameter texts 0.
    struct TextCase { int32_t opcode; int32_t index; intptr_t answer; const char* text; const char* what; };
    const TextCase texts[] = {
        { effGetEffectName,    0, 1, "QV-Delay TX", "effGetEffectName" },
        { effGetVendorString,  0, 1, "Quarvel",     "effGetVendorString" },
        { effGetProductString, 0, 1, "QV-Delay TX", "effGetProductString" },
        { effGetParamName,     7, 0, "fPreDela",    "effGetParamName 7" },
        { effGetParamName,     8, 0, "fPreDela",    "effGetParamName 8 (cut to 8 characters)" },
        { effGetParamDisplay, 32, 0, "0.50",        "effGetParamDisplay 32 on a new instance" },
        { effGetParamLabel,    3, 0, "",            "effGetParamLabel is empty" },
    };
    for (auto& c : texts)
    {
        intptr_t answer = -99;
        expectText (textOf (e, c.opcode, c.index, &answer), c.text, c.what);
        expectEq ((long long) answer, (long long) c.answer, std::string (c.what) + " answer");
    }

    // Cases where only the return value counts; value goes in as the dispatcher's value argument,
    // e.g. 777 for effSetTotalSampleSizeToProcess, which must come back unchanged.
    struct AnswerCase { int32_t opcode; int32_t index; intptr_t value; intptr_t answer; const char* what; };
    const AnswerCase answers[] = {
        { effGetVendorVersion, 0, 0, 1000, "effGetVendorVersion" },
        { effGetVstVersion, 0, 0, 2400, "effGetVstVersion" },
        { effGetPlugCategory, 0, 0, kPlugCategEffect, "effGetPlugCategory" },
        { effIdentify, 0, 0, fourCC ('N', 'v', 'E', 'f'), "effIdentify" },
        { effCanBeAutomated, 17, 0, 1, "effCanBeAutomated" },
        { effGetCurrentMidiProgram, 0, 0, -1, "effGetCurrentMidiProgram" },
        { effSetTotalSampleSizeToProcess, 0, 777, 777, "effSetTotalSampleSizeToProcess echoes the value" },
        { effGetTailSize, 0, 0, 0, "effGetTailSize declined" },
        { effSetBypass, 0, 1, 0, "effSetBypass declined" },
        { 200, 0, 0, 0, "an opcode outside the table" },
    };
    for (auto& c : answers)
        expectEq ((long long) dispatch (e, c.opcode, c.index, c.value), (long long) c.answer, c.what);

    // The texts are compared exactly: "ReceiveVstTimeInfo" differs from the supported
    // "receiveVstTimeInfo" only in its first letter and must answer 0, while −1 is the explicit
    // "cannot" answer.
    const std::pair<const char*, intptr_t> canDo[] = {
        { "receiveVstTimeInfo", 1 }, { "conformsToWindowRules", 1 }, { "receiveVstEvents", -1 },
        { "sendVstMidiEvent", -1 }, { "ReceiveVstTimeInfo", 0 }, { "sizeWindow", 0 },
    };
    for (auto& c : canDo)
        expectEq ((long long) dispatch (e, effCanDo, 0, 0, const_cast<char*> (c.first)), (long long) c.second,
                  std::string ("effCanDo ") + c.first);

    // 127 is the last of the 128 programs; 128 is one past the end and must leave 127 selected,
    // which the naming below relies on.
    dispatch (e, effSetProgram, 0, 127);
    expectEq ((long long) dispatch (e, effGetProgram), 127LL, "effSetProgram 127 selects it");
    dispatch (e, effSetProgram, 0, 128);
    expectEq ((long long) dispatch (e, effGetProgram), 127LL, "effSetProgram 128 is ignored");
    // Names program 127 "Windows"; checkChunks later expects a restored bank to bring this name
    // back, so checkDispatcher must run first.
    dispatch (e, effSetProgramName, 0, 0, const_cast<char*> ("Windows"));
    expectText (textOf (e, effGetProgramName), "Windows", "effSetProgramName / effGetProgramName");
    intptr_t answer = 0;
    expectText (textOf (e, effGetProgramNameIndexed, 127, &answer), "Windows", "effGetProgramNameIndexed 127");
    // Out of range and with a null buffer, so the module must decline without writing.
    expectEq ((long long) dispatch (e, effGetProgramNameIndexed, 128, 0, nullptr), 0LL, "effGetProgramNameIndexed 128 declined");

    // Both slots start non-null, pointing at answer, so the check sees the module itself write
    // null into the slot passed as value and the one passed as ptr.
    void* arrangements[2] = { &answer, &answer };
    dispatch (e, effGetSpeakerArrangement, 0, (intptr_t) &arrangements[0], &arrangements[1]);
    expect (arrangements[0] == nullptr && arrangements[1] == nullptr, "effGetSpeakerArrangement writes null pointers");
}

void checkChunks (AEffect* e)
{
    // Bank (index 0) and program (index 1) as they stand after checkDispatcher, kept as bytes for
    // the comparisons below.
    const std::string bank = chunkOf (e, 0);
    const std::string program = chunkOf (e, 1);
    expect (bank.size() > 8 && bank.find ("QV-DELAY_TX_BANK") != std::string::npos, "bank chunk holds the bank document");
    expect (program.size() > 8 && program.find ("QV-DELAY_TX_PRESET") != std::string::npos, "program chunk holds the preset document");

    // A parameter change and a program switch must both show up in the next bank chunk.
    e->setParameter (e, 14, 0.9f);
    dispatch (e, effSetProgram, 0, 5);
    expect (chunkOf (e, 0) != bank, "the bank chunk follows changes");

    // Restoring the saved bank must give back the same bytes, and with them program 127's name.
    dispatch (e, effSetChunk, 0, (intptr_t) bank.size(), const_cast<char*> (bank.data()));
    expect (chunkOf (e, 0) == bank, "setting the bank chunk restores the bank byte for byte");
    expectText (textOf (e, effGetProgramNameIndexed, 127), "Windows", "the restored bank brings the program name back");

    // Parameter 14 is changed again first, so restoring the program chunk has something to undo.
    e->setParameter (e, 14, 0.1f);
    dispatch (e, effSetChunk, 1, (intptr_t) program.size(), const_cast<char*> (program.data()));
    expect (chunkOf (e, 1) == program, "setting the program chunk restores the program byte for byte");

    const std::string before = chunkOf (e, 0);
    // Three bad inputs: text that is no chunk, a size of 0, and a null pointer with size 100; each
    // must leave the bank chunk as it was.
    const char garbage[] = "this is no chunk at all";
    dispatch (e, effSetChunk, 0, (intptr_t) sizeof (garbage), const_cast<char*> (garbage));
    dispatch (e, effSetChunk, 1, 0, const_cast<char*> (garbage));
    dispatch (e, effSetChunk, 0, 100, nullptr);
    expect (chunkOf (e, 0) == before, "unreadable, empty and null chunks leave the state unchanged");

    // Only non-null addresses are required here; their contents were compared above.
    void* first = nullptr;
    void* second = nullptr;
    dispatch (e, effGetChunk, 0, 0, &first);
    dispatch (e, effGetChunk, 1, 0, &second);
    expect (first != nullptr && second != nullptr, "effGetChunk hands out its data address");
}

void checkAudio (AEffect* e)
{
    // One clean echo on the left: 0.1 s, no feedback, no filters, all wet;
    // the first block before any effMainsChanged resumes at the host's rate.
    const std::pair<int, float> settings[] = { { 12, 0.1f }, { 14, 0.0f }, { 18, 0.0f }, { 22, 0.0f }, { 30, 1.0f }, { 9, 0.0f }, { 6, 0.0f } };
    // Set through setParameter, as a host would, before any effMainsChanged.
    for (auto& s : settings)
        e->setParameter (e, s.first, s.second);

    // The echo's place depends on this rate: 0.1 s at 48000 Hz is sample 4800.
    dispatch (e, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    // 12000 samples are 0.25 s, room for the echo at 4800. The outputs start at 7.0: if
    // processReplacing left them unwritten, every sample would stay 7.0, the strict comparison
    // below would keep peak at 0 and the check would fail.
    std::vector<float> l (12000, 0.0f), r (12000, 0.0f), outL (12000, 7.0f), outR (12000, 7.0f);
    // One unit impulse on the left input at sample 0; the right input stays silent.
    l[0] = 1.0f;
    float* in[2] = { l.data(), r.data() };
    float* out[2] = { outL.data(), outR.data() };
    e->processReplacing (e, in, out, (int32_t) l.size());

    // peak starts at 0 and the loop from 1 replaces it only on a strictly larger magnitude, so of
    // equal peaks the first one wins.
    int peak = 0;
    for (int i = 1; i < (int) outL.size(); ++i)
        if (std::abs (outL[(size_t) i]) > std::abs (outL[(size_t) peak]))
            peak = i;
    expectEq (peak, 4800, "processReplacing before resume: the echo lands at 0.1 s of 48 kHz");
}

int runChecks (const char* path)
{
    Module module (path);
    // Without a handle nothing else can run, so the results so far are returned.
    if (! expect (module.handle != nullptr, "LoadLibrary"))
        return finish();

    // Both export names must resolve to one address, so a host that looks up either gets the same
    // entry.
    auto* mainEntry = GetProcAddress (module.handle, "main");
    expect (module.entry != nullptr && mainEntry != nullptr
                && reinterpret_cast<void*> (mainEntry) == reinterpret_cast<void*> (module.entry),
            "exports VSTPluginMain and main, the same function");

    // Called directly rather than through create, to pass a null callback.
    expect (module.entry (nullptr) == nullptr, "entry without a host callback answers null");
    // The entry asks the host's version through hostCallback; an answer of 0 must make it return
    // null.
    host.versionAnswer = 0;
    expect (module.create() == nullptr, "entry answers null when the host reports version 0");
    host.versionAnswer = kVstVersion;

    // Two instances from one load must be different records with their own state, which the
    // program-name check on b confirms.
    auto* a = module.create();
    auto* b = module.create();
    if (! expect (a != nullptr && b != nullptr && a != b, "entry creates independent instances"))
        return finish();

    // effOpen comes before any other call; the checks then run on a in this order, because
    // checkChunks needs the program name that checkDispatcher set.
    dispatch (a, effOpen);
    dispatch (b, effOpen);
    checkRecord (a);
    checkDispatcher (a);
    checkChunks (a);
    checkAudio (a);

    expect (textOf (b, effGetProgramNameIndexed, 127) != "Windows", "the second instance keeps its own programs");
    // All the setParameter calls above came from the host; the module must not report them back
    // with audioMasterAutomate.
    const int automated = host.automateCalls;
    expectEq (automated, 0, "parameter calls from the host are not reported back as automation");

    expectEq ((long long) dispatch (a, effClose), 1LL, "effClose answers 1");
    expectEq ((long long) dispatch (b, effClose), 1LL, "effClose of the second instance answers 1");

    // Unloading shuts JUCE down; a new load starts from scratch.
    const DWORD started = GetTickCount();
    // The time is printed as information only; release returning true is the check.
    expect (module.release(), "FreeLibrary");
    std::printf ("     (FreeLibrary took %lu ms)\n", (unsigned long) (GetTickCount() - started));

    // A new Module on the same path loads it again; the reloaded module must answer as the first
    // did.
    Module again (path);
    auto* c = again.create();
    if (expect (c != nullptr, "the module loads and creates an instance again after unloading"))
    {
        expectText (textOf (c, effGetEffectName), "QV-Delay TX", "the reloaded instance answers");
        expectEq ((long long) dispatch (c, effClose), 1LL, "effClose after reload");
    }
    expect (again.release(), "FreeLibrary after reload");
    return finish();
}

//==============================================================================
int runScenario (const char* path, const char* transcriptPath)
{
    // This mode uses ModuleScenario's own host callback, so it calls entry directly instead of
    // Module::create.
    Module module (path);
    auto* effect = module.entry != nullptr ? module.entry (ModuleScenario::hostCallback) : nullptr;
    if (! expect (effect != nullptr, "load and create"))
        return finish();

    ScenarioTranscript transcript;
    // run drives the effect and records what it saw in transcript, which is then saved to the
    // given path.
    ModuleScenario::run (effect, transcript);
    expect (transcript.save (transcriptPath), "transcript written");
    expect (module.release(), "FreeLibrary");
    return finish();
}

//==============================================================================
// Editor hosting: host windows of several shapes, the editor opened inside,
// resized from the host's side, clicked with the real mouse.
HWND mdiClient = nullptr;

// Passes messages to DefFrameProcA with the current mdiClient, which editorInMdiHost sets once it
// creates the client and clears after destroying the frame.
LRESULT CALLBACK frameProc (HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    return DefFrameProcA (w, mdiClient, msg, wp, lp);
}

LRESULT CALLBACK mdiChildProc (HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    return DefMDIChildProcA (w, msg, wp, lp);
}

// Registered once per process by runEditor or runThreads; the arrow cursor keeps the pointer
// visible over host windows, and the frame paints the workspace colour behind its children.
void registerClasses()
{
    WNDCLASSA plain {};
    plain.lpfnWndProc = DefWindowProcA;
    plain.hInstance = GetModuleHandleA (nullptr);
    plain.hCursor = LoadCursor (nullptr, IDC_ARROW);
    plain.hbrBackground = (HBRUSH) (COLOR_BTNFACE + 1);
    plain.lpszClassName = "QvTestWindow";
    RegisterClassA (&plain);

    WNDCLASSA frame = plain;
    frame.lpfnWndProc = frameProc;
    frame.hbrBackground = (HBRUSH) (COLOR_APPWORKSPACE + 1);
    frame.lpszClassName = "QvTestMdiFrame";
    RegisterClassA (&frame);

    WNDCLASSA child = plain;
    child.lpfnWndProc = mdiChildProc;
    child.lpszClassName = "QvTestMdiChild";
    RegisterClassA (&child);
}

HWND makeWindow (HWND parent, int x, int y, int w, int h, const char* title = "")
{
    // Children also clip their siblings, since the framed host overlaps frameA and frameB and each
    // must paint only its own visible part.
    const DWORD style = parent != nullptr ? (WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS)
                                          : (WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN);
    return CreateWindowExA (0, "QvTestWindow", title, style, x, y, w, h, parent, nullptr, GetModuleHandleA (nullptr), nullptr);
}

SIZE sizeOf (HWND w)
{
    RECT r {};
    GetWindowRect (w, &r);
    return { r.right - r.left, r.bottom - r.top };
}

bool expectSize (HWND w, int width, int height, const std::string& what)
{
    const SIZE s = sizeOf (w);
    return expect (s.cx == width && s.cy == height,
                   what + " is " + std::to_string (width) + " x " + std::to_string (height)
                       + (s.cx == width && s.cy == height ? "" : " (got " + std::to_string (s.cx) + " x " + std::to_string (s.cy) + ")"));
}

/** An instance with its editor open in the given host window. */
struct OpenEditor
{
    // effect is null when the module cannot create an instance; the constructor then does nothing,
    // close later does nothing, and window stays null for the checks.
    OpenEditor (Module& module, HWND parent) : effect (module.create())
    {
        if (effect == nullptr)
            return;

        dispatch (effect, effOpen);
        // Keeps the raw effEditOpen answer; the MDI host checks it against 1.
        opened = dispatch (effect, effEditOpen, 0, 0, parent);
        // The editor window is taken as parent's first child after effEditOpen, so parent must
        // have no other children.
        window = GetWindow (parent, GW_CHILD);
        // Pumping with idle lets the editor create and paint itself before the checks.
        pump (300, effect);
    }

    ~OpenEditor() { close(); }

    // Can be called early and again from the destructor: effect is cleared, so the second call
    // returns at once.
    void close()
    {
        if (effect == nullptr)
            return;

        dispatch (effect, effEditClose);
        // window is the handle taken at open; after effEditClose it must no longer name a window.
        expect (window == nullptr || ! IsWindow (window), "effEditClose destroys the editor window");
        dispatch (effect, effClose);
        effect = nullptr;
        // Lets messages from closing be handled before the host destroys its windows.
        pump (50);
    }

    /** The host changes the size of the plug-in's window (the only way this
        editor's size changes in a host); the editor follows and resizes the
        windows that hold it. The borders of that walk are measured at that
        moment, against the plug-in window's new size, so the window right
        around it (which the host laid out itself) is given its own size
        again; from there on up each window grows or shrinks by the border it
        has around its child. */
    void resizeFromHost (int width, int height)
    {
        // Only the size changes: no move, no Z-order change and no activation, as when a host
        // resizes the plug-in's window.
        SetWindowPos (window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        pump (300, effect);
    }

    // effEditGetRect stores a pointer to the module's rectangle in r; it is copied out, and a
    // zeroed ERect comes back when none was given.
    ERect rect()
    {
        ERect* r = nullptr;
        dispatch (effect, effEditGetRect, 0, 0, &r);
        return r != nullptr ? *r : ERect {};
    }

    AEffect* effect;
    intptr_t opened = 0;
    HWND window = nullptr;
};

// Copies pixels from the screen, not from the window, so whatever lies on top of w is captured
// too; part, in screen coordinates, replaces w's rectangle.
bool saveScreenshot (HWND w, const std::string& path, const RECT* part = nullptr)
{
    RECT r {};
    GetWindowRect (w, &r);
    if (part != nullptr)
        r = *part;

    const int width = r.right - r.left, height = r.bottom - r.top;
    HDC screen = GetDC (nullptr);
    HDC memory = CreateCompatibleDC (screen);
    HBITMAP bitmap = CreateCompatibleBitmap (screen, width, height);
    auto* old = SelectObject (memory, bitmap);
    // Copies from the screen at r's top left corner into the bitmap's origin.
    BitBlt (memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    // The bitmap is selected out of the memory DC before GetDIBits, which requires that it not be
    // selected into a DC.
    SelectObject (memory, old);

    BITMAPINFOHEADER info {};
    info.biSize = sizeof (info);
    info.biWidth = width;
    info.biHeight = height;   // bottom-up, as BMP files store it
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    // BMP rows are padded to a multiple of 4 bytes: at 24 bits a 525-pixel row is 1575 bytes,
    // rounded up to 1576.
    const int stride = ((width * 3) + 3) & ~3;
    std::vector<unsigned char> pixels ((size_t) stride * (size_t) height);
    // With a positive biHeight, GetDIBits returns the rows bottom-up, the order the file stores.
    GetDIBits (memory, bitmap, 0, (UINT) height, pixels.data(), reinterpret_cast<BITMAPINFO*> (&info), DIB_RGB_COLORS);

    DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (nullptr, screen);

    BITMAPFILEHEADER file {};
    // The BMP signature; the pixel data starts right after the two headers.
    file.bfType = 0x4d42;
    file.bfOffBits = sizeof (file) + sizeof (info);
    file.bfSize = file.bfOffBits + (DWORD) pixels.size();

    FILE* f = std::fopen (path.c_str(), "wb");
    if (f == nullptr)
        return false;
    std::fwrite (&file, sizeof (file), 1, f);
    std::fwrite (&info, sizeof (info), 1, f);
    std::fwrite (pixels.data(), 1, pixels.size(), f);
    // fclose's result is returned so a failed final flush counts as a failed save.
    return std::fclose (f) == 0;
}

// x and y are in w's client coordinates. They are converted to screen coordinates and the cursor
// is moved there first, because the inputs below carry no position: their dx and dy are zero and
// no move flag is set.
void clickAt (HWND w, int x, int y)
{
    POINT p { x, y };
    ClientToScreen (w, &p);
    SetCursorPos (p.x, p.y);
    pump (50);

    INPUT input[2] {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput (1, &input[0], sizeof (INPUT));
    // The pause lets the press be handled on its own; the release is left to the caller's next
    // pump.
    pump (100);
    SendInput (1, &input[1], sizeof (INPUT));
}

/** MDI host: frame > MDI client > MDI child > panel > editor. The editor is
    embedded as a child of the panel; a size change from the host grows the
    panel and the MDI child, and stops at the MDI client. */
void editorInMdiHost (Module& module, const std::string& screenshot)
{
    // The frame at 20, 20, with the MDI client filling its client area and drawn with a client
    // edge.
    HWND frame = CreateWindowExA (0, "QvTestMdiFrame", "QV test host", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_VISIBLE,
                                  20, 20, 1000, 720, nullptr, nullptr, GetModuleHandleA (nullptr), nullptr);
    CLIENTCREATESTRUCT ccs { nullptr, 1000 };
    RECT client {};
    GetClientRect (frame, &client);
    mdiClient = CreateWindowExA (WS_EX_CLIENTEDGE, "MDICLIENT", nullptr, WS_CHILD | WS_CLIPCHILDREN | WS_VISIBLE,
                                 0, 0, client.right, client.bottom, frame, nullptr, GetModuleHandleA (nullptr), &ccs);

    // Grows the wanted client size by the MDI child's non-client area with AdjustWindowRectEx, so
    // the child's client area is exactly clientW x clientH and the plug-in child holds its 525 x
    // 312 panel with no gap.
    const auto makeMdiChild = [] (const char* title, int x, int y, int clientW, int clientH)
    {
        RECT r { 0, 0, clientW, clientH };
        AdjustWindowRectEx (&r, WS_OVERLAPPEDWINDOW | WS_CHILD, FALSE, WS_EX_MDICHILD);
        MDICREATESTRUCTA mcs {};
        mcs.szClass = "QvTestMdiChild";
        mcs.szTitle = title;
        mcs.hOwner = GetModuleHandleA (nullptr);
        mcs.x = x;
        mcs.y = y;
        mcs.cx = r.right - r.left;
        mcs.cy = r.bottom - r.top;
        return (HWND) SendMessageA (mdiClient, WM_MDICREATE, 0, (LPARAM) &mcs);
    };

    // A second MDI child, so the plug-in's child is not alone in the client.
    HWND other = makeMdiChild ("Mixer", 560, 330, 360, 260);
    HWND pluginFrame = makeMdiChild ("QV-Delay TX", 10, 10, 525, 312);
    HWND panel = makeWindow (pluginFrame, 0, 0, 525, 312);
    pump (200);
    (void) other;

    // From here on the editor is open; an early return still closes it through the destructor.
    OpenEditor editor (module, panel);
    expectEq ((long long) editor.opened, 1LL, "MDI host: effEditOpen answers 1");
    if (! expect (editor.window != nullptr, "MDI host: the editor window is a child of the host's window"))
        return;

    // A child style with no popup bit means the editor was embedded in the host window, not
    // floated above it.
    const auto style = (DWORD) GetWindowLongA (editor.window, GWL_STYLE);
    expect ((style & WS_CHILD) != 0 && (style & WS_POPUP) == 0, "MDI host: the editor has the child style, not the popup style");
    expect (GetParent (editor.window) == panel, "MDI host: GetParent of the editor is the host's window");
    // 525 x 312 is the editor's size when opened, the same size effEditGetRect gives in the thread
    // checks.
    expectSize (editor.window, 525, 312, "MDI host: the editor window");

    // Extra idle time so the editor has painted before the screenshot.
    pump (700, editor.effect);
    RECT editorRect {};
    GetWindowRect (editor.window, &editorRect);
    // Two files: the whole MDI client, and the editor's own screen rectangle under the same name
    // with ".editor.bmp" appended.
    expect (saveScreenshot (mdiClient, screenshot) && saveScreenshot (mdiClient, screenshot + ".editor.bmp", &editorRect),
            "MDI host: screenshot saved");

    // Sizes before the resize; the MDI child's border is childBefore minus the 525 x 312 client it
    // was made with.
    const SIZE childBefore = sizeOf (pluginFrame), clientBefore = sizeOf (mdiClient), frameBefore = sizeOf (frame);
    editor.resizeFromHost (600, 350);

    expect (host.sizeRequests.empty(), "MDI host: a host that declines sizeWindow is not asked to size the window");
    expectSize (editor.window, 600, 350, "MDI host: the editor window");
    // The panel keeps 525 x 312: the resize began at the editor window, so the panel is given its
    // own size again.
    expectSize (panel, 525, 312, "MDI host: the panel around it (its border was measured against the new size)");
    // The child's expected width is the editor's 600 plus its non-client border childBefore.cx −
    // 525; the height likewise with 350 and 312.
    expectSize (pluginFrame, 600 + childBefore.cx - 525, 350 + childBefore.cy - 312, "MDI host: the MDI child (grown by its border)");
    expectSize (mdiClient, clientBefore.cx, clientBefore.cy, "MDI host: the MDI client (unchanged)");
    expectSize (frame, frameBefore.cx, frameBefore.cy, "MDI host: the frame window (unchanged)");

    // The module's reported rectangle starts at 0, 0 and matches the window's new size.
    const ERect r = editor.rect();
    expect (r.right == 600 && r.bottom == 350 && r.left == 0 && r.top == 0, "MDI host: effEditGetRect reports the new size");
    POINT origin { 0, 0 };
    // The editor's top left corner, mapped into the panel's client coordinates, must still be 0,
    // 0.
    MapWindowPoints (editor.window, panel, &origin, 1);
    expect (origin.x == 0 && origin.y == 0, "MDI host: the editor stays at the panel's top left corner");

    // Closed before the frame is destroyed, so effEditClose meets a live parent; the destructor's
    // close then does nothing.
    editor.close();
    DestroyWindow (frame);
    mdiClient = nullptr;
}

/** Plain host: top window > frame (border of exactly two dialog frames)
    > panel > editor, with another frame on top of it. A click in the editor
    raises its frame; a size change grows the panel and that frame only. */
void editorInFramedHost (Module& module)
{
    // f is the system's dialog frame thickness; frameA's border around the panel is exactly 2f,
    // which ends the resize walk.
    const int f = GetSystemMetrics (SM_CYDLGFRAME);
    HWND top = makeWindow (nullptr, 40, 40, 900, 650, "QV framed host");
    HWND frameA = makeWindow (top, 10, 10, 525 + 2 * f, 312 + 2 * f);
    HWND panel = makeWindow (frameA, f, f, 525, 312);
    // frameB overlaps frameA's lower right part, starting at 420, 200 in top's client area.
    HWND frameB = makeWindow (top, 420, 200, 400, 300);
    pump (200);

    OpenEditor editor (module, panel);
    if (! expect (editor.window != nullptr, "framed host: editor open"))
        return;

    // Showing the editor raises its frame already; the host puts the other
    // frame back on top before the click.
    SetWindowPos (frameB, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    pump (100, editor.effect);
    // GetWindow with GW_CHILD gives top's child at the top of the Z order.
    expect (GetWindow (top, GW_CHILD) == frameB, "framed host: the other frame is on top before the click");
    // Point 30, 30 in the editor lies at about 40 + f, 40 + f in top's client area, away from
    // frameB at 420, 200, so the click reaches the editor.
    clickAt (editor.window, 30, 30);
    pump (300, editor.effect);
    expect (GetWindow (top, GW_CHILD) == frameA, "framed host: a click in the editor brings its frame to the top");

    // top's size before the resize; it must not change.
    const SIZE topBefore = sizeOf (top);
    editor.resizeFromHost (450, 280);
    expectSize (editor.window, 450, 280, "framed host: the editor window");
    // frameA grows to 450 + 2f by 280 + 2f and the walk stops there.
    expectSize (frameA, 450 + 2 * f, 280 + 2 * f, "framed host: the frame with a two-dialog-frame border");
    expectSize (top, topBefore.cx, topBefore.cy, "framed host: the top window (the walk ended at the frame)");

    editor.close();
    DestroyWindow (top);
}

/** Wide host: top > outer (more than 100 pixels larger than its child)
    > frame > panel > editor: the outer window keeps its size. */
void editorInWideHost (Module& module)
{
    // With f = 3 the border is 12: frame is 537 x 324 and outer exceeds it by 163 x 136, more than
    // 100, so outer is not resized.
    const int border = 2 * GetSystemMetrics (SM_CYDLGFRAME) + 6;   // not a dialog frame
    HWND top = makeWindow (nullptr, 60, 60, 900, 650, "QV wide host");
    HWND outer = makeWindow (top, 0, 0, 700, 460);
    HWND frame = makeWindow (outer, 10, 10, 525 + border, 312 + border);
    // The panel sits border / 2 in from frame's left and top, 6 pixels when the border is 12.
    HWND panel = makeWindow (frame, border / 2, border / 2, 525, 312);
    pump (200);

    OpenEditor editor (module, panel);
    if (! expect (editor.window != nullptr, "wide host: editor open"))
        return;

    editor.resizeFromHost (600, 350);
    expectSize (frame, 600 + border, 350 + border, "wide host: the frame (grown by its border)");
    expectSize (outer, 700, 460, "wide host: the outer window more than 100 pixels larger (unchanged)");

    editor.close();
    DestroyWindow (top);
}

/** A host that offers sizeWindow resizes its windows itself. */
void editorInSizingHost (Module& module)
{
    // Set before the editor opens, so canDo "sizeWindow" answers 1 from the start; the record is
    // cleared so only this host's requests count.
    host.acceptsSizeWindow = true;
    host.sizeRequests.clear();
    HWND top = makeWindow (nullptr, 80, 80, 700, 500, "QV sizing host");
    HWND panel = makeWindow (top, 0, 0, 525, 312);
    pump (200);

    {
        // Kept in its own scope so the editor is closed before top is destroyed.
        OpenEditor editor (module, panel);
        if (expect (editor.window != nullptr, "sizing host: editor open"))
        {
            editor.resizeFromHost (600, 350);
            // One request carrying the editor's new size; the panel stays 525 x 312 because an
            // accepting host sizes its own windows.
            expect (host.sizeRequests.size() == 1 && host.sizeRequests[0] == std::make_pair (600, 350),
                    "sizing host: audioMasterSizeWindow asked for 600 x 350");
            expectSize (panel, 525, 312, "sizing host: the host's window is left to the host");
        }
    }

    DestroyWindow (top);
    // Reset so later hosts decline again.
    host.acceptsSizeWindow = false;
}

int runEditor (const char* path, const char* screenshot)
{
    // The window classes must exist before any host window is made; the module stays loaded across
    // all four hosts.
    registerClasses();
    Module module (path);
    if (! expect (module.entry != nullptr, "LoadLibrary"))
        return finish();

    // The MDI host clears mdiClient when done, and each host destroys its windows before the next
    // one runs.
    editorInMdiHost (module, screenshot);
    editorInFramedHost (module);
    editorInWideHost (module);
    editorInSizingHost (module);

    expect (module.release(), "FreeLibrary");
    return finish();
}
//==============================================================================
// Hosts that scan or load plug-ins on a worker thread make the first entry
// call there: the thread then ends, or stays without ever running a message
// loop. The GUI thread, which runs one, must afterwards be able to make
// instances, open their editors and close every instance, the worker's too.

/** Ends the process when a scenario hangs, saying which (a hang is the fault). */
struct Watchdog
{
    // name and finished are set in the initializer list, before the body starts the thread that
    // reads them.
    explicit Watchdog (std::string what) : name (std::move (what)), finished (CreateEventA (nullptr, TRUE, FALSE, nullptr))
    {
        watcher = std::thread ([this]
        {
            // The event is manual-reset, so once the destructor signals it, it stays signalled;
            // each scenario gets 30000 ms.
            if (WaitForSingleObject (finished, 30000) != WAIT_OBJECT_0)
            {
                std::printf ("FAIL %s: hung for 30 s\n", name.c_str());
                std::fflush (stdout);
                // stdout is flushed first because TerminateProcess skips normal shutdown; exit
                // code 3 sets a hang apart from the usage code 2.
                TerminateProcess (GetCurrentProcess(), 3);
            }
        });
    }

    // The event wakes the watcher, which then returns, so join finishes before the handle is
    // closed.
    ~Watchdog()
    {
        SetEvent (finished);
        watcher.join();
        CloseHandle (finished);
    }

    std::string name;
    HANDLE finished;
    std::thread watcher;
};

struct FirstCallCase
{
    const char* name;
    bool workerStays;        // stays alive without a message loop, or ends
    // When set, the worker leaves its instance open and the GUI thread closes it.
    bool workerKeepsInstance;
};

// One load per case: the worker thread makes the first entry call, then the GUI thread makes an
// instance and opens its editor, and a staying worker makes one more instance while the GUI thread
// pumps messages.
void firstCallOnWorker (const char* path, const FirstCallCase& c)
{
    const std::string what = c.name;
    // Declared before module, so it is destroyed last and still covers the module's release.
    Watchdog watchdog (what);
    Module module (path);
    if (! expect (module.entry != nullptr, what + ": LoadLibrary"))
        return;

    AEffect* workerEffect = nullptr;
    // Manual-reset events, unset at first: workDone ends the worker's first round, mayEnd lets a
    // staying worker go on, laterDone follows its last instance.
    HANDLE workDone = CreateEventA (nullptr, TRUE, FALSE, nullptr);
    HANDLE mayEnd = CreateEventA (nullptr, TRUE, FALSE, nullptr);
    HANDLE laterDone = CreateEventA (nullptr, TRUE, FALSE, nullptr);
    bool laterRound = c.workerStays;
    AEffect* laterEffect = nullptr;
    intptr_t laterClose = 0;

    // Captures by reference; each variable it uses lives until the join below.
    std::thread worker ([&]
    {
        // The first entry call of this load, made off the GUI thread.
        workerEffect = module.create();

        if (workerEffect != nullptr)
        {
            dispatch (workerEffect, effOpen);

            // Without workerKeepsInstance the instance is opened and closed on the worker; with
            // it, workerEffect stays for the GUI thread.
            if (! c.workerKeepsInstance)
            {
                dispatch (workerEffect, effClose);
                workerEffect = nullptr;
            }
        }

        // Signalled even when create failed, so the GUI thread's wait always ends.
        SetEvent (workDone);

        // A worker that ends returns here, never having run a message loop.
        if (! c.workerStays)
            return;

        // Alive, without a message loop; asked once more for an instance
        // after the GUI thread has shown an editor.
        WaitForSingleObject (mayEnd, INFINITE);

        if (laterRound)
        {
            // The later round runs on the same worker, after the GUI thread has shown an editor,
            // while the worker still runs no message loop.
            laterEffect = module.create();
            if (laterEffect != nullptr)
            {
                dispatch (laterEffect, effOpen);
                laterClose = dispatch (laterEffect, effClose);
            }
            SetEvent (laterDone);
        }
    });

    // A worker that ends is joined at once, so the GUI thread's calls come after that thread has
    // finished.
    WaitForSingleObject (workDone, INFINITE);
    if (! c.workerStays)
        worker.join();

    // An instance created on the worker and closed on the GUI thread must still answer 1.
    if (c.workerKeepsInstance && expect (workerEffect != nullptr, what + ": the worker made an instance"))
        expectEq ((long long) dispatch (workerEffect, effClose), 1LL, what + ": effClose of the worker's instance on the GUI thread");

    auto* e = module.create();
    if (expect (e != nullptr, what + ": the GUI thread makes an instance"))
    {
        dispatch (e, effOpen);
        ERect* rect = nullptr;
        // The editor's size is asked before any editor is opened.
        const auto gotRect = dispatch (e, effEditGetRect, 0, 0, &rect);
        expect (gotRect == 1 && rect != nullptr && rect->right - rect->left == 525 && rect->bottom - rect->top == 312,
                what + ": effEditGetRect gives 525 x 312");

        // A top-level window of exactly the editor's size stands in as the host window.
        HWND parent = makeWindow (nullptr, 40, 40, 525, 312, "QV first-call host");
        expectEq ((long long) dispatch (e, effEditOpen, 0, 0, parent), 1LL, what + ": effEditOpen");
        pump (300, e);
        // The editor's window must be a child of the host's window.
        expect (GetWindow (parent, GW_CHILD) != nullptr, what + ": the editor sits in the host's window");
        dispatch (e, effEditClose);
        expectEq ((long long) dispatch (e, effClose), 1LL, what + ": effClose");
        DestroyWindow (parent);
        pump (50);
    }

    // The staying worker makes and closes one more instance while the GUI
    // thread runs its loop: its calls are served there.
    if (c.workerStays)
    {
        // Lets the staying worker go on to its later round.
        SetEvent (mayEnd);

        // The GUI thread keeps pumping in 10 ms slices while it waits, since the worker's calls
        // are served by this thread's messages; a blocked wait would leave them unserved until the
        // watchdog ends the process.
        while (WaitForSingleObject (laterDone, 0) != WAIT_OBJECT_0)
            pump (10);

        worker.join();
        // laterClose holds effClose's answer for the worker's later instance, which must be 1.
        expect (laterEffect != nullptr && laterClose == 1, what + ": the worker makes and closes another instance afterwards");
    }

    CloseHandle (workDone);
    CloseHandle (mayEnd);
    CloseHandle (laterDone);
    // Released within the case, so the unload still runs under this case's watchdog.
    expect (module.release(), what + ": FreeLibrary");
}

int runThreads (const char* path)
{
    registerClasses();

    // All four mixes of a worker that ends or stays without a loop, and that closes or keeps its
    // instance.
    const FirstCallCase cases[] = {
        { "worker makes and closes an instance, then ends", false, false },
        { "worker makes and closes an instance, then stays without a loop", true, false },
        { "worker leaves its instance open and ends", false, true },
        { "worker leaves its instance open and stays without a loop", true, true },
    };

    for (const auto& c : cases)
        firstCallOnWorker (path, c);

    return finish();
}
}

int main (int argc, char** argv)
{
    // argv[1] selects the mode, and each mode needs its exact argument count; anything else prints
    // the usage text and returns 2.
    const std::string command = argc > 1 ? argv[1] : "";

    if (command == "checks" && argc == 3)   return runChecks (argv[2]);
    if (command == "scenario" && argc == 4) return runScenario (argv[2], argv[3]);
    if (command == "editor" && argc == 4)   return runEditor (argv[2], argv[3]);
    if (command == "threads" && argc == 3)  return runThreads (argv[2]);

    std::fprintf (stderr, "usage: qv-wintest checks <dll> | scenario <dll> <transcript> | editor <dll> <screenshot.bmp> | threads <dll>\n");
    return 2;
}
