#include <filesystem>
#include <iostream>

#include "Cli.h"
#include "RecordRuns.h"

int main(int argc, char** argv) {
    quenara::giveLargeBlocksBack();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::error_code ec;
    auto here = std::filesystem::current_path(ec);
    return quenara::runCli(args, here, std::cout, std::cerr);
}
