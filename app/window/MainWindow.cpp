#include "MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QStatusBar>
#include <cstdlib>

#include "ExportScreen.h"
#include "FileNames.h"
#include "FormatRegistry.h"
#include "HeaderEditor.h"
#include "MinimumAmountPrompt.h"
#include "ParameterEditors.h"
#include "SetOpening.h"
#include "TaxYear.h"
#include "TaxYearDialog.h"
#include "Texts.h"
#include "Validation.h"
#include "ValidationScreen.h"

namespace quenara {

namespace {

// The program's mark on its windows: a white Q on dark blue.
QIcon programIcon() {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1f, 0x4e, 0x79));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(44);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 64, 62), Qt::AlignCenter, QStringLiteral("Q"));
    return QIcon(pixmap);
}

}  // namespace

MainWindow::MainWindow(Workspace& workspace, WindowNotifier& notifier, QWidget* parent)
    : QMainWindow(parent),
      workspace_(workspace),
      notifier_(notifier),
      runner_(this, workspace, notifier),
      context_{workspace, notifier, [this](int format) { runGenerator(format); },
               [this](int format) { openValidation(format); }} {
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QString::fromUtf8(texts::kMainCaption));
    QApplication::setWindowIcon(programIcon());
    area_ = new QMdiArea(this);
    area_->setObjectName(QStringLiteral("area"));
    setCentralWidget(area_);
    taxYear_ = new QLabel(this);
    taxYear_->setObjectName(QStringLiteral("estadoAnoGravable"));
    statusBar()->addPermanentWidget(taxYear_);
    try {
        // A year no set serves leaves the first edition's, as the batch
        // program does.
        if (const int year = defaultTaxYear(workspace); setForYear(year)) chooseTaxYear(workspace, year, notifier);
    } catch (const std::exception& e) {
        workspace.taxYear = 0;
        workspace.formatSet.clear();
        tellFailure(notifier, e);
    }
    showTaxYear();
    resize(1024, 700);
}

MainWindow::~MainWindow() = default;

namespace {

bool overlapsAny(const QRect& r, const QList<QMdiSubWindow*>& windows) {
    for (QMdiSubWindow* w : windows)
        if (w->isVisible() && w->geometry().intersects(r)) return true;
    return false;
}

}  // namespace

void MainWindow::addScreen(QWidget* screen) {
    const QList<QMdiSubWindow*> open = area_->subWindowList();
    QMdiSubWindow* sub = area_->addSubWindow(screen, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                                         Qt::WindowCloseButtonHint);
    sub->adjustSize();
    // Side by side: the first free place to the right of, or below, an open
    // window; where none is free, a step down from the last one.
    const QRect bounds = area_->viewport()->rect();
    QList<QPoint> places{QPoint(0, 0)};
    for (QMdiSubWindow* w : open) {
        if (!w->isVisible()) continue;
        places.append(QPoint(w->geometry().right() + 1, w->geometry().top()));
        places.append(QPoint(w->geometry().left(), w->geometry().bottom() + 1));
    }
    std::sort(places.begin(), places.end(),
              [](const QPoint& a, const QPoint& b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); });
    QPoint at(-1, -1);
    for (const QPoint& p : places) {
        QRect r(p, sub->size());
        if (bounds.contains(r) && !overlapsAny(r, open)) {
            at = p;
            break;
        }
    }
    if (at.x() < 0) {
        const int step = 28 * static_cast<int>(open.size() % 10);
        at = QPoint(step, step);
    }
    sub->move(at);
    sub->show();
    area_->setActiveSubWindow(sub);
}

QString MainWindow::taxYearText() const { return taxYear_->text(); }

void MainWindow::showTaxYear() {
    buildMainMenu(menuBar(), workspace_.startYear, workspace_.formatSet, *this);
    taxYear_->setText(taxYearStatus(workspace_));
}

bool MainWindow::openSetIfNew() {
    if (workspace_.formatSet.empty()) return true;
    for (const FormatEntry* e : formatsOf(workspace_.formatSet))
        if (!findFile(workspace_.companyFolder, parameterTableName(e->stem())))
            return openSetFirstTime(this, workspace_, notifier_);
    return true;
}

void MainWindow::openStartingSet() {
    bool opened = false;
    try {
        opened = openSetIfNew();
    } catch (const std::exception& e) { tellFailure(notifier_, e); }
    if (opened) return;
    workspace_.taxYear = 0;
    workspace_.formatSet.clear();
    showTaxYear();
}

