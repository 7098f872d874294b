// The editor of a CLAP instance inside the host's window.
#include "clap/ClapEditor.h"
#include "clap/ClapPlugin.h"
#include "core/AudioFilterEditor.h"
#include "core/HostWindowOps.h"
#include "core/MessageThread.h"

#include <cstring>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    constexpr uint32_t mainThreadTimerMs = 50;

    /** How the editor answers a host's content scale. The editor has one
        size for now: every request is declined and it stays at 100 %. The
        scaled editor belongs here, in one place for every request. */
    bool applyHostScale (juce::Component*, double)
    {
        return false;
    }
}

/** The window the editor sits in, a child of the host's window. Its size is
    the editor's; a press anywhere in the editor raises the host's frame. */
class ClapEditorWindow : public juce::Component
{
public:
    explicit ClapEditorWindow (juce::Component* editorToOwn)
    {
        setOpaque (true);
        editorToOwn->setOpaque (true);
        editorToOwn->setVisible (true);
        setBounds (editorToOwn->getBounds());
        editorToOwn->setTopLeftPosition (0, 0);
        addAndMakeVisible (editorToOwn);
        addMouseListener (this, true);
    }

    ~ClapEditorWindow() override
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
    }

    void mouseDown (const juce::MouseEvent&) override
    {
        if (auto* peer = getPeer())
            HostWindowOps::get().bringHostFrameToFront (peer->getNativeHandle());
    }
};

//==============================================================================
ClapEditorHost::ClapEditorHost (ClapInstance& owner) : instance (owner) {}

ClapEditorHost::~ClapEditorHost()
{
    if (timerId != clap::invalidId && instance.hostTimers != nullptr)
        instance.hostTimers->unregister_timer (instance.host(), timerId);

    if (window != nullptr)
    {
        MessageThread::callSync ([this]
        {
            juce::PopupMenu::dismissAllActiveMenus();
            instance.processor().forgetEditor (dynamic_cast<AudioFilterEditor*> (window->getEditor()));

            if (window->isOnDesktop())
                HostWindowOps::get().detachFromHost (*window);

            window.reset();
        });
    }

    if (acquired)
        MessageThread::release();
}

bool ClapEditorHost::isApiSupported (const char* api, bool isFloating) noexcept
{
    return api != nullptr && ! isFloating && std::strcmp (api, preferredApi()) == 0;
}

const char* ClapEditorHost::preferredApi() noexcept
{
   #if defined(_WIN32)
    return clap::windowApiWin32;
   #else
    return clap::windowApiX11;
   #endif
}

bool ClapEditorHost::create()
{
    // Counted like an instance while open, so the message thread (which
    // paints the editor and runs its timers) runs at least that long.
    MessageThread::acquire();
    acquired = true;

    MessageThread::callSync ([this]
    {
        if (auto* editor = instance.processor().getOrCreateEditor())
            window = std::make_unique<ClapEditorWindow> (editor);
    });

    if (window == nullptr)
        return false;

    if (instance.hostTimers != nullptr)
    {
        clap::Id id = clap::invalidId;

        if (instance.hostTimers->register_timer (instance.host(), mainThreadTimerMs, &id))
            timerId = id;
    }

    return true;
}

bool ClapEditorHost::setParent (const clap::Window& parent)
{
    if (window == nullptr || parent.api == nullptr || std::strcmp (parent.api, preferredApi()) != 0)
        return false;

   #if defined(_WIN32)
    void* native = parent.win32;
   #else
    void* native = reinterpret_cast<void*> ((uintptr_t) parent.x11);
   #endif

    if (native == nullptr)
        return false;

    MessageThread::callSync ([&]
    {
        window->setVisible (false);

        if (window->isOnDesktop())
            HostWindowOps::get().detachFromHost (*window);

        HostWindowOps::get().attachToHost (*window, native);
    });

    return true;
}

bool ClapEditorHost::show()
{
    if (window == nullptr)
        return false;

    MessageThread::callSync ([this] { window->setVisible (true); });
    return true;
}

bool ClapEditorHost::hide()
{
    if (window == nullptr)
        return false;

    MessageThread::callSync ([this] { window->setVisible (false); });
    return true;
}

bool ClapEditorHost::getSize (uint32_t& width, uint32_t& height)
{
    int w = 0, h = 0;

    MessageThread::callSync ([&]
    {
        if (window != nullptr)
        {
            w = window->getWidth();
            h = window->getHeight();
        }
        else
        {
            const auto size = instance.processor().getEditorSize();
            w = size.width;
            h = size.height;
        }
    });

    if (w <= 0 || h <= 0)
        return false;

    width = (uint32_t) w;
    height = (uint32_t) h;
    return true;
}

bool ClapEditorHost::setSize (uint32_t width, uint32_t height)
{
    // The editor keeps its size: only that size is accepted.
    uint32_t w = 0, h = 0;
    return getSize (w, h) && w == width && h == height;
}

bool ClapEditorHost::setScale (double scale)
{
    bool applied = false;
    MessageThread::callSync ([&] { applied = applyHostScale (window.get(), scale); });
    return applied;
}

void ClapEditorHost::onTimer (clap::Id id)
{
    if (id == timerId)
        instance.runMainThreadWork();
}
