#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orv {

// The installed screen font families the extractor matches names against:
// sorted ignoring case, each family once, without leading vertical-writing
// ("@") families. Built from fontconfig on first use, which the program's
// start-up makes before any conversion runs, and never refreshed; any thread
// may read it afterwards.
const std::vector<std::string>& InstalledFonts();

// Replaces the list with these families (shaped as above), or with nullopt
// goes back to the system's. For tests and hosts that need a fixed list;
// call it only while no conversion runs.
void OverrideInstalledFonts(std::optional<std::vector<std::string>> families);

// Shapes a list of family names as InstalledFonts holds them.
std::vector<std::string> MakeInstalledFontList(std::vector<std::string> families);

// Whether a face of the installed family writes Latin (English) text, by
// fontconfig's coverage; false for a family not installed.
bool FamilyWritesLatin(const std::string& family);

// The family names of the fonts fontconfig knows, unsorted, possibly
// repeated: from the configuration file given, else from the system's.
// A configuration that cannot be loaded gives an empty list.
std::vector<std::string> ListFontconfigFamilies(const std::string& configFile = {});

}  // namespace orv
