#include "editor/ScaledEditorWindow.h"
#include "editor/EditorScale.h"

#include <cmath>

ScaledEditorWindow::ScaledEditorWindow (juce::Component* editorToOwn, int hostStepGiven)
    : hostStep (EditorScale::isStep (hostStepGiven) ? hostStepGiven : 0)
{
    setOpaque (true);
    editorToOwn->setOpaque (true);
    editorToOwn->setTopLeftPosition (0, 0);
    addAndMakeVisible (editorToOwn);

    const juce::ScopedValueSetter<bool> quiet (applying, true);
    setBounds (editorToOwn->getBounds());
    applyScale (EditorScale::openingStep (hostStep));

    // Listening to itself and every nested child: the menu opens from a
    // right click on the face, and the front doors raise the host's frame.
    addMouseListener (this, true);
}

ScaledEditorWindow::~ScaledEditorWindow()
{
    removeMouseListener (this);
    deleteAllChildren();
}

juce::Rectangle<int> ScaledEditorWindow::scaledBounds (int atStep) const
{
    auto* editor = getEditor();

    if (editor == nullptr)
        return {};

    return { 0, 0, (int) std::lround (editor->getWidth() * atStep / 100.0),
                   (int) std::lround (editor->getHeight() * atStep / 100.0) };
}

void ScaledEditorWindow::applyScale (int newStep)
{
    auto* editor = getEditor();

    if (editor == nullptr)
        return;

    const juce::ScopedValueSetter<bool> quiet (applying, true);
    step = newStep;
    const auto size = scaledBounds (step);

    // The window is the scaled size rounded to whole pixels; the editor is
    // stretched to it exactly (a difference of under half a pixel over the
    // width), so no column is left half covered at 125, 150 and 175 %.
    editor->setTransform (step == 100 ? juce::AffineTransform()
                                      : juce::AffineTransform::scale ((float) size.getWidth() / (float) editor->getWidth(),
                                                                      (float) size.getHeight() / (float) editor->getHeight()));
    setSize (size.getWidth(), size.getHeight());
    repaint();
}

void ScaledEditorWindow::requestStep (int newStep)
{
    if (! EditorScale::isStep (newStep) || newStep == step || getEditor() == nullptr)
        return;

    const auto size = scaledBounds (newStep);
    requested = newStep;
    askHostForSize (newStep, size.getWidth(), size.getHeight());
}

void ScaledEditorWindow::askHostForSize (int newStep, int, int)
{
    finishScaleChange (newStep, true);
}

void ScaledEditorWindow::finishScaleChange (int newStep, bool hostMadeRoom)
{
    // The host may have answered for a step that is no longer wanted.
    if (hostMadeRoom && newStep == requested && EditorScale::isStep (newStep))
        applyScale (newStep);
}

void ScaledEditorWindow::setHostScale (int newHostStep)
{
    hostStep = EditorScale::isStep (newHostStep) ? newHostStep : 0;
    requestStep (hostStep != 0 ? hostStep : EditorScale::openingStep (0));
}

void ScaledEditorWindow::chooseScale (int newStep)
{
    if (! EditorScale::isStep (newStep))
        return;

    // Remembered for editors that open without a host's scale; shown here
    // in any case, since the user asked for it.
    EditorScale::rememberUserChoice (newStep);
    requestStep (newStep);
}

juce::PopupMenu ScaledEditorWindow::makeMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Editor size");

    for (int s : EditorScale::steps)
        menu.addItem (s, juce::String (s) + " %", true, s == step);

    if (hostStep != 0)
        menu.addItem (-1, "The host's scale: " + juce::String (hostStep) + " %", false, false);

    if (auto* extras = dynamic_cast<MenuExtras*> (getEditor()))
        extras->addToMenu (menu);

    return menu;
}

void ScaledEditorWindow::menuItemChosen (int id)
{
    if (id >= firstExtraId)
    {
        if (auto* extras = dynamic_cast<MenuExtras*> (getEditor()))
            extras->menuItemChosen (id);
    }
    else if (id > 0)
    {
        chooseScale (id);
    }
}

void ScaledEditorWindow::showScaleMenu()
{
    makeMenu().showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                              [safe = juce::Component::SafePointer<ScaledEditorWindow> (this)] (int chosen)
                              {
                                  if (safe != nullptr)
                                      safe->menuItemChosen (chosen);
                              });
}

void ScaledEditorWindow::resized()
{
    // A host that destroys its window before closing the editor takes this
    // window with it; JUCE then reads the size of a window that is gone as
    // 0 x 0. Passed on, the editor would remember that size and the next one
    // would open as a single pixel.
    if (getWidth() <= 0 || getHeight() <= 0 || applying)
        return;

    // At 100 % the editor follows the window as it always did; scaled, it
    // keeps its logical size.
    if (auto* editor = getEditor(); editor != nullptr && step == 100)
        editor->setBounds (0, 0, getWidth(), getHeight());
}

void ScaledEditorWindow::childBoundsChanged (juce::Component* child)
{
    if (applying || child != getEditor())
        return;

    child->setTopLeftPosition (0, 0);
    const auto size = scaledBounds (step);
    editorSizeChanged (size.getWidth(), size.getHeight());
}

void ScaledEditorWindow::editorSizeChanged (int width, int height)
{
    setSize (width, height);
}

void ScaledEditorWindow::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu() || e.eventComponent == nullptr)
        return;

    // The face itself, its panels and the logo; not the controls.
    const auto& id = e.eventComponent->getComponentID();

    if (e.eventComponent == getEditor() || id == "BackgroundPanel" || id == "LinkModePanel"
        || id == "InfoHotSpot")
        showScaleMenu();
}
