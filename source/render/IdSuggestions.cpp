#include "IdSuggestions.h"

#include <algorithm>
#include <vector>

namespace
{
// IDs are lower case with '_'; a slip of case or of '-' for '_' is still the same word.
juce::String normalised (const juce::String& id)
{
    return id.toLowerCase().replaceCharacter ('-', '_');
}

// Edits (insert, delete, replace, swap two neighbours) between `a` and `b`.
int editDistance (const juce::String& a, const juce::String& b)
{
    const int n = a.length(), m = b.length();
    std::vector<std::vector<int>> d ((size_t)n + 1, std::vector<int> ((size_t)m + 1));
    for (int i = 0; i <= n; ++i)
        d[(size_t)i][0] = i;
    for (int j = 0; j <= m; ++j)
        d[0][(size_t)j] = j;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= m; ++j)
        {
            const auto si = (size_t)i, sj = (size_t)j;
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[si][sj] = std::min ({ d[si - 1][sj] + 1, d[si][sj - 1] + 1, d[si - 1][sj - 1] + cost });
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[si][sj] = std::min (d[si][sj], d[si - 2][sj - 2] + 1);
        }
    return d[(size_t)n][(size_t)m];
}
} // namespace

juce::StringArray closestIds (const juce::String& typed, const juce::StringArray& ids)
{
    const auto word = normalised (typed);
    for (const auto& id : ids)
        if (normalised (id) == word)
            return { id };

    // Short words allow fewer edits, or everything would be near "mix" and "hpf".
    const int allowed = juce::jlimit (1, 3, word.length() / 3);
    struct Near
    {
        int distance;
        int order;
    };
    std::vector<Near> near;
    for (int i = 0; i < ids.size(); ++i)
    {
        const auto id = normalised (ids[i]);
        const int distance = editDistance (word, id);
        const bool contains = (word.length() >= 3 && id.contains (word)) || (id.length() >= 3 && word.contains (id));
        if (distance <= allowed || contains)
            near.push_back ({ distance, i });
    }
    std::stable_sort (near.begin(), near.end(), [] (const Near& a, const Near& b) { return a.distance < b.distance; });

    juce::StringArray result;
    for (const auto& n : near)
        if (result.size() < 6)
            result.add (ids[n.order]);
    return result;
}

juce::String unknownParameterMessage (const juce::String& typed, const juce::StringArray& ids)
{
    const auto near = closestIds (typed, ids);
    if (near.isEmpty())
        return "unknown parameter '" + typed + "'; valid IDs: " + ids.joinIntoString (", ");

    juce::String list;
    for (int i = 0; i < near.size(); ++i)
        list << (i == 0 ? "" : i == near.size() - 1 ? " or " : ", ") << "'" << near[i] << "'";
    return "unknown parameter '" + typed + "'; did you mean " + list + "?";
}
