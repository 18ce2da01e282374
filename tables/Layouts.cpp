#include "Layouts.h"

namespace quenara {

const std::vector<int>& parameterFormats() {
    static const std::vector<int> formats = {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009,
                                             1010, 1011, 1012, 1013, 1017, 1018, 1027, 1034, 1043,
                                             1044, 1045, 1048, 1049, 1050, 1051, 1052, 1054, 1055};
    return formats;
}

bool hasHeaderTable(int format) { return format >= 1001 && format <= 1012; }

ParameterFields parameterFields(int format) {
    switch (format) {
        case 1001: case 1043: return {"codval", "cptval", "deducion"};
        case 1002: case 1044: return {"codvret", "cptvret", "tipovret"};
        case 1003: return {"codret", "cptret", "tiporet"};
        case 1004: return {"codvdes", "cptvdes", "tipovdes"};
        case 1005: case 1006: return {"codvimp", "cptvimp", "tipovimp"};
        case 1007: return {"coding", "cpting", "tipoing"};
        case 1008: case 1009: case 1011: return {"codsal", "cptsal", "tiposal"};
        case 1010: return {"codvpar", "cptvpar", "tipovpar"};
        default: return {"codval", "cptval", "tipoval"};
    }
}

Schema parameterTableSchema(int format) {
    if (format == 1001 || format == 1043) {
        return Schema({FieldDef::text("codval", kAccountCodeWidth), FieldDef::text("cptval", kConceptWidth),
                       FieldDef::text("tipoval", kTypeWidth), FieldDef::numeric("montoval", 20, 2),
                       FieldDef::text("deducion", 3), FieldDef::numeric("porcenta", 6, 2)});
    }
    ParameterFields p = parameterFields(format);
    return Schema({FieldDef::text(p.codeField, kAccountCodeWidth), FieldDef::text(p.conceptField, kConceptWidth),
                   FieldDef::text(p.typeField, kTypeWidth)});
}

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

std::string parameterTableName(int format) { return "FORM" + std::to_string(format) + ".DBF"; }
std::string headerTableName(int format) { return "ENCA" + std::to_string(format) + ".DBF"; }
std::string templateName(const std::string& tableName) {
    auto dot = tableName.rfind('.');
    return tableName.substr(0, dot) + ".ORG";
}

}  // namespace quenara

#include "DbfWriter.h"

namespace quenara {

void writeTemplates(const std::filesystem::path& folder) {
    for (int format : parameterFormats()) {
        writeDbf(folder / templateName(parameterTableName(format)), Table(parameterTableSchema(format)));
        if (hasHeaderTable(format))
            writeDbf(folder / templateName(headerTableName(format)), Table(headerTableSchema()));
    }
}

}  // namespace quenara
