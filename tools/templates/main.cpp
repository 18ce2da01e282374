// Writes the program's table templates into a folder (run by the build).
#include <filesystem>
#include <iostream>

#include "FormatRegistry.h"
#include "Layouts.h"
#include "TableError.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "uso: quenara-templates CARPETA\n";
        return 2;
    }
    try {
        std::filesystem::create_directories(argv[1]);
        quenara::writeTemplates(argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "quenara-templates: " << e.what() << "\n";
        return 3;
    }
    return 0;
}
