// read_todos FILE: reads a classified movement table the way the generator
// of format 1001 does (the movements of group 01, the columns it needs) and
// prints the number of rows kept.
#include <cstdio>
#include <exception>
#include <string_view>

#include "Pipeline.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: read_todos TODOS.DBF\n");
        return 2;
    }
    try {
        // The selection of the generators: the group test looks at the field's
        // bytes before anything is decoded, and several threads read runs of records.
        quenara::MovementSelection selection{
            argv[1], "01",
            {"cuenta", "comproba", "codigo", "tipo", "cpt01", "tdoc", "nid", "dv", "regimen", "apl1", "apl2", "nom1",
             "nom2", "raz", "dir", "dpto", "mun", "monto", "grupo"},
            {}};
        quenara::Table rows = quenara::selectMovements(selection);
        std::printf("%zu\n", rows.rowCount());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "read_todos: %s\n", e.what());
        return 3;
    }
    return 0;
}
