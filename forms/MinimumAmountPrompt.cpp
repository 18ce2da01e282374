/*
 * Two modal dialogs that settle a format's minimum amount before its generator runs. Each static
 * open() builds a dialog, shows it and returns at once, so the rest happens in the button and key
 * handlers. Accepting stores the amount while the company is held, and the generator starts only
 * after that hold has ended. The dialogs differ on the close box: MinimumAmountPrompt still
 * generates unless the shared run->continuar flag was cleared, while ThresholdPrompt generates
 * only after a successful store. Both delete themselves on closing, so a pointer from open() must
 * not be kept beyond that.
 */
#include "MinimumAmountPrompt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <functional>

#include "AmountBox.h"
#include "CompanyLock.h"
#include "FormatRegistry.h"
#include "MinimumAmountStore.h"
#include "SetSettings.h"
#include "TableError.h"

namespace quenara {
namespace {

// "Aceptar" and "Cancelar", centred under a prompt's boxes.
QHBoxLayout* promptButtons(QDialog* prompt, const std::function<void()>& onAccept,
                           const std::function<void()>& onCancel) {
    auto* aceptar = new QPushButton(QStringLiteral("&Aceptar"), prompt);
    // ThresholdPrompt finds this button again by its object name to make it the default, so the
    // name must not change on its own.
    aceptar->setObjectName(QStringLiteral("aceptar"));
    auto* cancelar = new QPushButton(QStringLiteral("&Cancelar"), prompt);
    cancelar->setObjectName(QStringLiteral("cancelar"));
    // Enter in a box moves on; on a button it presses that button.
    aceptar->setAutoDefault(false);
    cancelar->setAutoDefault(false);
    // The prompt is the context object of both connections, so they end with it and the callbacks
    // may capture it.
    QObject::connect(aceptar, &QPushButton::clicked, prompt, onAccept);
    QObject::connect(cancelar, &QPushButton::clicked, prompt, onCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(aceptar);
    buttons->addWidget(cancelar);
    buttons->addStretch();
    return buttons;
}

}  // namespace

// TmpMonto is written before the dialog exists, so a failure there leaves nothing to clean up;
// finish() removes it again. The format is trimmed first: " 1001 " gives 1001, and text that is
// not a number gives 0.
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
    // The flag is shared with the rest of the run, so it is set again here; otherwise an earlier
    // "Cancelar" would still suppress the generator.
    context_.run->continuar = true;
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmvalorminimo"));
    setWindowTitle(QString::fromUtf8("Monto Mínimo para Formato") + formatText);

    // The second row is built for one-amount formats too and merely hidden, so later code can use
    // monto2_ without a null check.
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

    // A failed read is told but does not stop the prompt: `stored` stays empty and both boxes are
    // set to no amount.
    std::optional<MinimumAmounts> stored;
    try {
        stored = readMinimumAmounts(context.workspace, format);
    } catch (const std::exception& e) { tellFailure(context.notifier, e); }
    monto1_->setAmount(stored ? std::optional(stored->monto1) : std::nullopt);
    monto2_->setAmount(stored ? std::optional(stored->monto2) : std::nullopt);

