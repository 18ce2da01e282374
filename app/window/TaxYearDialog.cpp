/*
 * Turns the registered format sets into a list of tax years and lets the user pick one.
 * taxYearChoices() builds the lines, and the dialog fills its list from choices_ in the same
 * order, so a list index is also an index into choices_. Selecting a line shows its description;
 * the caller reads chosenYear(), and nothing here changes the workspace. taxYearStatus() words the
 * year the workspace already has.
 */
#include "TaxYearDialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "FormatRegistry.h"

namespace quenara {
namespace {

QString capitalized(const std::string& text) {
    QString s = QString::fromStdString(text);
    if (!s.isEmpty()) s[0] = s[0].toUpper();
    return s;
}

// "1001 v10, 1003 v7, ...": the versions a set brings.
QString versionsOf(const FormatSet& set) {
    QStringList parts;
    for (const FormatEntry* e : formatsOf(set.id)) parts << QStringLiteral("%1 v%2").arg(e->number).arg(e->version);
    return parts.join(QStringLiteral(", "));
}

}  // namespace

std::vector<TaxYearChoice> taxYearChoices() {
    std::vector<TaxYearChoice> out;
    const std::vector<FormatSet>& sets = formatSets();
    // Walked backwards: the latest year comes out on top only while formatSets() lists its sets
    // from the earliest to the latest.
    for (auto s = sets.rbegin(); s != sets.rend(); ++s) {
        if (s->id.empty()) {
            out.push_back({s->lastYear, QString::fromUtf8("%1 y anteriores").arg(s->lastYear),
                           QString::fromUtf8("Los formatos de la primera edición, los de los años gravables "
                                             "hasta %1, como el programa los ha tenido siempre.")
                               .arg(s->lastYear)});
            continue;
        }
        // One line per year, all of the same set: a set for 2025 to 2026 gives 2026 and then 2025,
        // with the same versions in both descriptions.
        for (int year = s->lastYear; year >= s->firstYear; --year)
            out.push_back({year, QString::number(year),
                           QString::fromUtf8("Los formatos en las versiones vigentes para el año gravable %1: %2.")
                               .arg(year)
                               .arg(versionsOf(*s))});
    }
    return out;
}

QString taxYearStatus(const Workspace& ws) {
    const FormatSet* set = findSet(ws.formatSet);
    // An unknown set id is worded like the first edition, whose id is the empty text.
    if (!set || set->id.empty()) return capitalized(findSet("")->name);
    return QString::fromUtf8("Año gravable %1 (formatos vigentes)").arg(ws.taxYear);
}

TaxYearDialog::TaxYearDialog(const Workspace& ws, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      choices_(taxYearChoices()) {
    setObjectName(QStringLiteral("anoGravable"));
    setWindowTitle(QString::fromUtf8("Año gravable"));

    auto* label = new QLabel(QString::fromUtf8("&Año gravable de la información:"), this);
    years_ = new QComboBox(this);
    years_->setObjectName(QStringLiteral("anos"));
    label->setBuddy(years_);
    int current = -1;
    for (size_t i = 0; i < choices_.size(); ++i) {
        years_->addItem(choices_[i].text, choices_[i].year);
        const FormatSet* set = setForYear(choices_[i].year);
        // The first line of the workspace's set is taken, then replaced if a line has the exact
        // year. With a first-edition workspace of 2022 and the line "2024 y anteriores", the years
        // differ but the set matches, so that line stays chosen.
        const bool sameSet = set && set->id == ws.formatSet;
        // The first edition's one line stands for all its years.
        if (sameSet && (current < 0 || choices_[i].year == ws.taxYear)) current = static_cast<int>(i);
    }
    // When no line matches, the list starts on its top line.
    years_->setCurrentIndex(std::max(current, 0));

    description_ = new QLabel(this);
    description_->setObjectName(QStringLiteral("descripcion"));
    description_->setWordWrap(true);
    description_->setMinimumWidth(420);
    // Called by hand because the index was set before the signal is connected; description_ must
    // already exist here.
    showDescription();
    connect(years_, &QComboBox::currentIndexChanged, this, &TaxYearDialog::showDescription);

    auto* aceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    aceptar->setObjectName(QStringLiteral("aceptar"));
    aceptar->setDefault(true);
    auto* cancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("cancelar"));
    connect(aceptar, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(years_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(aceptar);
    buttons->addWidget(cancelar);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 14);
    layout->addLayout(row);
    layout->addWidget(description_);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    // The dialog follows its layout's size, so it grows or shrinks when a description wraps to
    // another number of lines.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The year travels as the item's data, not its text; with an empty list the result is 0.
int TaxYearDialog::chosenYear() const { return years_->currentData().toInt(); }

void TaxYearDialog::showDescription() {
    const int i = years_->currentIndex();
    description_->setText(i >= 0 && static_cast<size_t>(i) < choices_.size() ? choices_[i].description : QString());
}

}  // namespace quenara
