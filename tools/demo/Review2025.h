#pragma once
// A demo company as its accountant leaves it for tax year 2025: the year
// chosen, the set's parameters proposed from the first edition's and then
// reviewed (concepts of the current lists, the column each account feeds,
// the sign of its nature, nothing left awaiting review).
#include <filesystem>
#include <string>

namespace quenara::demo {

void reviewFor2025(const std::filesystem::path& launchFolder, const std::string& companyCode, bool windowsLayout);

}  // namespace quenara::demo