    QHBoxLayout* buttons = promptButtons(
        this, [this] { accept(); }, [this] { cancel(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 14);
    layout->addLayout(grid);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Stores the typed amounts and closes only on Outcome::Done. A one-amount format passes a zero
// second amount, whatever the hidden box holds.
void MinimumAmountPrompt::accept() {
    const Decimal second = twoAmounts_ ? monto2_->amount() : Decimal();
    // Starts as Stopped so that failing to get the company never counts as stored.
    Outcome stored = Outcome::Stopped;
    try {
        // valormin is read by the runs of the company; a busy company keeps
        // the prompt open with what was typed.
        const Workspace& ws = context_.workspace;
        // The lock lives only as long as this if statement, so it is released before finish()
        // starts the generator.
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

// The flag must be cleared before finish(), which reads it to decide whether to generate.
void MinimumAmountPrompt::cancel() {
    context_.run->continuar = false;
    finish(Rejected);
}

// Leaves run->continuar as it was, so closing the box drops the typed amounts but still runs the
// generator.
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

// The one way out for accept, cancel and close box. The finished_ guard makes a second call do
// nothing, so the generator cannot be started twice from one prompt.
void MinimumAmountPrompt::finish(int result) {
    if (finished_) return;
    finished_ = true;
    try {
        // Removed before the generator starts; a failure is told and the closing goes on.
        removeTmpMonto(context_.workspace);
    } catch (const std::exception& e) { tellFailure(context_.notifier, e); }
    hide();
    if (context_.run->continuar && context_.runGenerator) context_.runGenerator(format_);
    // Comes last because it closes the dialog, which is then deleted, and the lines above still
    // read its members.
    QDialog::done(result);
}

ThresholdPrompt* ThresholdPrompt::open(const ScreenContext& context, const FormatEntry& entry, QWidget* parent) {
    auto* prompt = new ThresholdPrompt(context, entry, parent);
    prompt->setWindowModality(Qt::ApplicationModal);
    prompt->show();
    prompt->umbral_->setFocus();
    prompt->umbral_->selectAll();
    return prompt;
}

// entry_ is kept as a reference, so the FormatEntry passed in must outlive the dialog.
ThresholdPrompt::ThresholdPrompt(const ScreenContext& context, const FormatEntry& entry, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      context_(context),
      entry_(entry) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmumbral"));
    setWindowTitle(QString::fromUtf8("Monto Mínimo para Formato %1").arg(entry.number));
    const Workspace& ws = context.workspace;

    // The entry's own default stays in the box when the company's settings cannot be read.
    Decimal stored = Decimal::fromInt(entry.smallAmountUvt);
    try {
        stored = formatSettings(ws, entry).thresholdUvt;
    } catch (const std::exception& e) { tellFailure(context.notifier, e); }
    // Read in a try of its own, so a missing UVT does not cost the stored threshold; uvt_ just
    // stays empty.
    try {
        uvt_ = uvtOf(ws, ws.taxYear);
    } catch (const std::exception& e) { tellFailure(context.notifier, e); }

    auto* label = new QLabel(QString::fromUtf8("&Cuantías menores por debajo de"), this);
    umbral_ = new QLineEdit(this);
    umbral_->setObjectName(QStringLiteral("txtUmbral"));
    umbral_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The settings table keeps up to five whole digits and two decimals.
    umbral_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]{0,5}(\\.[0-9]{0,2})?$")), umbral_));
    umbral_->setFixedWidth(umbral_->fontMetrics().horizontalAdvance(QStringLiteral("99999.99")) + 24);
    umbral_->setText(QString::fromStdString(stored.toString()));
    label->setBuddy(umbral_);
    auto* unit = new QLabel(QStringLiteral("UVT"), this);
    pesos_ = new QLabel(this);
    pesos_->setObjectName(QStringLiteral("lblPesos"));
    // Room for the longest text, so the fixed-size dialog does not grow while typing: 99999.99 UVT
    // at 99,999.00 is 9,999,899,000.01 pesos.
    pesos_->setMinimumWidth(
        pesos_->fontMetrics().horizontalAdvance(QStringLiteral("= 9,999,999,999.99 pesos (UVT 2025: 99,999.00)")));
    auto* note = new QLabel(
        QString::fromUtf8("Los terceros por debajo de este monto se agrupan como «CUANTÍAS MENORES»; "
                          "0 no agrupa ninguno."),
        this);
    note->setWordWrap(true);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(umbral_);
    row->addWidget(unit);
    row->addStretch();

    QHBoxLayout* buttons = promptButtons(
        this, [this] { accept(); }, [this] { reject(); });
    // One box only: Enter in it accepts.
    findChild<QPushButton*>(QStringLiteral("aceptar"))->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 14);
    layout->addLayout(row);
    layout->addWidget(pesos_);
    layout->addWidget(note);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Connected after the stored value was set, hence the explicit first call below.
    connect(umbral_, &QLineEdit::textChanged, this, &ThresholdPrompt::showPesos);
    showPesos();
}

int ThresholdPrompt::format() const { return entry_.number; }

// The validator also admits an empty box; text that does not parse counts as 0.
Decimal ThresholdPrompt::threshold() const {
    return Decimal::parse(umbral_->text().trimmed().toStdString()).value_or(Decimal());
}

// Runs on each change of the text. With a UVT of 50,000, typing 10.5 shows 525,000 pesos.
void ThresholdPrompt::showPesos() {
    const int year = context_.workspace.taxYear;
    // Only the display depends on the UVT; accept() stores the threshold in UVT and works without
    // it.
    if (!uvt_) {
        pesos_->setText(QString::fromUtf8("No se conoce la UVT del año gravable %1: agréguela en UVT.DBF, en la "
                                          "carpeta del programa")
                            .arg(year));
        return;
    }
    pesos_->setText(QString::fromUtf8("= %1 pesos (UVT %2: %3)")
                        .arg(AmountBox::format(threshold() * *uvt_))
                        .arg(year)
                        .arg(AmountBox::format(*uvt_)));
}

// A busy company or a failed store returns early, leaving the prompt open and the generator
// unstarted.
void ThresholdPrompt::accept() {
    try {
        // The settings are read by the runs of the company; a busy company
        // keeps the prompt open with what was typed.
        const Workspace& ws = context_.workspace;
        // Held to the end of the try block, so it is released before the generator runs.
        const auto lock = holdCompany(ws.companyFolder, ws.companyCode, context_.notifier);
        if (!lock) return;
        storeThreshold(ws, entry_, threshold());
    } catch (const std::exception& e) {
        tellFailure(context_.notifier, e);
        return;
    }
    hide();
    if (context_.runGenerator) context_.runGenerator(entry_.number);
    QDialog::done(Accepted);
}

// Closes without storing or generating, unlike the close box of MinimumAmountPrompt.
void ThresholdPrompt::reject() { QDialog::done(Rejected); }

// Esc needs no case here: QDialog's own handler turns it into reject(), which has no side effects
// in this prompt.
void ThresholdPrompt::keyPressEvent(QKeyEvent* event) {
    if (pressOnEnter(this, event)) return;
    QDialog::keyPressEvent(event);
}

}  // namespace quenara
