#include "Lv2Description.h"

#include "ParameterTable.h"

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace lv2description
{

namespace
{
std::vector<std::string> linesOf (const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in (text);
    for (std::string line; std::getline (in, line);)
        lines.push_back (line);
    return lines;
}

bool contains (const std::string& line, const char* part)
{
    return line.find (part) != std::string::npos;
}

// The number after `key` on a line ("lv2:maximum 5	 ;" gives 5).
bool numberAfter (const std::string& line, const std::string& key, double& value)
{
    const auto at = line.find (key);
    if (at == std::string::npos)
        return false;
    const char* start = line.c_str() + at + key.size();
    char* end = nullptr;
    value = std::strtod (start, &end);
    return end != start;
}

// A choice written with scale points at 0 .. 1 over a wider declared range:
// point k of n goes to k, the plain value the parameter takes.
void mendScalePoints (std::vector<std::string>& lines, size_t from, size_t to)
{
    double minimum = 0.0, maximum = 0.0;
    std::vector<size_t> points;
    for (size_t i = from; i < to; ++i)
    {
        double v = 0.0;
        if (numberAfter (lines[i], "lv2:minimum ", v))
            minimum = v;
        if (numberAfter (lines[i], "lv2:maximum ", v))
            maximum = v;
        if (contains (lines[i], "rdf:value "))
            points.push_back (i);
    }
    const size_t n = points.size();
    if (n < 2 || minimum != 0.0 || std::abs (maximum - (double) (n - 1)) > 1e-9 || maximum <= 1.0)
        return;
    for (size_t k = 0; k < n; ++k)
    {
        double v = 0.0;
        if (! numberAfter (lines[points[k]], "rdf:value ", v) || std::abs (v - (double) k / (double) (n - 1)) > 1e-6)
            return; // not the pattern this mends: leave the block as it is
    }
    for (size_t k = 0; k < n; ++k)
    {
        auto& line = lines[points[k]];
        line = line.substr (0, line.find ("rdf:value ")) + "rdf:value " + std::to_string (k) + " ;";
    }
}
// A parameter a host must not automate says so: pprop:notAutomatic joins
// its port properties. `subject` is the block's first line ("plug:quality").
void markNotAutomatic (std::vector<std::string>& lines, size_t from, size_t to)
{
    const std::string subject = lines[from].substr (lines[from].find (':') + 1);
    const auto* row = cs::findParameter (subject);
    if (row == nullptr || row->automatable)
        return;
    for (size_t i = from; i < to; ++i)
        if (contains (lines[i], "lv2:portProperty "))
        {
            if (! contains (lines[i], "pprop:notAutomatic"))
                lines[i].insert (lines[i].rfind (';'), ", pprop:notAutomatic ");
            return;
        }
    for (size_t i = from; i < to; ++i)
        if (lines[i] == "\ta lv2:Parameter ;")
        {
            lines[i] += "\n\tlv2:portProperty pprop:notAutomatic ;";
            return;
        }
}
} // namespace

std::string mend (const std::string& dspTtl)
{
    auto lines = linesOf (dspTtl);

    // Blocks are separated by blank lines; each describes one subject.
    size_t blockStart = 0;
    for (size_t i = 0; i <= lines.size(); ++i)
    {
        if (i < lines.size() && ! lines[i].empty())
            continue;
        bool plugin = false, hasLicence = false;
        for (size_t j = blockStart; j < i; ++j)
        {
            plugin = plugin || lines[j] == "\ta lv2:Plugin ;";
            hasLicence = hasLicence || contains (lines[j], "doap:license");
        }
        if (contains (i > blockStart ? lines[blockStart] : std::string(), "plug:"))
        {
            mendScalePoints (lines, blockStart, i);
            markNotAutomatic (lines, blockStart, i);
        }
        if (plugin)
            for (size_t j = blockStart; j < i; ++j)
            {
                if (lines[j] == "\ta lv2:Plugin ;")
                    lines[j] = "\ta lv2:Plugin , lv2:EQPlugin , lv2:DynamicsPlugin ;";
                else if (! hasLicence && contains (lines[j], "doap:name "))
                    lines[j] += "\n\tdoap:license <https://spdx.org/licenses/GPL-3.0-or-later> ;";
            }
        blockStart = i + 1;
    }

    std::string out;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const auto& line = lines[i];
        // An empty IRI is not a homepage or a mailbox: leave them out.
        if (contains (line, "foaf:homepage <>") || contains (line, "foaf:mbox <>"))
            continue;
        // The framework reads every audio input it declares, so a host may not
        // leave the key's ports unconnected: an unconnected port would be read
        // through a null pointer. Connected to silence, the key is simply quiet.
        if (contains (line, "lv2:portProperty lv2:connectionOptional"))
            continue;
        out += line;
        out += '\n';
        // A port of an input group after the main one is the key: marked as a
        // side-chain, a host feeds it from another track, not from this one.
        const std::string group = "pg:group plug:input_group_";
        if (const auto at = line.find (group); at != std::string::npos && std::atoi (line.c_str() + at + group.size()) >= 2
            && ! (i + 1 < lines.size() && contains (lines[i + 1], "lv2:isSideChain")))
            out += "\t\tlv2:portProperty lv2:isSideChain ;\n";
    }
    return out;
}

} // namespace lv2description
