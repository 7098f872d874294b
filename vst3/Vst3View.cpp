#include "vst3/Vst3View.h"
#include "vst3/Vst3Plugin.h"
#include "core/AudioFilterEditor.h"
#include "core/EditorContentScale.h"
#include "core/HostWindowOps.h"
#include "core/MessageThread.h"
#include "core/PluginIdentity.h"
#include "processor/DemoJuceFilter.h"

#include <juce_gui_basics/juce_gui_basics.h>

using namespace Steinberg;

/** The window the editor sits in, a child of the host's window, sized as
    the editor; a press anywhere in the editor raises the host's frame. */
class Vst3EditorWindow : public juce::Component
{
public:
    Vst3EditorWindow (juce::Component* editorToOwn, Vst3View& viewToTell) : view (viewToTell)
    {
        setOpaque (true);
        editorToOwn->setOpaque (true);
        editorToOwn->setVisible (true);
        setBounds (editorToOwn->getBounds());
        editorToOwn->setTopLeftPosition (0, 0);
        addAndMakeVisible (editorToOwn);
        addMouseListener (this, true);
    }

    ~Vst3EditorWindow() override
    {
        removeMouseListener (this);
        deleteAllChildren();
    }

    juce::Component* getEditor() const { return getChildComponent (0); }

    void resized() override
    {
        // A host that destroyed its window first took this one with it.
        if (getWidth() <= 0 || getHeight() <= 0)
            return;

        if (auto* child = getChildComponent (0))
            child->setBounds (0, 0, getWidth(), getHeight());
    }

    void childBoundsChanged (juce::Component* child) override
    {
        child->setTopLeftPosition (0, 0);
        setSize (child->getWidth(), child->getHeight());
        view.editorResized (child->getWidth(), child->getHeight());
    }

    void mouseDown (const juce::MouseEvent&) override
    {
        if (auto* peer = getPeer())
            HostWindowOps::get().bringHostFrameToFront (peer->getNativeHandle());
    }

private:
    Vst3View& view;
};

namespace
{
    /** On Windows the message thread is the host's window thread. */
    class HostThreadTimer : public juce::Timer
    {
    public:
        explicit HostThreadTimer (Vst3View& v) : view (v) {}
        void timerCallback() override { view.onTimer(); }

    private:
        Vst3View& view;
    };

#if defined(_WIN32)
    const char* const platformType = kPlatformTypeHWND;
#else
    const char* const platformType = kPlatformTypeX11EmbedWindowID;
#endif
}

Vst3View::Vst3View (Vst3Plugin& owner) : plugin (owner)
{
    plugin.addRef();
    const auto size = plugin.getProcessor().getEditorSize();
    width = size.width;
    height = size.height;
}

Vst3View::~Vst3View()
{
    closeEditor();
    plugin.viewClosed (this);
    plugin.release();
}

tresult PLUGIN_API Vst3View::queryInterface (const TUID iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;

    void* found = nullptr;

    if (vst3::isIid (iid, FUnknown_iid) || vst3::isIid (iid, IPlugView_iid))
        found = static_cast<IPlugView*> (this);
    else if (vst3::isIid (iid, IPlugViewContentScaleSupport_iid))
        found = static_cast<IPlugViewContentScaleSupport*> (this);
#if ! defined(_WIN32)
    else if (vst3::isIid (iid, Linux::ITimerHandler_iid))
        found = static_cast<Linux::ITimerHandler*> (this);
#endif

    *obj = found;

    if (found == nullptr)
        return kNoInterface;

    addRef();
    return kResultOk;
}

uint32 PLUGIN_API Vst3View::addRef()
{
    return refCount.add();
}

uint32 PLUGIN_API Vst3View::release()
{
    const uint32 left = refCount.remove();

    if (left == 0)
        delete this;

    return left;
}

