// Every text the program tells the user stands in the accountant's catalogue
// of messages (docs/manual/mensajes.md): a message added to the program
// without its entry fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "TempDir.h"

using namespace quenara::test;

namespace {

const std::string kSource = QUENARA_SOURCE_DIR;
const std::string kScript = kSource + "/tools/messages/messages.py";

}  // namespace

TEST(TestMessageCatalogue, EveryMessageOfTheProgramIsInTheCatalogue) {
    std::string out;
    // The list itself: the messages are found, pieces of built ones too.
    ASSERT_EQ(runCommand(systemPython() + " '" + kScript + "' '" + kSource + "'", &out), 0) << out;
    for (const char* known : {"«Formato No Desarrollado»", "«Debe Parametrizar Primero El Formato»",
                              "« es mayor que el permitido (»", "«no es un archivo de tabla»"})
        EXPECT_NE(out.find(known), std::string::npos) << known;
    EXPECT_GT(std::count(out.begin(), out.end(), '\n'), 100);

    EXPECT_EQ(runCommand(systemPython() + " '" + kScript + "' '" + kSource + "' --check '" + kSource +
                             "/docs/manual/mensajes.md' 2>&1",
                         &out),
              0)
        << "messages missing from docs/manual/mensajes.md:\n"
        << out;
}
