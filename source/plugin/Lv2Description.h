#pragma once

#include <string>

// Mends the LV2 description that the packaged framework writes (dsp.ttl), so
// that hosts see the plug-in as it is: a choice's scale points at the plain
// values of its declared range (the desk by name at 0..5, not at 0, 0.2 .. 1),
// the plug-in filed among EQ and dynamics plug-ins, its licence, the settings
// no host may automate marked so, every audio port one the host must connect
// (the framework reads them all), the key's ports marked as a side-chain, and
// no empty homepage or mailbox. Text
// already mended comes back unchanged.
namespace lv2description
{

std::string mend (const std::string& dspTtl);

} // namespace lv2description
