#pragma once
// Texts of the program shown in more than one place.
namespace quenara::texts {

inline constexpr const char* kApplicationTitle = "Quenara";
inline constexpr const char* kMainCaption = "Quenara    Version 13.9   29-May-2012 ";
// A generator started before the merge process built the movement table todos.
inline constexpr const char* kRunTodos = "Debe Ejecutar el proceso 'TODOS'";

}  // namespace quenara::texts