tresult PLUGIN_API Vst3View::isPlatformTypeSupported (FIDString type)
{
    return type != nullptr && std::strcmp (type, platformType) == 0 ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API Vst3View::attached (void* parent, FIDString type)
{
    if (parent == nullptr || isPlatformTypeSupported (type) != kResultTrue || open)
        return kResultFalse;

    try
    {
        // Counted like an instance while open, so the message thread (which
        // paints the editor and runs its timers) runs at least that long.
        MessageThread::acquire();
        open = true;
        bool made = false;

        MessageThread::callSync ([&]
        {
            auto* editor = plugin.getProcessor().getOrCreateEditor();

            if (editor == nullptr)
                return;

            window = std::make_unique<Vst3EditorWindow> (editor, *this);
            window->setVisible (false);
            HostWindowOps::get().attachToHost (*window, parent);
            window->setVisible (true);
            width = window->getWidth();
            height = window->getHeight();
            made = true;

#if defined(_WIN32)
            windowsTimer = std::make_unique<HostThreadTimer> (*this);
            windowsTimer->startTimer (hostTimerMs);
#endif
        });

        if (! made)
        {
            closeEditor();
            return kResultFalse;
        }

#if ! defined(_WIN32)
        // The host's run loop calls onTimer on the thread the host calls
        // the view and the controller on.
        if (frame != nullptr && runLoop == nullptr)
        {
            void* loop = nullptr;

            if (frame->queryInterface (Linux::IRunLoop_iid, &loop) == kResultOk && loop != nullptr)
            {
                runLoop = static_cast<Linux::IRunLoop*> (loop);

                if (runLoop->registerTimer (this, hostTimerMs) != kResultOk)
                {
                    runLoop->release();
                    runLoop = nullptr;
                }
            }
        }
#endif
        return kResultOk;
    }
    catch (...)
    {
        return kResultFalse;
    }
}

tresult PLUGIN_API Vst3View::removed()
{
    closeEditor();
    return kResultOk;
}

void Vst3View::closeEditor()
{
#if ! defined(_WIN32)
    if (runLoop != nullptr)
    {
        runLoop->unregisterTimer (this);
        runLoop->release();
        runLoop = nullptr;
    }
#endif

    if (! open)
        return;

    MessageThread::callSync ([this]
    {
        windowsTimer.reset();

        if (window != nullptr)
        {
            juce::PopupMenu::dismissAllActiveMenus();

            if (auto* modal = juce::Component::getCurrentlyModalComponent())
                modal->exitModalState (0);

            plugin.getProcessor().forgetEditor (dynamic_cast<AudioFilterEditor*> (window->getEditor()));
            HostWindowOps::get().detachFromHost (*window);
            window.reset();
        }
    });

    // A gesture cut short by the closing editor still ends for the host,
    // which is calling on its own thread now.
    plugin.deliverHostCalls();

    open = false;
    MessageThread::release();
}

tresult PLUGIN_API Vst3View::getSize (ViewRect* size)
{
    if (size == nullptr)
        return kInvalidArgument;

    size->left = 0;
    size->top = 0;
    size->right = width.load();
    size->bottom = height.load();
    return kResultOk;
}

tresult PLUGIN_API Vst3View::onSize (ViewRect* newSize)
{
    return newSize != nullptr ? kResultOk : kInvalidArgument;
}

tresult PLUGIN_API Vst3View::checkSizeConstraint (ViewRect* rect)
{
    if (rect == nullptr)
        return kInvalidArgument;

    // The editor has one size.
    rect->right = rect->left + width.load();
    rect->bottom = rect->top + height.load();
    return kResultOk;
}

tresult PLUGIN_API Vst3View::setFrame (IPlugFrame* newFrame)
{
    // The frame is the host's; it stays valid until it is set to null.
    frame = newFrame;
    return kResultOk;
}

tresult PLUGIN_API Vst3View::setContentScaleFactor (ScaleFactor factor)
{
    return EditorContentScale::request ((double) factor) ? kResultOk : kResultFalse;
}

void Vst3View::editorResized (int newWidth, int newHeight)
{
    if (newWidth == width.load() && newHeight == height.load())
        return;

    width = newWidth;
    height = newHeight;
    resizeWanted = true;
}

void PLUGIN_API Vst3View::onTimer()
{
    plugin.deliverHostCalls();

    if (resizeWanted.exchange (false) && frame != nullptr)
    {
        ViewRect rect (0, 0, width.load(), height.load());
        frame->resizeView (this, &rect);
    }
}
