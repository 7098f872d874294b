#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

/** The window the editor sits in inside a host's window, at one of the
    editor's scale steps (EditorScale). The editor keeps its own size in
    logical units and is drawn, hit and dragged through a scale transform;
    this window is the scaled size. At 100 % there is no transform at all.

    A change of scale first asks the host to make room (askHostForSize); the
    editor takes the new scale only once the host said yes, so a host that
    refuses keeps a working editor at the old size.

    A right click on the face or the logo opens a menu of the steps (and
    below them what the editor adds, see MenuExtras); the
    choice applies to this editor and is remembered for the user: every
    editor opened later starts at it unless its host gives a scale. Each front door derives its window from
    this one and only passes on what its host says. */
class ScaledEditorWindow : public juce::Component
{
public:
    /** Takes ownership of the editor. hostStep is the host's scale (0: none). */
    ScaledEditorWindow (juce::Component* editorToOwn, int hostStep);
    ~ScaledEditorWindow() override;

    juce::Component* getEditor() const { return getChildComponent (0); }

    /** The step shown now, in percent. */
    int getScaleStep() const noexcept { return step; }
    /** True once the host has given a scale, which editors then open at. */
    bool isScaleFromHost() const noexcept { return hostStep != 0; }

    /** The host's scale, as a step (0 withdraws it); asks for room if it changes the size. */
    void setHostScale (int newHostStep);
    /** The user's choice: remembered for editors that open without a host's
        scale, and asked of the host for this one. */
    void chooseScale (int newStep);
    /** The host's answer to askHostForSize. */
    void finishScaleChange (int newStep, bool hostMadeRoom);

    /** What an editor adds to the menu below the sizes: an editor component
        that is also one of these fills its section and hears its choices.
        Item ids from firstExtraId on are the editor's. */
    struct MenuExtras
    {
        virtual ~MenuExtras() = default;
        virtual void addToMenu (juce::PopupMenu& menu) = 0;
        virtual void menuItemChosen (int id) = 0;
    };

    static constexpr int firstExtraId = 1000;

    /** The menu a right click opens: the sizes, the current one ticked, then
        the editor's items. */
    juce::PopupMenu makeMenu();

    /** A choice from that menu (0 or less: none). */
    void menuItemChosen (int id);

    /** Opens the menu at the pointer (a right click on the face does this). */
    void showScaleMenu();

    void resized() override;
    void childBoundsChanged (juce::Component*) override;
    void mouseDown (const juce::MouseEvent&) override;

protected:
    /** Asks the host for a window of width x height for newStep; the answer
        comes back through finishScaleChange, now or later. This one says
        yes at once. */
    virtual void askHostForSize (int newStep, int width, int height);

    /** The editor's own size changed; width x height is what it now needs
        on screen. This one takes that size. */
    virtual void editorSizeChanged (int width, int height);

    /** The window size the editor needs at a step. */
    juce::Rectangle<int> scaledBounds (int atStep) const;

private:
    void applyScale (int newStep);
    void requestStep (int newStep);

    int step = 100;
    int hostStep = 0;
    int requested = 0;   // the step last asked of the host
    bool applying = false;

    JUCE_DECLARE_NON_COPYABLE (ScaledEditorWindow)
};
