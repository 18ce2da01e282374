/*
 * Runs a format by its number: the registry entry decides whether there is a generator to call,
 * and an exception derived from std::exception ends here as a message and Outcome::Failed.
 */
#include "Generators.h"

#include "CompanyCodePage.h"
#include "FormatRegistry.h"
#include "TableError.h"

namespace quenara {

bool hasMinimumAmountPrompt(int format) {
    const FormatEntry* e = findFormat(format);
    return e && e->minimumAmounts > 0;
}

FormatStatus formatStatus(int format) {
    const FormatEntry* e = findFormat(format);
    if (!e) return FormatStatus::Unknown;
    return e->developed() ? FormatStatus::Developed : FormatStatus::Undeveloped;
}

Outcome generate(int format, const Workspace& ws, Notifier& notifier) {
    switch (formatStatus(format)) {
        case FormatStatus::Developed:
            // A file that cannot be read or written stops the run; what was
            // written before stays as it is.
            try {
                // Comes before the generator and inside the try, so an exception thrown here is
                // reported like one of the generator's own.
                useCompanyCodePage(ws);
                // The entry cannot be null here: formatStatus answers Developed only for a number
                // the registry holds.
                return findFormat(format)->generator(ws, notifier);
            } catch (const TableError& e) {
                notifier.message(e.message(), Icon::Stop);
            } catch (const std::exception& e) {
                notifier.message("Error al generar el Formato " + std::to_string(format) + ": " + e.what(), Icon::Stop);
            }
            return Outcome::Failed;
        case FormatStatus::Undeveloped:
            notifier.message("Formato No Desarrollado", Icon::Information);
            // Counts as Done, while a number outside the registry ends as Stopped.
            return Outcome::Done;
        default:
            notifier.message("El Formato " + std::to_string(format) + " no está disponible todavía", Icon::Information);
            return Outcome::Stopped;
    }
}

}  // namespace quenara
