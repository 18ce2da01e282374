#pragma once
// Texts of the program shown in more than one place.
namespace quenara::texts {

inline constexpr const char* kApplicationTitle = "Quenara";
inline constexpr const char* kMainCaption = "Quenara    Version 13.9   29-May-2012 ";

}  // namespace quenara::texts
