#pragma once
// TMDIRX1: the accounting system's directory of third parties (tmdir), one
// row per distinct combination of the columns taken, with the department
// and municipality codes of each row's city from the city table (TMCIUDAD),
// and its tag on CLAVE.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "DbfReader.h"
#include "DbfWriter.h"
#include "FileOps.h"

namespace quenara::consolidation {

class ThirdPartyDirectory {
public:
    // Opens both tables and finds the columns taken from them, so that one
    // that cannot serve stops the run before anything is written. TMDIRX1
    // goes to `companyFolder`, its text in the code page `languageDriver`.
    ThirdPartyDirectory(std::filesystem::path companyFolder, bool windowsLayout, uint8_t languageDriver,
                        std::filesystem::path directoryFile, std::filesystem::path cityFile);

    // TMDIRX1 and its tag written beside their targets and synced, to be put
    // in place once the movements' tables are.
    struct Written {
        bool ofValues = false;  // taken columns not all text: nothing written yet
        std::unique_ptr<DbfAppender> table;
        std::unique_ptr<AtomicFile> tag;
    };
    Written writeBeside() const;
    // Puts what `writeBeside` wrote in place (writes it first when it could not).
    void putInPlace(Written w) const;

private:
    struct Prepared;
    Prepared prepare() const;
    void writeOfValues(DbfReader& reader) const;
    std::filesystem::path table() const;
    std::filesystem::path tag() const;

    std::filesystem::path folder_;
    bool windows_;
    uint8_t ld_;
    std::filesystem::path directoryFile_, cityFile_;
};

}  // namespace quenara::consolidation
