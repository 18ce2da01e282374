/*
 * Builds table layouts as field lists whose order is the column order, and makes the file names
 * that go with them. Nothing here keeps state or touches a disk: each call returns a new value, so
 * the functions can be called in any order. Widths shared by the parameter tables come from the
 * constants in the header, while the other widths are written in place. A template's name is
 * derived from a finished table name, so that name is made first.
 */
#include "Layouts.h"

namespace quenara {

// Only the field names vary between formats; the three widths and their order stay the same
// whatever names are passed.
Schema parameterSchema(const ParameterFields& p) {
    return Schema({FieldDef::text(p.codeField, kAccountCodeWidth), FieldDef::text(p.conceptField, kConceptWidth),
                   FieldDef::text(p.typeField, kTypeWidth)});
}

// New fields belong after montoval, since its place as fourth field is relied on.
Schema deductionParameterSchema() {
    return Schema({FieldDef::text("codval", kAccountCodeWidth), FieldDef::text("cptval", kConceptWidth),
                   FieldDef::text("tipoval", kTypeWidth), FieldDef::numeric("montoval", 20, 2),
                   FieldDef::text("deducion", 3), FieldDef::numeric("porcenta", 6, 2)});
}

Schema columnParameterSchema() {
    return Schema({FieldDef::text("codigo", kAccountCodeWidth), FieldDef::text("cpt", kConceptWidth),
                   FieldDef::text("columna", 10), FieldDef::text("signo", 1), FieldDef::numeric("porcenta", 6, 2),
                   FieldDef::text("revisar", 1), FieldDef::text("nota", 80)});
}

Schema setSettingsSchema() {
    return Schema({FieldDef::numeric("formato", 4), FieldDef::numeric("version", 2), FieldDef::numeric("umbral", 8, 2),
                   FieldDef::text("totalcol", 10)});
}

Schema uvtSchema() { return Schema({FieldDef::numeric("ano", 4), FieldDef::numeric("valor", 12, 2)}); }

// A DBF field name holds at most ten characters, which fecinicial and valortotal already fill.
Schema headerTableSchema() {
    return Schema({FieldDef::numeric("ano", 4), FieldDef::numeric("codcpt", 1), FieldDef::numeric("formato", 4),
                   FieldDef::numeric("version", 4), FieldDef::numeric("numenvio", 10), FieldDef::dateTime("fecenvio"),
                   FieldDef::date("fecinicial"), FieldDef::date("fecfinal"), FieldDef::numeric("valortotal", 20, 4),
                   FieldDef::numeric("cantreg", 10)});
}

Schema valorminSchema() {
    return Schema({FieldDef::text("nombre", 10), FieldDef::numeric("monto1", 10, 2), FieldDef::numeric("monto2", 10, 2),
                   FieldDef::numeric("porcent1", 6, 2), FieldDef::numeric("porcent2", 6, 2),
                   FieldDef::text("deducion", 3), FieldDef::dateTime("fecha")});
}

// The widths 24 and 4 equal kAccountCodeWidth and kConceptWidth but are literals, so changing
// those constants leaves this layout as the accounting system writes it.
Schema movementSchema() {
    std::vector<FieldDef> f = {FieldDef::text("cuenta", 10), FieldDef::text("comproba", 10),
                               FieldDef::text("codigo", 24), FieldDef::text("tipo", 2)};
    // Group "01" gives cpt01 and "45" gives cpt45. The fifteen columns follow the four above, so
    // tdoc is the twentieth field.
    for (std::string_view group : kMovementConceptGroups) f.push_back(FieldDef::text("cpt" + std::string(group), 4));
    for (FieldDef d :
         {FieldDef::numeric("tdoc", 2), FieldDef::text("nid", 20), FieldDef::numeric("dv", 1),
          FieldDef::text("regimen", 1), FieldDef::text("apl1", 60), FieldDef::text("apl2", 60),
          FieldDef::text("nom1", 60), FieldDef::text("nom2", 60), FieldDef::text("raz", 250),
          FieldDef::text("dir", 200), FieldDef::numeric("dpto", 2), FieldDef::numeric("mun", 3),
          FieldDef::numeric("pais", 3), FieldDef::numeric("monto", 18, 2), FieldDef::date("fecha_com"),
          FieldDef::numeric("porc_ret", 6, 2), FieldDef::numeric("porc_iva", 6, 2), FieldDef::text("grupo", 40)})
        f.push_back(d);
    return Schema(f);
}

// The number is not padded: 1001 gives FORM1001.DBF, 7 would give FORM7.DBF.
std::string parameterTableName(int format) { return "FORM" + std::to_string(format) + ".DBF"; }
std::string headerTableName(int format) { return "ENCA" + std::to_string(format) + ".DBF"; }
std::string parameterTableName(std::string_view stem) { return "FORM" + std::string(stem) + ".DBF"; }
std::string headerTableName(std::string_view stem) { return "ENCA" + std::string(stem) + ".DBF"; }
// Only what follows the last dot is replaced: FORM1001_ag2025.DBF becomes FORM1001_ag2025.ORG.
// Without a dot, rfind gives npos, substr keeps the whole name and .ORG is appended.
std::string templateName(const std::string& tableName) {
    auto dot = tableName.rfind('.');
    return tableName.substr(0, dot) + ".ORG";
}

}  // namespace quenara
