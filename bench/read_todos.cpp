// read_todos FILE: reads a classified movement table the way the generator
// of format 1001 does (the movements of group 01, the columns it needs,
// decoded run by run on several threads) and prints the number of rows kept.
#include <cstdio>
#include <exception>
#include <string_view>

#include "MovementSelection.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "uso: read_todos TODOS.DBF\n");
        return 2;
    }
    try {
        // The selection of the generators: the group test looks at the field's
        // bytes before anything is decoded, and several threads read runs of records.
        quenara::MovementSelection selection{
            argv[1],
            "01",
            {"cuenta", "comproba", "codigo", "tipo", "cpt01", "tdoc", "nid", "dv", "regimen", "apl1", "apl2", "nom1",
             "nom2", "raz", "dir", "dpto", "mun", "monto", "grupo"},
            {}};
        size_t rows = 0;
        quenara::forEachMovementInRuns<size_t>(
            selection, [] { return size_t(0); }, [](size_t& n, const quenara::RawRecord&, auto) { ++n; },
            [&](size_t& n) { rows += n; });
        std::printf("%zu\n", rows);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "read_todos: %s\n", e.what());
        return 3;
    }
    return 0;
}
