// Stands in for the submission layer until it is built: an export that
// writes nothing and says so.
#include "Submission.h"

namespace quenara {

Outcome exportSubmission(const Workspace&, const ExportRequest&, Notifier& notifier, ExportSummary*) {
    notifier.message("La exportación XML aún no está disponible", Icon::Information);
    return Outcome::Stopped;
}

}  // namespace quenara
