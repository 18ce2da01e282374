// A format is one entry of the registry plus its generator: a made-up format
// registered at run time is dispatched, provisioned at start-up from its
// templates, offered its minimum-amount prompt and its editor, with no other
// file of the program touched.
#include <gtest/gtest.h>

#include "CompanyFixture.h"
#include "FileNames.h"
#include "FormatRegistry.h"
#include "Generators.h"
#include "MinimumAmounts.h"

using namespace quenara;
using namespace quenara::test;

namespace {

int runs = 0;

Outcome generateTrial(const Workspace&, Notifier& notifier) {
    ++runs;
    notifier.message("Formato de prueba generado", Icon::Information);
    return Outcome::Done;
}

// The trial format for the length of a test.
struct TrialFormat {
    TrialFormat() {
        // Written as a built-in entry is: what follows from the rest is left out.
        registerFormat({.number = 1099,
                        .name = "Formato de prueba",
                        .menu = MenuGroup::First,
                        .generator = generateTrial,
                        .editor = {.caption = "FORMATO 1099 - Prueba",
                                   .kind = EditorKind::Plain,
                                   .fields = {"codval", "cptval", "tipoval"},
                                   .headers = {"Codigo", "CPT", "Tipo"}},
                        .minimumAmounts = 1,
                        .headerCaption = "ENCABEZADO 1099  Prueba"});
    }
    ~TrialFormat() { unregisterFormat(1099); }
};

}  // namespace

TEST(FormatRegistry, AMadeUpFormatIsDispatchedAndProvisioned) {
    TrialFormat trial;
    CompanyFixture company;  // start-up, after the templates were written from the registry
    EXPECT_TRUE(findFile(company.launch(), "FORM1099.ORG"));
    EXPECT_TRUE(findFile(company.launch(), "ENCA1099.ORG"));
    EXPECT_TRUE(findFile(company.company(), "FORM1099.DBF"));
    EXPECT_TRUE(findFile(company.company(), "ENCA1099.DBF"));
    EXPECT_EQ(company.readCompany("FORM1099").schema().size(), 3u);

    // What the entry left out follows from the rest of it.
    const FormatEntry& entry = *findFormat(1099);
    EXPECT_EQ(entry.editor.format, 1099);
    EXPECT_EQ(entry.parameters.codeField, "codval");
    EXPECT_EQ(entry.outputTable, "alltracon1099");
    EXPECT_EQ(entry.groupCode, "99");
    EXPECT_EQ(entry.conceptColumn, "cpt99");
    EXPECT_EQ(entry.finalMessage, "Transaccion Realizada Con Exito Para Formato 1099 ");

    EXPECT_EQ(formatStatus(1099), FormatStatus::Developed);
    EXPECT_TRUE(hasMinimumAmountPrompt(1099));
    EXPECT_FALSE(hasSecondAmount(1099));
    Recorder notes;
    runs = 0;
    EXPECT_EQ(generate(1099, company.ws(), notes), Outcome::Done);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(notes.lines(), std::vector<std::string>{"info: Formato de prueba generado"});

    // Without its generator it answers as every undeveloped format does.
    FormatEntry undeveloped = *findFormat(1099);
    undeveloped.generator = nullptr;
    registerFormat(undeveloped);
    notes.entries.clear();
    EXPECT_EQ(generate(1099, company.ws(), notes), Outcome::Done);
    EXPECT_EQ(notes.lines(), std::vector<std::string>{"info: Formato No Desarrollado"});
    EXPECT_EQ(runs, 1);
}

TEST(FormatRegistry, TheBuiltInFormatsInMenuOrder) {
    // The menus list the entries in registry order: ascending numbers, each
    // once, those of "Formatos " before the others.
    int previous = 1000;
    bool otherSeen = false;
    for (const FormatEntry& e : formats()) {
        SCOPED_TRACE(e.number);
        EXPECT_GT(e.number, previous);
        EXPECT_LE(e.number, 1055);
        previous = e.number;
        if (e.menu == MenuGroup::Other) otherSeen = true;
        else EXPECT_FALSE(otherSeen);
        EXPECT_EQ(e.conceptColumn, "cpt" + e.groupCode);
        EXPECT_EQ(e.developed(), !e.finalMessage.empty());
        EXPECT_EQ(e.editor.format, e.number);
        EXPECT_EQ(e.hasHeader(), e.menu == MenuGroup::First);
        EXPECT_EQ(e.developed(), !e.outputTable.empty());
        EXPECT_EQ(e.parameters.codeField, e.editor.fields[0]);
        EXPECT_EQ(e.minimumAmounts == 2, e.deductionLayout);
    }
}
