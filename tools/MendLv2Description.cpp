// Build step: mends the dsp.ttl of a built LV2 bundle in place.
//   vuvezed-mend-lv2 BUNDLE_DIR

#include "Lv2Description.h"

#include <fstream>
#include <iostream>
#include <sstream>

// Exits with 2 for a wrong argument count, 1 when the file cannot be read or a write error shows,
// and 0 otherwise.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: vuvezed-mend-lv2 BUNDLE_DIR\n";
        return 2;
    }
    const std::string path = std::string (argv[1]) + "/dsp.ttl";
    std::ifstream in (path);
    if (! in)
    {
        std::cerr << "vuvezed-mend-lv2: cannot read " << path << "\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    in.close();

    const auto mended = lv2description::mend (text.str());
    // Opening with trunc empties the file, so the text must be read and mended before this line.
    std::ofstream out (path, std::ios::trunc);
    out << mended;
    if (! out)
    {
        std::cerr << "vuvezed-mend-lv2: cannot write " << path << "\n";
        return 1;
    }
    return 0;
}
