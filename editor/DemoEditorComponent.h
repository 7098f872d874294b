#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <memory>
#include "editor/LineRow.h"
#include "editor/ScaledEditorWindow.h"
#include "editor/SwitchRules.h"
#include "core/AudioFilterEditor.h"
#include "processor/ParameterTable.h"

class EditorLink;
class qGUIDelayBGTX;
class qGUILinkModeBGTX;
class qGUIImageSwitch;
class qGUIDelay3WayModeKnobTX;
class qGUIDelayTXVersionInfo;
class qGUIPluginVersion;
class qGUIInfoButton;

/** The plug-in's editor: a fixed face (PluginIdentity::editorWidth x editorHeight) with two rows of seven knobs
    (upper row the left delay line, lower row the right one, each a LineRow),
    the mode and input switches on the left and a display area on top. What
    a switch does to the others is SwitchRules'.

    User gestures go straight to the processor (and the host) through
    setParameterAndNotifyHost; everything the controls show is brought up to
    date from the processor's change messages, one refresh per merged message.
    Every child is owned by a member and carries a component ID: the
    parameter identifier for knobs and switches, a name for the rest. */
class DemoEditorComponent : public AudioFilterEditor,
                            public juce::ChangeListener,
                            public juce::Button::Listener,
                            public juce::Slider::Listener,
                            public ScaledEditorWindow::MenuExtras
{
public:
    DemoEditorComponent (AudioFilterBase& processor, EditorLink& link);

    /** The processor's editor factory. */
    static AudioFilterEditor* create (AudioFilterBase& processor, EditorLink& link);
    ~DemoEditorComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    /** The right-click menu's section below the sizes: how delay-time
        changes sound, the current way ticked. */
    void addToMenu (juce::PopupMenu& menu) override;
    void menuItemChosen (int id) override;

    /** Applies the link state, the delay knobs' visibility, the delay texts
        and arrows, and (while linked) mirrors the left line's knobs onto the
        right line's controls. Reads only the editor's own controls. */
    void updateLinkAndDelayDisplays();

private:
    EditorLink& filter;

    /** One user gesture: processor first, then the host's automation. */
    void setParameter (int index, double value);

    /** What a switch click does, without the gesture around it. */
    void applySwitchClick (juce::Button* button);
    /** Shows what the switch rules decided and sends their parameter writes. */
    void apply (const SwitchRules::Outcome&);
    SwitchRules::Values switchValues() const noexcept;
    bool switchOn (SwitchRules::Switch) const noexcept;
    /** Ends the oldest knob drag still open for the host. */
    void finishKnobGesture();

    /** The right row while the left one mirrors onto it, else null. */
    LineRow* mirrorOf (const LineRow& row) noexcept;

    /** One parameter row of the refresh; values holds all 36 new values. */
    void applyParameter (int index, float value, const float* values);

    //==============================================================================
    bool unlinked = true;
    juce::String delayModeLeft;
    juce::String delayModeRight;
    std::array<float, ParameterTable::numParameters> shownValues {};
    int openKnobGestures = 0;

    // In creation (and stacking) order.
    std::unique_ptr<qGUIDelayBGTX> backgroundPanel;
    std::unique_ptr<qGUILinkModeBGTX> linkModePanel;
    std::array<std::unique_ptr<qGUIImageSwitch>, SwitchRules::numSwitches> switches;
    LineRow left { LineRow::Side::left };
    LineRow right { LineRow::Side::right };
    std::unique_ptr<juce::Label> tempoLabel, timeSigLabel, delayModeLabel;
    std::unique_ptr<qGUIDelay3WayModeKnobTX> modeIndicator;
    std::unique_ptr<qGUIInfoButton> infoHotSpot;
    std::unique_ptr<qGUIDelayTXVersionInfo> aboutPanel;
    std::unique_ptr<qGUIPluginVersion> versionLabel;

    JUCE_DECLARE_NON_COPYABLE (DemoEditorComponent)
};
