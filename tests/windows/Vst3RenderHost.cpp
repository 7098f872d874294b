// A small VST3 host that runs the same session through a VST3 module on Linux
// and, cross-built, through the Windows module under Wine, and writes what it
// heard: the class, parameter texts, the state text and every output sample.
// Two transcripts of the same session must be identical byte for byte.
//
//   qv-vst3-render MODULE OUT      (MODULE: the .so in a bundle, or the Windows .vst3 DLL)
//   qv-vst3-render MODULE --editor (Windows: the view in a window of the host's, then closed)
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#if defined(_WIN32)
 #include <windows.h>
#else
 #include <dlfcn.h>
#endif

using namespace Steinberg;

namespace
{
// A read-only queue owned by the host on its stack: reference counts stay at 1, queryInterface
// answers no IID, not even FUnknown, and addPoint refuses.
struct Queue final : Vst::IParamValueQueue
{
    Vst::ParamID id = 0;
    std::vector<std::pair<int32, double>> points;

    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { *obj = nullptr; return kNoInterface; }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return (int32) points.size(); }
    tresult PLUGIN_API getPoint (int32 i, int32& offset, Vst::ParamValue& value) override
    {
        if (i < 0 || i >= (int32) points.size())
            return kResultFalse;
        offset = points[(size_t) i].first;
        value = points[(size_t) i].second;
        return kResultOk;
    }
    tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override { return kResultFalse; }
};

// Queues are held by value, so adding one may move the others; every add happens before process is
// called, so the pointers the plug-in gets stay valid.
struct Changes final : Vst::IParameterChanges
{
    std::vector<Queue> queues;

    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { *obj = nullptr; return kNoInterface; }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 i) override
    {
        return i >= 0 && i < (int32) queues.size() ? &queues[(size_t) i] : nullptr;
    }
    // Input changes only: the plug-in cannot add queues here.
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }

    // Points of one id go into one queue in call order; block 0 makes five queues of one point
    // each.
    void add (Vst::ParamID id, int32 offset, double value)
    {
        for (auto& q : queues)
            if (q.id == id)
            {
                q.points.emplace_back (offset, value);
                return;
            }
        queues.emplace_back();
        queues.back().id = id;
        queues.back().points.emplace_back (offset, value);
    }
};

// A write-only state sink: reads and seeks fail, and since writes only append, tell reports the
// current size.
struct Stream final : IBStream
{
    std::string bytes;
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override { *obj = nullptr; return kNoInterface; }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    tresult PLUGIN_API read (void*, int32, int32* n) override { if (n != nullptr) *n = 0; return kResultFalse; }
    tresult PLUGIN_API write (void* data, int32 n, int32* written) override
    {
        // Appends at the end whatever the position, which is why seek is refused.
        bytes.append (static_cast<const char*> (data), (size_t) n);
        if (written != nullptr)
            *written = n;
        return kResultOk;
    }
    tresult PLUGIN_API seek (int64, int32, int64*) override { return kResultFalse; }
    tresult PLUGIN_API tell (int64* pos) override { *pos = (int64) bytes.size(); return kResultOk; }
};

// Characters below 128 are kept and all others become '?', so "µs" becomes "?s".
std::string narrow (const Vst::TChar* text)
{
    std::string out;
    for (; *text != 0; ++text)
        out += *text < 128 ? (char) *text : '?';
    return out;
}

using FactoryProc = IPluginFactory* (PLUGIN_API*)();

#if defined(_WIN32)
/** Opens the controller's view in a window of ours, lets it run for a moment, and closes
    it: the view must take the HWND, report the editor's size and put its window inside
    ours. Prints what it found; false when something is missing. */
