/*
 * Entry point of the batch program: hands runCli the arguments, the current folder and its output
 * streams.
 */
#include <filesystem>
#include <ostream>

#include "Cli.h"
#include "Platform.h"

int main(int argc, char** argv) {
    quenara::platform::giveLargeBlocksBack();
    std::vector<std::string> args = quenara::platform::utf8Arguments(argc, argv);
    std::error_code ec;
    // Given ec, a failure yields an empty path instead of an exception.
    auto here = std::filesystem::current_path(ec);
    // Each message whole, so that a console shows its accents.
    using quenara::platform::LineOutput;
    LineOutput outLines(LineOutput::Stream::Output), errLines(LineOutput::Stream::Error);
    std::ostream out(&outLines), err(&errLines);
    return quenara::runCli(args, here, out, err, quenara::installedTemplateFolder());
}
