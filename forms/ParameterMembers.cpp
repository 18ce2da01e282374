#include "ParameterMembers.h"

#include <cstddef>
#include <utility>

namespace quenara {

namespace {

const std::vector<const char*> kPlainFields = {"codval", "cptval", "tipoval"};
const std::vector<const char*> kThreeHeaders = {"Codigo", "CPT", "Tipo"};
const std::vector<const char*> kDeductionFields = {"codval", "cptval", "deducion", "porcenta"};
const std::vector<const char*> kDeductionCaptions = {"Codigo", "CPT", "deducion", "Porcenta"};

ParameterMember family(int format, const char* caption, std::vector<const char*> fields, const char* routing,
                       size_t printed) {
    std::vector<const char*> columns(fields.begin(), fields.begin() + static_cast<long>(printed));
    std::vector<const char*> captions(kDeductionCaptions.begin(), kDeductionCaptions.begin() + static_cast<long>(printed));
    return {format, caption, EditorKind::Family1002, std::move(fields), kThreeHeaders, true, routing, columns, captions};
}

ParameterMember plain(int format, const char* caption, bool accountTest = false, const char* routing = nullptr) {
    return {format, caption, EditorKind::Plain, kPlainFields, kThreeHeaders, accountTest, routing, {}, {}};
}

}  // namespace

const std::vector<ParameterMember>& parameterMembers() {
    static const std::vector<ParameterMember> members = {
        {1001, "FORMATO 1001 - Pagos o Abonos en Cuentas a Terceros", EditorKind::Format1001, kDeductionFields,
         {"Codigo", "CPT", "Deducción", "Porcentaje (%)"}, true, "1001COD", kDeductionFields, kDeductionCaptions},
        family(1002, "FORMATO 1002 - Retenciones en la Fuente Practicadas", {"codvret", "cptvret", "tipovret"},
               "1002VAB", 2),
        family(1003, "FORMATO 1003 - Retenciones en la Fuente que le Practicaron", {"codret", "cptret", "tiporet"},
               "1003VRET", 2),
        family(1004, "FORMATO 1004 - Descuentos Tributarios", {"codvdes", "cptvdes", "tipovdes"}, "1004VPAG", 1),
        family(1005, "FORMATO 1005 - Impuestos a las Ventas por Pagar - Descontable", {"codvimp", "cptvimp", "tipovimp"},
               "1005VIMP", 1),
        family(1006, "FORMATO 1006 - Impuesto a las Ventas por Pagar - Generado", {"codvimp", "cptvimp", "tipovimp"},
               "1006VIMP", 2),
        family(1007, "FORMATO 1007 - Ingresos Recibidos", {"coding", "cpting", "tipoing"}, "1007ING", 2),
        family(1008, "FORMATO 1008 - Saldo de Cuentas por Cobrar", {"codsal", "cptsal", "tiposal"}, "1008SAL", 2),
        family(1009, "FORMATO 1009 - Saldo de Cuentas por Pagar", {"codsal", "cptsal", "tiposal"}, "1009SAL", 2),
        family(1010, "FORMATO 1010 - Información de Socios y Accionistas", {"codvpar", "cptvpar", "tipovpar"},
               "1010VAL", 1),
        family(1011, "FORMATO 1011 - Información de las Declaraciones Tributarias", {"codsal", "cptsal", "tiposal"},
               "1011SAL", 2),
        family(1012, "FORMATO 1012 - Información de las Declaraciones Tributarias", {"codval", "cptval", "tipoval"},
               "1012VAL", 2),
        plain(1013, "FORMATO 1013", true, "1013VIMP"),
        plain(1017, "FORMATO 1017"),
        plain(1018, "FORMATO 1018"),
        plain(1027, "FORMATO 1027"),
        plain(1034, "FORMATO 1034"),
        {1043, "FORMATO 1043  -  Pagos o Abonos en Cuenta para Consorcios o Asociados", EditorKind::Format1043,
         kDeductionFields, {"Código", "CPT", "Deducción", "Porcentaje (%)"}, false, "1043COD", kDeductionFields,
         kDeductionCaptions},
        {1044, "FORMATO 1044  -  Retenciones en la Fuente Practicadas a través de Consorcios", EditorKind::Format1044,
         {"codvret", "cptvret", "tipovret"}, kThreeHeaders, false, nullptr, {"codvret", "cptvret"}, {"Codigo", "CPT"}},
        plain(1045, "FORMATO 1045  -  Ingresos Consorcios y Uniones Temporales"),
        plain(1048, "FORMATO 1048"),
        plain(1049, "FORMATO 1049"),
        plain(1050, "FORMATO 1050"),
        plain(1051, "FORMATO 1051"),
        plain(1052, "FORMATO 1052"),
        plain(1054, "FORMATO 1054"),
        plain(1055, "FORMATO 1055 "),
    };
    return members;
}

const ParameterMember* parameterMember(int format) {
    for (const ParameterMember& m : parameterMembers())
        if (m.format == format) return &m;
    return nullptr;
}

}  // namespace quenara
