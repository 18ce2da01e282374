#include "Generators.h"

#include "CompanyCodePage.h"
#include "Formats.h"
#include "TableError.h"

namespace quenara {

bool hasMinimumAmountPrompt(int format) {
    return format == 1001 || format == 1007 || format == 1008 || format == 1009 || format == 1043;
}

FormatStatus formatStatus(int format) {
    switch (format) {
        case 1013: case 1017: case 1018: case 1027: case 1034: case 1048: case 1049: case 1050: case 1051:
        case 1052: case 1054: case 1055:
            return FormatStatus::Undeveloped;
        default:
            break;
    }
    if (format == 1001 || format == 1010 || format == 1012 || format == 1043 || format == 1045)
        return FormatStatus::Developed;
    if (format == 1002 || format == 1003 || format == 1007 || format == 1008 || format == 1009 || format == 1011 ||
        format == 1044)
        return FormatStatus::Developed;
    if (format == 1004 || format == 1005 || format == 1006) return FormatStatus::Developed;
    if ((format >= 1001 && format <= 1012) || format == 1043 || format == 1044 || format == 1045)
        return FormatStatus::NotAvailableYet;
    return FormatStatus::Unknown;
}

namespace {

Outcome runGenerator(int format, const Workspace& ws, Notifier& notifier) {
    switch (format) {
        case 1001: return generateFormat1001(ws, notifier);
        case 1010: return generateFormat1010(ws, notifier);
        case 1012: return generateFormat1012(ws, notifier);
        case 1043: return generateFormat1043(ws, notifier);
        case 1045: return generateFormat1045(ws, notifier);
        case 1002: return generateFormat1002(ws, notifier);
        case 1003: return generateFormat1003(ws, notifier);
        case 1044: return generateFormat1044(ws, notifier);
        case 1007: return generateFormat1007(ws, notifier);
        case 1008: return generateFormat1008(ws, notifier);
        case 1009: return generateFormat1009(ws, notifier);
        case 1011: return generateFormat1011(ws, notifier);
        case 1004: return generateFormat1004(ws, notifier);
        case 1005: return generateFormat1005(ws, notifier);
        case 1006: return generateFormat1006(ws, notifier);
        default: return Outcome::Stopped;
    }
}

}  // namespace

Outcome generate(int format, const Workspace& ws, Notifier& notifier) {
    switch (formatStatus(format)) {
        case FormatStatus::Developed:
            // A file that cannot be read or written stops the run; what was
            // written before stays as it is.
            try {
                useCompanyCodePage(ws);
                return runGenerator(format, ws, notifier);
            } catch (const TableError& e) {
                notifier.message("Error en el archivo " + e.file().string() + ": " + e.detail(), Icon::Stop);
            } catch (const std::exception& e) {
                notifier.message("Error al generar el Formato " + std::to_string(format) + ": " + e.what(), Icon::Stop);
            }
            return Outcome::Failed;
        case FormatStatus::Undeveloped:
            notifier.message("Formato No Desarrollado", Icon::Information);
            return Outcome::Done;
        default:
            notifier.message("El Formato " + std::to_string(format) + " no está disponible todavía", Icon::Information);
            return Outcome::Stopped;
    }
}

}  // namespace quenara
