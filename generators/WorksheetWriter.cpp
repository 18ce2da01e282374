/*
 * Builds the target path by adding the extension as text, so "a.b" becomes "a.b.xls"; an exception
 * from the writer passes through to the caller.
 */
#include "WorksheetWriter.h"

#include "TableError.h"

namespace quenara {

void writeWorksheet(const std::filesystem::path& file, const Table&) {
    throw TableError(file, "worksheet writer not built yet");
}

std::filesystem::path exportWorksheet(const std::filesystem::path& folder, const std::string& name,
                                      const Table& source) {
    auto file = folder / (name + ".xls");
    writeWorksheet(file, source);
    return file;
}

}  // namespace quenara
