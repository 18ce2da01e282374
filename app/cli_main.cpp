/*
 * Prepares the process and its console, then hands the UTF-8 arguments and the current folder to
 * runCli, whose result is the exit status.
 */
#include <filesystem>
#include <iostream>

#include "Cli.h"
#include "Platform.h"

int main(int argc, char** argv) {
    quenara::platform::giveLargeBlocksBack();
    quenara::platform::useUtf8Console();
    std::vector<std::string> args = quenara::platform::utf8Arguments(argc, argv);
    std::error_code ec;
    auto here = std::filesystem::current_path(ec);
    return quenara::runCli(args, here, std::cout, std::cerr, quenara::installedTemplateFolder());
}
