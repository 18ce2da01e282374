// Every text the program tells the user stands in the accountant's catalogue
// of messages (docs/manual/mensajes.md): a message added to the program
// without its entry fails here, and so does an entry that holds only some of
// its words or names another icon.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "TempDir.h"

using namespace quenara::test;

namespace {

const std::string kSource = QUENARA_SOURCE_DIR;
const std::string kScript = kSource + "/tools/messages/messages.py";

void write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

}  // namespace

TEST(TestMessageCatalogue, EveryMessageOfTheProgramIsInTheCatalogue) {
    std::string out;
    // The list itself: the messages are found, built ones with their pieces in order.
    ASSERT_EQ(runCommand(systemPython() + " '" + kScript + "' '" + kSource + "'", &out), 0) << out;
    for (const char* known : {"«Formato No Desarrollado»", "«Debe Parametrizar Primero El Formato»",
                              "«El monto … es mayor que el permitido (…)»", "«no es un archivo de tabla…»",
                              "«el formato … tiene un solo monto mínimo»", "«falta el código de la empresa»",
                              "«monto inválido: … (…)»", "«formato inválido: …»"})
        EXPECT_NE(out.find(known), std::string::npos) << known;
    EXPECT_GT(std::count(out.begin(), out.end(), '\n'), 100);

    EXPECT_EQ(runCommand(systemPython() + " '" + kScript + "' '" + kSource + "' --check '" + kSource +
                             "/docs/manual/mensajes.md' 2>&1",
                         &out),
              0)
        << "messages missing from docs/manual/mensajes.md:\n"
        << out;
}

// The check on a small program: a catalogue line passes only when it holds
// the message whole, the placeholders standing for what the program puts
// between its pieces, with the icon it is shown with.
TEST(TestMessageCatalogue, TheCheckComparesWholeTextsAndIcons) {
    TempDir repo;
    write(repo.path() / "app" / "Program.cpp",
          "void f(Notifier& n, std::ostream& err, int v) {\n"
          "    n.message(\"No hay Registros Con Estas Cuentas\", Icon::Information);\n"
          "    n.message(\"El monto \" + text(v) + \" es mayor que el permitido (\" + text(v) + \")\", Icon::Stop);\n"
          "    n.message(std::string(\"Primera línea\") + kLineBreak + \"   segunda línea\", Icon::Stop);\n"
          "    err << \"quenara-cli: el formato \" << v << \" tiene un solo monto mínimo\\n\";\n"
          "}\n");
    const std::string whole =
        "| `No hay Registros Con Estas Cuentas` | información |\n"
        "| `El monto 10,000,000.00 es mayor que el permitido (9,999,999.99)` | alto |\n"
        "| `Primera línea` y en una segunda `   segunda línea` | alto |\n"
        "| `el formato NNNN tiene un solo monto mínimo` |\n";
    struct Case {
        const char* what;
        std::string from, to;  // the change made to the whole catalogue
        int status;
    } cases[] = {
        {"whole", "", "", 0},
        {"words inside a longer text", "`No hay Registros Con Estas Cuentas`",
         "`No hay Registros Con Estas Cuentas en el mes`", 1},
        {"the words in two texts", "`El monto 10,000,000.00 es mayor que el permitido (9,999,999.99)`",
         "`El monto ` y ` es mayor que el permitido (`", 1},
        {"a trailing blank lost", "`   segunda línea`", "`   segunda línea `", 1},
        {"the second line on another catalogue line", " y en una segunda `   segunda línea` | alto |",
         " | alto |\n| `   segunda línea` |", 1},
        {"another icon", "| `No hay Registros Con Estas Cuentas` | información |",
         "| `No hay Registros Con Estas Cuentas` | alto |", 1},
        {"a batch line with its program's name", "`el formato NNNN", "`quenara-cli: el formato NNNN", 0},
        {"a batch line missing", "`el formato NNNN tiene un solo monto mínimo`", "`el formato NNNN`", 1},
    };
    for (const Case& c : cases) {
        std::string catalogue = whole;
        if (!c.from.empty()) {
            const size_t at = catalogue.find(c.from);
            ASSERT_NE(at, std::string::npos) << c.what;
            catalogue.replace(at, c.from.size(), c.to);
        }
        write(repo.path() / "mensajes.md", catalogue);
        std::string out;
        EXPECT_EQ(runCommand(systemPython() + " '" + kScript + "' '" + repo.path().string() + "' --check '" +
                                 (repo.path() / "mensajes.md").string() + "' 2>&1",
                             &out),
                  c.status)
            << c.what << "\n"
            << out;
    }
}
