/*
 * Prepares a company for a version set whose parameter tables it lacks. openSetFirstTime first
 * rules out the cases with nothing to propose, then asks which side was deductible if the proposal
 * depends on it, takes the company lock and has the proposal written. SetOpeningDialog only
 * gathers the answer; the writing starts after the question is closed and the lock is held. The
 * result tells the caller whether the opening may go on, so a cancelled question, a refused lock
 * and an exception all end in false.
 */
#include "SetOpening.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "CompanyLock.h"
#include "Screen.h"

namespace quenara {

SetOpeningDialog::SetOpeningDialog(const FormatSet& set, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AperturaConjunto"));
    const QString name = QString::fromStdString(set.name);
    setWindowTitle(QStringLiteral("Parámetros del ") + name);

    auto* intro = new QLabel(
        QStringLiteral("Esta empresa abre por primera vez los formatos del %1. Quenara propondrá sus parámetros "
                       "a partir de los que ya tiene.\n\n"
                       "En el formato 1001 anterior cada cuenta repartía su monto entre dos lados, PAG y DED, "
                       "según su porcentaje. El 1001 de ahora separa el pago deducible (columna pago) del no "
                       "deducible (columna pnded).\n\n"
                       "¿Cuál de los dos lados era el pago deducible?")
            .arg(name),
        this);
    intro->setWordWrap(true);
    // Both buttons share the dialog as parent, which makes them exclusive: checking one clears the
    // other, so side() need look at ded_ alone.
    pag_ = new QRadioButton(QStringLiteral("PAG es deducible: PAG va a pago y DED a pnded"), this);
    pag_->setObjectName(QStringLiteral("optPag"));
    pag_->setChecked(true);
    ded_ = new QRadioButton(QStringLiteral("DED es deducible: DED va a pago y PAG a pnded"), this);
    ded_->setObjectName(QStringLiteral("optDed"));
    auto* after = new QLabel(QStringLiteral("Las filas propuestas que necesitan su decisión quedan marcadas con S "
                                            "en la columna Revisar, con una nota que dice qué decidir."),
                             this);
    after->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* aceptar = buttons->addButton(QStringLiteral("&Aceptar"), QDialogButtonBox::AcceptRole);
    aceptar->setObjectName(QStringLiteral("Aceptar"));
    aceptar->setDefault(true);
    QPushButton* cancelar = buttons->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
    cancelar->setObjectName(QStringLiteral("Cancelar"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addSpacing(6);
    layout->addWidget(pag_);
    layout->addWidget(ded_);
    layout->addSpacing(6);
    layout->addWidget(after);
    layout->addWidget(buttons);
    setMinimumWidth(520);
}

DeductibleSide SetOpeningDialog::side() const { return ded_->isChecked() ? DeductibleSide::Ded : DeductibleSide::Pag; }

bool openSetFirstTime(QWidget* parent, const Workspace& ws, Notifier& n) {
    const FormatSet* set = findSet(ws.formatSet);
    // An unknown set or one with an empty id has nothing to propose, which counts as success.
    if (!set || set->id.empty()) return true;
    try {
        if (missingParameterTables(ws).empty()) return true;
        // Passed on as it is when the question is not needed.
        DeductibleSide side = DeductibleSide::Pag;
        if (proposalNeedsSide(ws)) {
            SetOpeningDialog question(*set, parent);
            // Asked before the lock is taken, so the company is not held while the dialog waits
            // for an answer; cancelling leaves before anything is proposed.
            if (question.exec() != QDialog::Accepted) return false;
            side = question.side();
        }
        // The runs of the company read the parameter tables.
        const auto lock = holdCompany(ws.companyFolder, ws.companyCode, n);
        // The lock lives to the end of the try block, so it covers both the writing and the
        // message that follows.
        if (!lock) return false;
        const ProposalSummary summary = proposeSetParameters(ws, side);
        std::string told = proposalSummaryText(summary, *set);
        // Which editors to open first.
        if (const std::string review = reviewListText(summary); !review.empty()) told += kLineBreak + review;
        if (!told.empty()) n.message(told, Icon::Information, Title::Application);
        return true;
    } catch (const std::exception& e) {
        tellFailure(n, e);
        return false;
    }
}

}  // namespace quenara
