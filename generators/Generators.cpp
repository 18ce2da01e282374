/*
 * Finds a format's entry by number and runs its generator, with failures told as messages. The
 * number overload of generate does the lookup and hands over to the entry overload, which sets the
 * company code page before the generator starts.
 */
#include "Generators.h"

#include "CompanyCodePage.h"
#include "FormatRegistry.h"
#include "TableError.h"

namespace quenara {

bool hasMinimumAmountPrompt(int format) {
    const FormatEntry* e = findFormat(format);
    // An unknown number gives false, as does an entry with 0 minimum amounts.
    return e && e->minimumAmounts > 0;
}

FormatStatus formatStatus(const FormatEntry* entry) {
    if (!entry) return FormatStatus::Unknown;
    return entry->developed() ? FormatStatus::Developed : FormatStatus::Undeveloped;
}

FormatStatus formatStatus(int format) { return formatStatus(findFormat(format)); }

Outcome generate(const FormatEntry& entry, const Workspace& ws, Notifier& notifier) {
    if (!entry.developed()) {
        notifier.message("Formato No Desarrollado", Icon::Information);
        return Outcome::Done;
    }
    // A file that cannot be read or written stops the run; what was
    // written before stays as it is.
    try {
        useCompanyCodePage(ws);
        return entry.generator(ws, notifier);
    } catch (const TableError& e) { notifier.message(e.message(), Icon::Stop); } catch (const std::exception& e) {
        notifier.message("Error al generar el Formato " + std::to_string(entry.number) + ": " + e.what(), Icon::Stop);
    }
    // Reached only after a catch, since the try block returns the generator's own outcome;
    // exceptions of other types pass to the caller.
    return Outcome::Failed;
}

Outcome generate(int format, const Workspace& ws, Notifier& notifier) {
    // This lookup also takes the workspace's format set, which formatStatus does not pass.
    if (const FormatEntry* entry = findFormat(ws.formatSet, format)) return generate(*entry, ws, notifier);
    notifier.message("El Formato " + std::to_string(format) + " no está disponible todavía", Icon::Information);
    return Outcome::Stopped;
}

}  // namespace quenara
