/*
 * Builds a map keyed by lower-cased attribute names; find lower-cases the asked name the same way
 * before looking it up.
 */
#include "core/XmlAttributeIndex.h"

XmlAttributeIndex::XmlAttributeIndex (const ChunkElement& element)
{
    values.reserve (element.attributes.size());

    for (const auto& [name, value] : element.attributes)
        values.emplace (foldCase (name), value);
}

const juce::String* XmlAttributeIndex::find (const std::string& name) const
{
    const auto it = values.find (foldCase (name));
    return it == values.end() ? nullptr : &it->second;
}

std::string XmlAttributeIndex::foldCase (const std::string& name)
{
    std::string folded (name);

    // Only ASCII A to Z fold; other bytes, UTF-8 included, stay as they are.
    for (auto& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = (char) (c - 'A' + 'a');

    return folded;
}