bool MainWindow::applyTaxYear(int taxYear) {
    const FormatSet* set = setForYear(taxYear);
    // Open screens work on their own set's tables and would be left
    // meaning another year's formats.
    if (set && set->id != workspace_.formatSet && !area_->subWindowList().isEmpty()) {
        notifier_.message("Cierre las ventanas abiertas antes de cambiar el año gravable", Icon::Information);
        return false;
    }
    const int previousYear = workspace_.taxYear;
    const std::string previousSet = workspace_.formatSet;
    try {
        if (chooseTaxYear(workspace_, taxYear, notifier_) && openSetIfNew()) {
            rememberTaxYear(workspace_, taxYear);
            showTaxYear();
            return true;
        }
    } catch (const std::exception& e) { tellFailure(notifier_, e); }
    workspace_.taxYear = previousYear;
    workspace_.formatSet = previousSet;
    return false;
}

void MainWindow::openTaxYearDialog() {
    TaxYearDialog dialog(workspace_, this);
    if (dialog.exec() == QDialog::Accepted) applyTaxYear(dialog.chosenYear());
}

void MainWindow::openHeaderEditor(int format) {
    if (HeaderEditor* editor = HeaderEditor::open(context_, format)) addScreen(editor);
}

void MainWindow::openParameterEditor(int format) {
    if (Screen* editor = createParameterEditor(format, context_)) addScreen(editor);
    else if (!hasParameterEditor(format, workspace_.formatSet))
        notifier_.message("Esta opción aún no está disponible", Icon::Information);
}

void MainWindow::openCorrespondenceEditor() {
    if (Screen* editor = createCorrespondenceEditor(context_)) addScreen(editor);
}

void MainWindow::openMinimumAmountPrompt(const QString& format, const QString& concept1, const QString& concept2) {
    MinimumAmountPrompt::open(context_, format, concept1, concept2, this);
}

void MainWindow::openThresholdPrompt(int format) {
    if (const FormatEntry* entry = findFormat(workspace_.formatSet, format))
        ThresholdPrompt::open(context_, *entry, this);
}

void MainWindow::runGenerator(int format) {
    runner_.run(format);
    // Open screens of the format show what the run stored.
    emit context_.run->events.generatorEnded(format);
}

void MainWindow::openValidation(int format) {
    ValidationSummary summary;
    // Taken before the check reads the output: an output written meanwhile
    // reads as newer than the problems shown.
    const OutputStamp stamp = ValidationScreen::outputStamp(workspace_, format);
    runner_.run(
        format, [&summary](int f, const Workspace& ws, Notifier& n) { return validateFormat(ws, f, n, &summary); },
        QString::fromUtf8("Validación Formato %1 ...").arg(format));
    // No screen where the check did not run to its end (a format not
    // generated, a table that cannot be read): one still open no longer
    // tells the output's problems. An open screen of the format shows the
    // new check.
    auto* open = area_->findChild<ValidationScreen*>(ValidationScreen::nameOf(format));
    if (!summary.format) {
        if (open) {
            open->setObjectName(QString());
            open->closeScreen();
        }
        return;
    }
    if (open) {
        open->reload(std::move(summary), stamp);
        if (auto* holder = qobject_cast<QMdiSubWindow*>(open->parentWidget())) area_->setActiveSubWindow(holder);
        return;
    }
    addScreen(new ValidationScreen(context_, std::move(summary), stamp));
}

void MainWindow::openExport() {
#if QUENARA_SUBMISSION
    // One screen: a second opening brings it to the front.
    if (auto* open = area_->findChild<ExportScreen*>(ExportScreen::name())) {
        if (auto* holder = qobject_cast<QMdiSubWindow*>(open->parentWidget())) area_->setActiveSubWindow(holder);
        return;
    }
    const ExportScreen::Export exporter = [this](const ExportRequest& request, ExportSummary* summary) {
        const QString label = request.format ? QStringLiteral("Exportar XML Formato %1 ...").arg(request.format)
                                             : QStringLiteral("Exportar XML ...");
        return runner_.run(
            request.format,
            [&request, summary](int, const Workspace& ws, Notifier& n) {
                // Told as an export's failure, not as a generator's.
                try {
                    return exportSubmission(ws, request, n, summary);
                } catch (const std::exception& e) {
                    n.message(std::string("No se pudo exportar: ") + e.what(), Icon::Stop);
                    return Outcome::Failed;
                }
            },
            label);
    };
    addScreen(new ExportScreen(context_, exporter));
#else
    notifier_.message("Esta compilación de Quenara no trae la exportación de los archivos XML", Icon::Information);
#endif
}

void MainWindow::quit() { QCoreApplication::exit(0); }

void MainWindow::closeEvent(QCloseEvent* event) {
    // A generator that is running is not waited for: every table it writes
    // is renamed into place only once complete.
    if (runner_.busy()) std::_Exit(0);
    // Whatever was under way when the window closed goes no further.
    runner_.refuseRuns();
    notifier_.stopShowing();
    event->accept();
    QCoreApplication::exit(0);
}

}  // namespace quenara