bool showEditor (Vst::IEditController& controller)
{
    IPlugView* view = controller.createView (Vst::ViewType::kEditor);
    if (view == nullptr)
        return std::printf ("no view\n"), false;
    // The result is kept but the run goes on, so the report covers every check.
    bool ok = view->isPlatformTypeSupported (kPlatformTypeHWND) == kResultTrue;
    ViewRect rect;
    // The frame is made 40 by 60 pixels larger than the size the view reports before it is
    // attached.
    view->getSize (&rect);
    WNDCLASSA wc {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA (nullptr);
    wc.lpszClassName = "qvVst3Host";
    RegisterClassA (&wc);
    HWND frame = CreateWindowExA (0, "qvVst3Host", "VST3 host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                  rect.getWidth() + 40, rect.getHeight() + 60, nullptr, nullptr, wc.hInstance, nullptr);
    // The call comes before && ok so that attached runs even when an earlier check failed.
    ok = view->attached (frame, kPlatformTypeHWND) == kResultOk && ok;
    // About one second of message pumping (100 rounds of 10 ms) lets the view create and size its
    // window.
    for (int i = 0; i < 100; ++i)
    {
        MSG msg;
        while (PeekMessageA (&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&msg);
            DispatchMessageA (&msg);
        }
        Sleep (10);
    }
    HWND child = GetWindow (frame, GW_CHILD);
    RECT childRect {};
    if (child != nullptr)
        GetClientRect (child, &childRect);
    std::printf ("editor %dx%d, child window %s %ldx%ld\n", rect.getWidth(), rect.getHeight(), child != nullptr ? "yes" : "no",
                 childRect.right, childRect.bottom);
    // The first child of the frame must be the view's window, with a client area exactly the
    // reported size.
    ok = ok && child != nullptr && childRect.right == rect.getWidth() && childRect.bottom == rect.getHeight();
    // The view is removed and released before the frame window is destroyed.
    ok = view->removed() == kResultOk && ok;
    view->release();
    DestroyWindow (frame);
    return ok;
}
#endif
}

int main (int argc, char** argv)
{
    // --editor also counts as the second argument; outside Windows it is taken as an output path.
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: qv-vst3-render MODULE OUT\n");
        return 2;
    }

#if defined(_WIN32)
    HMODULE module = LoadLibraryA (argv[1]);
    if (module == nullptr)
        return std::fprintf (stderr, "cannot load %s\n", argv[1]), 1;
    auto initDll = reinterpret_cast<bool (*)()> (reinterpret_cast<void*> (GetProcAddress (module, "InitDll")));
    auto exitDll = reinterpret_cast<bool (*)()> (reinterpret_cast<void*> (GetProcAddress (module, "ExitDll")));
    auto getFactory = reinterpret_cast<FactoryProc> (reinterpret_cast<void*> (GetProcAddress (module, "GetPluginFactory")));
    // All three exports are required and InitDll must succeed before the factory is used.
    if (initDll == nullptr || exitDll == nullptr || getFactory == nullptr || ! initDll())
        return std::fprintf (stderr, "no VST3 entry points\n"), 1;
#else
    void* module = dlopen (argv[1], RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        return std::fprintf (stderr, "%s\n", dlerror()), 1;
    // ModuleEntry is given the dlopen handle of the module itself.
    auto moduleEntry = reinterpret_cast<bool (*) (void*)> (dlsym (module, "ModuleEntry"));
    auto moduleExit = reinterpret_cast<bool (*)()> (dlsym (module, "ModuleExit"));
    auto getFactory = reinterpret_cast<FactoryProc> (dlsym (module, "GetPluginFactory"));
    if (moduleEntry == nullptr || moduleExit == nullptr || getFactory == nullptr || ! moduleEntry (module))
        return std::fprintf (stderr, "no VST3 entry points\n"), 1;
#endif

    std::string transcript;
    IPluginFactory* factory = getFactory();
    PClassInfo info;
    // Only class 0 is used.
    factory->getClassInfo (0, &info);
    // The class ID as text, the same on every platform: Windows keeps the
    // first three fields of an ID in COM's byte order.
    char id[40];
#if defined(_WIN32)
    // order[i] names which byte of cid is printed at position i.
    constexpr int order[16] = { 3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15 };
#else
    constexpr int order[16] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 };
#endif
    for (int i = 0; i < 16; ++i)
        std::snprintf (id + 2 * i, 3, "%02X", (unsigned) (uint8) info.cid[order[i]]);
    transcript += std::string ("class ") + info.name + " " + id + "\n";

    Vst::IComponent* component = nullptr;
    if (factory->createInstance (info.cid, Vst::IComponent_iid, (void**) &component) != kResultOk || component == nullptr)
        return std::fprintf (stderr, "no instance\n"), 1;
    // Initialized with no host context.
    component->initialize (nullptr);
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    // Both interfaces are asked of the component object itself, so the module must provide
    // processor and controller in one object.
    component->queryInterface (Vst::IAudioProcessor_iid, (void**) &processor);
    component->queryInterface (Vst::IEditController_iid, (void**) &controller);
    if (processor == nullptr || controller == nullptr)
        return std::fprintf (stderr, "no processor or controller\n"), 1;

#if defined(_WIN32)
    if (std::strcmp (argv[2], "--editor") == 0)
    {
        const bool shown = showEditor (*controller);
        // Released in reverse order of creation, with terminate before the last release of the
        // component.
        controller->release();
        processor->release();
        component->terminate();
        component->release();
        factory->release();
        exitDll();
        FreeLibrary (module);
        std::printf ("%s\n", shown ? "ok   the view shows the editor in the host's window" : "FAIL the view");
        return shown ? 0 : 1;
    }
#endif

    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo p;
        controller->getParameterInfo (i, p);
        Vst::String128 text;
        // Every parameter is shown at the normalized value 0.3125, so the texts do not depend on
        // the run's state.
        controller->getParamStringByValue (p.id, 0.3125, text);
        transcript += std::to_string (p.id) + " " + narrow (p.title) + " " + narrow (text) + "\n";
    }

    // 120 blocks of 512 frames make 61440 frames, 1.28 s at 48 kHz.
    constexpr int32 block = 512, blocks = 120;
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, block, 48000.0 };
    // Set up before setActive, and setActive before setProcessing.
    processor->setupProcessing (setup);
    component->setActive (true);
    processor->setProcessing (true);

    // Noise bursts from a fixed integer sequence: the same floats on every platform.
    uint32_t seed = 24;
    std::vector<float> in[2] = { std::vector<float> (block), std::vector<float> (block) };
    std::vector<float> out[2] = { std::vector<float> (block), std::vector<float> (block) };
    for (int32 b = 0; b < blocks; ++b)
    {
        for (int32 i = 0; i < block; ++i)
            for (auto& channel : in)
            {
                seed = seed * 1664525u + 1013904223u;
                // Only blocks with b % 8 of 0 or 1 carry noise, but the seed advances on silent
                // blocks too; (seed >> 8) minus 2^23, over 2^24, lies in [-0.5, 0.5), drawn left
                // then right for each frame.
                channel[(size_t) i] = (b % 8) < 2 ? (float) ((int32_t) (seed >> 8) - (1 << 23)) / (float) (1 << 24) : 0.0f;
            }

        // A fresh, usually empty set of changes for each block, with offsets inside that block.
        Changes changes;
        if (b == 0)
        {
            changes.add (9, 0, 1.0);     // tempo sync
            changes.add (12, 0, 0.58);   // 1/8
            changes.add (14, 0, 0.5);
            changes.add (13, 100, 0.3);
            changes.add (26, 333, 0.3);
        }
        if (b == 30)
        {
            changes.add (6, 17, 1.0);    // ping-pong
            changes.add (5, 17, 1.0);
            changes.add (11, 400, 1.0);  // dotted
        }

        Vst::ProcessContext context {};
        context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kTimeSigValid
                      | Vst::ProcessContext::kProjectTimeMusicValid;
        context.sampleRate = 48000.0;
        context.projectTimeSamples = (Vst::TSamples) b * block;
        context.tempo = 132.0;
        context.timeSigNumerator = 4;
        context.timeSigDenominator = 4;
        // Position in quarter notes: block 30 is 15360 samples, 0.32 s, times 132/60 gives 0.704.
        context.projectTimeMusic = (double) b * block / 48000.0 * 132.0 / 60.0;

        float* ins[2] = { in[0].data(), in[1].data() };
        float* outs[2] = { out[0].data(), out[1].data() };
        Vst::AudioBusBuffers inBus, outBus;
        inBus.numChannels = 2;
        inBus.channelBuffers32 = ins;
        outBus.numChannels = 2;
        outBus.channelBuffers32 = outs;
        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = block;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = &changes;
        data.processContext = &context;
        // Any result but kResultOk ends the run with exit code 1.
        if (processor->process (data) != kResultOk)
            return std::fprintf (stderr, "process failed\n"), 1;

        // Frames are written interleaved, left then right, as raw native floats, 491520 bytes in
        // all.
        for (int32 i = 0; i < block; ++i)
            for (auto& channel : out)
                transcript.append (reinterpret_cast<const char*> (&channel[(size_t) i]), sizeof (float));
    }

    Stream state;
    // The state is taken while the component is still active and processing.
    component->getState (&state);
    // The leading newline separates the state from the binary samples just before it.
    transcript += "\nstate " + state.bytes + "\n";

    processor->setProcessing (false);
    component->setActive (false);
    controller->release();
    processor->release();
    component->terminate();
    component->release();
    factory->release();

    // A failed open and a short write give the same message.
    FILE* f = std::fopen (argv[2], "wb");
    if (f == nullptr || std::fwrite (transcript.data(), 1, transcript.size(), f) != transcript.size())
        return std::fprintf (stderr, "cannot write %s\n", argv[2]), 1;
    std::fclose (f);

#if defined(_WIN32)
    // The module is unloaded only after the transcript has been written.
    exitDll();
    FreeLibrary (module);
#else
    moduleExit();
    dlclose (module);
#endif
    std::printf ("%zu bytes of transcript\n", transcript.size());
    return 0;
}
