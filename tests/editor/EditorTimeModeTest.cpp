// The editor's right-click menu: below the sizes, how delay-time changes
// sound, the current way ticked; a choice sets the processor's mode, which
// a VST 2.4 host then finds in the program chunk.

#include "tests/editor/EditorFixture.h"
#include "core/TimeModeText.h"
#include "editor/ScaledEditorWindow.h"

namespace
{
struct Item
{
    int id;
    juce::String text;
    bool ticked;
};

// The items of the section under the header `section`.
std::vector<Item> sectionItems (const juce::PopupMenu& menu, const juce::String& section)
{
    std::vector<Item> items;
    bool inside = false;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSectionHeader)
        {
            inside = item.text == section;
            continue;
        }
        if (inside)
            items.push_back ({ item.itemID, item.text, item.isTicked });
    }
    return items;
}

std::string documentText (const std::vector<char>& chunk)
{
    return std::string (chunk.begin() + 8, chunk.end() - 2);
}
}

using EditorTimeMode = EditorFixture;

TEST_F (EditorTimeMode, TheMenuOffersTheThreeModesBesideTheSizesAndTicksTheCurrentOne)
{
    ScaledEditorWindow window (DemoEditorComponent::create (filter(), filter()), 0);

    auto sizes = sectionItems (window.makeMenu(), "Editor size");
    ASSERT_FALSE (sizes.empty());
    EXPECT_EQ (sizes.front().text, "100 %");
    EXPECT_TRUE (sizes.front().ticked);

    for (int chosen : { 1, 2, 0 })
    {
        SCOPED_TRACE (TimeModeText::stored[chosen]);
        const auto before = sectionItems (window.makeMenu(), "Time changes");
        ASSERT_EQ (before.size(), 3u);

        // Choosing from the menu as a click on the item does.
        const Item& item = before[(size_t) chosen];
        EXPECT_EQ (item.text, TimeModeText::display[chosen]);
        window.menuItemChosen (item.id);
        EXPECT_EQ (filter().getTimeMode(), chosen);

        const auto after = sectionItems (window.makeMenu(), "Time changes");
        for (int m = 0; m < 3; ++m)
            EXPECT_EQ (after[(size_t) m].ticked, m == chosen) << m;

        // The VST 2.4 host reaches it through the chunk only.
        const auto text = documentText (hostGetsChunk (true));
        const bool carried = text.find (std::string ("timeMode=\"") + TimeModeText::stored[chosen] + "\"") != std::string::npos;
        EXPECT_EQ (carried, chosen != 0) << text;
    }
}

TEST_F (EditorTimeMode, AVst2SessionBringsTheModeBackThroughTheChunk)
{
    filter().setTimeMode (2);
    const auto bank = hostGetsChunk (false);
    filter().setTimeMode (0);
    hostSetsChunk (bank, false);
    EXPECT_EQ (filter().getTimeMode(), 2);
}
