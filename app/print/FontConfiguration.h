#pragma once

namespace mixyard::print {

// Loads the system's font configuration before Qt's font database first asks for it, in a
// process that only prints. fontconfig's own start reads, besides the configuration in force,
// every configuration file the system offers (to describe them to its tools), which doubles the
// cost of reading it. The configuration loaded here is the one fontconfig would load ($FONTCONFIG_FILE
// or the system's fonts.conf, with all it includes), so the fonts found and how they are set up
// stay the same. Where it cannot be loaded, fontconfig is left to start as it would. Without
// fontconfig (Windows), nothing is done.
void loadFontConfiguration();

} // namespace mixyard::print
