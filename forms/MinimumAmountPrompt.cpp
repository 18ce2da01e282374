#include "MinimumAmountPrompt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "AmountBox.h"
#include "CompanyLock.h"
#include "MinimumAmountStore.h"
#include "TableError.h"

namespace quenara {

MinimumAmountPrompt* MinimumAmountPrompt::open(const ScreenContext& context, const QString& format,
                                               const QString& concept1, const QString& concept2, QWidget* parent) {
    const QString formatText = format.trimmed();
    const int number = formatText.toInt();
    try {
        writeTmpMonto(context.workspace, number);
    } catch (const std::exception& e) {
        tellFailure(context.notifier, e);
        return nullptr;
    }
    auto* prompt = new MinimumAmountPrompt(context, number, formatText, concept1, concept2, parent);
    prompt->setWindowModality(Qt::ApplicationModal);
    prompt->show();
    prompt->monto1_->setFocus();
    return prompt;
}

MinimumAmountPrompt::MinimumAmountPrompt(const ScreenContext& context, int format, const QString& formatText,
                                         const QString& concept1, const QString& concept2, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      context_(context),
      format_(format),
      twoAmounts_(hasSecondAmount(format)) {
    context_.run->continuar = true;
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmvalorminimo"));
    setWindowTitle(QString::fromUtf8("Monto Mínimo para Formato") + formatText);

    const bool two = twoAmounts_;
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);

    auto* label1 = new QLabel(QString::fromUtf8("Valor del Monto Mínimo 1"), this);
    label1->setObjectName(QStringLiteral("lblValorMinimo1"));
    monto1_ = new AmountBox(this);
    monto1_->setObjectName(QStringLiteral("txtMonto1"));
    auto* cpt1 = new QLabel(two ? QStringLiteral("CPT ") + concept1 : QStringLiteral("CPT"), this);
    cpt1->setObjectName(QStringLiteral("lblCpt1"));
    grid->addWidget(label1, 0, 0);
    grid->addWidget(monto1_, 0, 1);
    grid->addWidget(cpt1, 0, 2);

    auto* label2 = new QLabel(QString::fromUtf8("Valor del Monto Mínimo 2"), this);
    label2->setObjectName(QStringLiteral("lblValorMonto2"));
    monto2_ = new AmountBox(this);
    monto2_->setObjectName(QStringLiteral("txtMonto2"));
    auto* cpt2 = new QLabel(QStringLiteral("CPT ") + concept2 + QStringLiteral("..."), this);
    cpt2->setObjectName(QStringLiteral("lblCpt2"));
    grid->addWidget(label2, 1, 0);
    grid->addWidget(monto2_, 1, 1);
    grid->addWidget(cpt2, 1, 2);
    if (!two) {
        label2->hide();
        monto2_->hide();
        cpt2->hide();
    }
    // The concept column keeps its width whether or not its text is short.
    grid->setColumnMinimumWidth(2, cpt2->sizeHint().width());

    std::optional<MinimumAmounts> stored;
    try {
        stored = readMinimumAmounts(context.workspace, format);
    } catch (const std::exception& e) { tellFailure(context.notifier, e); }
    monto1_->setAmount(stored ? std::optional(stored->monto1) : std::nullopt);
    monto2_->setAmount(stored ? std::optional(stored->monto2) : std::nullopt);

    auto* aceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    aceptar->setObjectName(QStringLiteral("aceptar"));
    auto* cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("cancelar"));
    // Enter in a box moves on; on a button it presses that button.
    aceptar->setAutoDefault(false);
    cancelar->setAutoDefault(false);
    connect(aceptar, &QPushButton::clicked, this, &MinimumAmountPrompt::accept);
    connect(cancelar, &QPushButton::clicked, this, &MinimumAmountPrompt::cancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(aceptar);
    buttons->addWidget(cancelar);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 14);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void MinimumAmountPrompt::accept() {
    const Decimal second = twoAmounts_ ? monto2_->amount() : Decimal();
    Outcome stored = Outcome::Stopped;
    try {
        // valormin is read by the runs of the company; a busy company keeps
        // the prompt open with what was typed.
        const Workspace& ws = context_.workspace;
        if (const auto lock = holdCompany(ws.companyFolder, ws.companyCode, context_.notifier, &stored))
            stored = storeMinimumAmounts(ws, format_, monto1_->amount(), second, context_.notifier);
    } catch (const std::exception& e) {
        tellFailure(context_.notifier, e);
        stored = Outcome::Failed;
    }
    // A refused amount leaves the prompt open for another try.
    if (stored != Outcome::Done) return;
    finish(Accepted);
}

void MinimumAmountPrompt::cancel() {
    context_.run->continuar = false;
    finish(Rejected);
}

void MinimumAmountPrompt::reject() { finish(Rejected); }

void MinimumAmountPrompt::keyPressEvent(QKeyEvent* event) {
    if (pressOnEnter(this, event)) return;
    // Esc is taken as "Cancelar", not as the close box that would generate.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MinimumAmountPrompt::finish(int result) {
    if (finished_) return;
    finished_ = true;
    try {
        removeTmpMonto(context_.workspace);
    } catch (const std::exception& e) { tellFailure(context_.notifier, e); }
    hide();
    if (context_.run->continuar && context_.runGenerator) context_.runGenerator(format_);
    QDialog::done(result);
}

}  // namespace quenara
