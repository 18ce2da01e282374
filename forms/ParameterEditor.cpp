#include "ParameterEditor.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "AccountPicker.h"
#include "HeaderEditor.h"
#include "ParameterTable.h"
#include "PrintPreview.h"

namespace quenara {

// ---------------------------------------------------------------- members

std::vector<ParameterMember> parameterMembers() {
    std::vector<ParameterMember> members;
    for (const FormatEntry& e : formats()) members.push_back(e.editor);
    return members;
}

const ParameterMember* parameterMember(int format) {
    const FormatEntry* e = findFormat(format);
    return e ? &e->editor : nullptr;
}

namespace {

bool hasDeduction(EditorKind kind) { return kind == EditorKind::Format1001 || kind == EditorKind::Format1043; }

// ---------------------------------------------------------------- pictures

enum class Picture { First, Previous, Next, Last, New, Delete, Leave, Save, Print };

QIcon picture(Picture which) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(0x1f, 0x4e, 0x79);
    auto triangle = [&](qreal x, bool right) {
        QPainterPath path;
        if (right) {
            path.moveTo(x, 7);
            path.lineTo(x + 12, 16);
            path.lineTo(x, 25);
        } else {
            path.moveTo(x + 12, 7);
            path.lineTo(x, 16);
            path.lineTo(x + 12, 25);
        }
        path.closeSubpath();
        p.fillPath(path, blue);
    };
    switch (which) {
        case Picture::First:
            p.fillRect(QRectF(7, 7, 3, 18), blue);
            triangle(11, false);
            break;
        case Picture::Previous: triangle(10, false); break;
        case Picture::Next: triangle(10, true); break;
        case Picture::Last:
            triangle(9, true);
            p.fillRect(QRectF(22, 7, 3, 18), blue);
            break;
        case Picture::New: {
            p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1.5));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(6, 4, 16, 22));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0x2e, 0x8b, 0x3e));
            p.drawEllipse(QRectF(15, 15, 14, 14));
            p.fillRect(QRectF(21, 18, 2, 8), Qt::white);
            p.fillRect(QRectF(18, 21, 8, 2), Qt::white);
            break;
        }
        case Picture::Delete:
            p.setPen(QPen(QColor(0xc0, 0x20, 0x20), 4, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(9, 9), QPointF(23, 23));
            p.drawLine(QPointF(23, 9), QPointF(9, 23));
            break;
        case Picture::Leave: {
            p.setPen(QPen(QColor(0x6b, 0x4a, 0x2b), 1.5));
            p.setBrush(QColor(0xb0, 0x7d, 0x48));
            p.drawRect(QRectF(5, 4, 13, 24));
            p.setPen(QPen(blue, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(QPointF(14, 16), QPointF(28, 16));
            p.drawLine(QPointF(23, 11), QPointF(28, 16));
            p.drawLine(QPointF(23, 21), QPointF(28, 16));
            break;
        }
        case Picture::Save:
            p.setPen(Qt::NoPen);
            p.setBrush(blue);
            p.drawRoundedRect(QRectF(5, 5, 22, 22), 2, 2);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(9, 5, 14, 8));
            p.setBrush(QColor(0xdd, 0xdd, 0xdd));
            p.drawRect(QRectF(9, 17, 14, 10));
            break;
        case Picture::Print:
            p.setPen(QPen(QColor(0x44, 0x44, 0x44), 1.5));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(10, 4, 12, 9));
            p.setBrush(QColor(0x70, 0x70, 0x70));
            p.drawRoundedRect(QRectF(4, 12, 24, 11), 2, 2);
            p.setBrush(Qt::white);
            p.drawRect(QRectF(9, 19, 14, 9));
            break;
    }
    return QIcon(pixmap);
}

QString numberText(const Value& v, const FieldDef& f) {
    if (v.isNull()) return {};
    return QString::fromStdString(v.asNumber().toString(std::min(f.decimals, Decimal::kScale)));
}

// What fits the numeric field: whole digits, a point and the decimals.
QString numberPattern(const FieldDef& f) {
    const int whole = std::max(1, f.decimals > 0 ? f.length - f.decimals - 1 : f.length);
    QString pattern = QStringLiteral("^ *(-[0-9]{0,%1}|[0-9]{0,%2})").arg(std::max(0, whole - 1)).arg(whole);
    if (f.decimals > 0) pattern += QStringLiteral("(\\.[0-9]{0,%1})?").arg(f.decimals);
    return pattern + QStringLiteral("$");
}

}  // namespace

// ---------------------------------------------------------------- model

// The visible rows of the working copy, one grid column per field.
class WorkingCopyModel : public QAbstractTableModel {
public:
    WorkingCopyModel(ParameterEditor& editor, StoredTable copy) : editor_(editor), copy_(std::move(copy)) {
        reload();
    }

    StoredTable& copy() { return copy_; }
    uint8_t languageDriver() const { return copy_.rows().languageDriver(); }
    const FieldDef& field(int column) const { return copy_.rows().schema()[static_cast<size_t>(column)]; }

    void reload() {
        beginResetModel();
        visible_.clear();
        for (size_t r = 0; r < copy_.rows().rowCount(); ++r)
            if (!copy_.deleted()[r]) visible_.push_back(r);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(visible_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(copy_.rows().columnCount());
    }

    const Value& value(int row, int column) const {
        return copy_.rows().at(visible_[static_cast<size_t>(row)], static_cast<size_t>(column));
    }
    QString text(int row, int column) const {
        const Value& v = value(row, column);
        const FieldDef& f = field(column);
        if (f.isNumeric()) return numberText(v, f);
        return textFromTable(v.asText(), languageDriver());
    }
    void setValue(int row, int column, Value v) {
        copy_.rows().at(visible_[static_cast<size_t>(row)], static_cast<size_t>(column)) = std::move(v);
        emit dataChanged(index(row, column), index(row, column));
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole) return text(index.row(), index.column());
        if (role == Qt::TextAlignmentRole && field(index.column()).isNumeric())
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return QString::fromUtf8(editor_.member().headers[static_cast<size_t>(section)]);
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::NoItemFlags;
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole) return false;
        editor_.storeCell(index.row(), index.column(), value.toString());
        return true;
    }

    // A row of blanks and zeros at the end; its place in the grid.
    int appendBlank() {
        const int row = rowCount();
        beginInsertRows({}, row, row);
        std::vector<Value> values;
        for (const FieldDef& f : copy_.rows().schema().fields()) values.push_back(Table::blankOf(f));
        copy_.append(std::move(values));
        visible_.push_back(copy_.rows().rowCount() - 1);
        endInsertRows();
        return row;
    }
    void markDeleted(int row) {
        beginRemoveRows({}, row, row);
        copy_.deleted()[visible_[static_cast<size_t>(row)]] = true;
        visible_.erase(visible_.begin() + row);
        endRemoveRows();
    }

private:
    ParameterEditor& editor_;
    StoredTable copy_;
    std::vector<size_t> visible_;  // rows of the copy the grid shows
};

// ---------------------------------------------------------------- delegate

// The cells' editors: free text within the field's width, a number that
// fits its field, and the deduction drop-down.
class CellDelegate : public QStyledItemDelegate {
public:
    CellDelegate(ParameterEditor& editor, WorkingCopyModel& model, int deductionColumn, QObject* parent)
        : QStyledItemDelegate(parent), editor_(editor), model_(model), deductionColumn_(deductionColumn) {}

    QWidget* openEditor() const { return open_; }
    QModelIndex openIndex() const { return open_ ? QModelIndex(openIndex_) : QModelIndex(); }
    QString openText() const {
        if (auto* combo = qobject_cast<QComboBox*>(open_.data())) return combo->currentText();
        if (auto* line = qobject_cast<QLineEdit*>(open_.data())) return line->text();
        return {};
    }
    // Text put into the open editor as if typed.
    void setOpenText(const QString& text) {
        if (auto* line = qobject_cast<QLineEdit*>(open_.data())) {
            line->setText(text);
            line->setFocus();
        }
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
        editor_.cellEntered(index);
        QWidget* editor;
        if (index.column() == deductionColumn_) {
            auto* combo = new QComboBox(parent);
            combo->setObjectName(QStringLiteral("cboDeduccion"));
            combo->addItems({QStringLiteral("PAG"), QStringLiteral("DED")});
            editor = combo;
        } else {
            auto* line = new QLineEdit(parent);
            line->setObjectName(QStringLiteral("celda"));
            const FieldDef& f = model_.field(index.column());
            line->setMaxLength(f.length);
            if (f.isNumeric()) {
                line->setValidator(new QRegularExpressionValidator(QRegularExpression(numberPattern(f)), line));
                line->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            line->setFrame(false);
            editor = line;
        }
        open_ = editor;
        openIndex_ = index;
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QString text = editor_.refusedText(index).value_or(model_.text(index.row(), index.column()));
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // A stored value outside the list is shown and kept, not lost by
            // passing through the cell.
            if (!text.trimmed().isEmpty() && combo->findText(text.trimmed()) < 0) combo->addItem(text.trimmed());
            combo->setCurrentIndex(combo->findText(text.trimmed()));
        }
        else if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setText(text);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        QString text;
        if (auto* combo = qobject_cast<QComboBox*>(editor)) text = combo->currentText();
        else if (auto* line = qobject_cast<QLineEdit*>(editor)) text = line->text();
        model->setData(index, text, Qt::EditRole);
    }
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        if (editor == open_) open_ = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_F4 && key->modifiers() == Qt::NoModifier) {
                editor_.pressedF4(openIndex_.column());
                return true;
            }
        }
        // Another window or a menu taking the focus does not leave the cell:
        // the focus comes back to it.
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    ParameterEditor& editor_;
    WorkingCopyModel& model_;
    int deductionColumn_;
    mutable QPointer<QWidget> open_;
    mutable QPersistentModelIndex openIndex_;
};

// ---------------------------------------------------------------- grid

// A grid over the working copy that adds no rows by itself, keeps its
// current row highlighted without the focus, and asks the editor before the
// current cell is left for another.
class ParameterGrid : public QTableView {
public:
    ParameterGrid(ParameterEditor& editor, QWidget* parent) : QTableView(parent), editor_(editor) {
        setObjectName(QStringLiteral("grid"));
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed);
        setTabKeyNavigation(true);
        verticalHeader()->hide();
        horizontalHeader()->setSectionsClickable(false);
        horizontalHeader()->setHighlightSections(false);
        horizontalHeader()->setStretchLastSection(true);
        setAlternatingRowColors(true);
        QPalette pal = palette();
        for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
            pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
        setPalette(pal);
    }

    void setCellDelegate(CellDelegate* delegate) {
        delegate_ = delegate;
        setItemDelegate(delegate);
    }

    // Stores the cell being edited as leaving it does.
    void commitOpenEditor() {
        if (QWidget* open = delegate_->openEditor()) {
            commitData(open);
            QTableView::closeEditor(open, QAbstractItemDelegate::NoHint);
        }
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) {
            if (currentIndex().isValid()) editor_.pressedF4(currentIndex().column());
            return;
        }
        switch (event->key()) {
            case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Tab:
            case Qt::Key_Backtab: case Qt::Key_Home: case Qt::Key_End: case Qt::Key_PageUp: case Qt::Key_PageDown:
                if (!editor_.mayLeaveCell()) return;
                break;
            default: break;
        }
        QTableView::keyPressEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override {
        const QModelIndex at = indexAt(event->position().toPoint());
        if (at.isValid() && at != currentIndex() && !editor_.mayLeaveCell()) {
            event->accept();
            return;
        }
        QTableView::mousePressEvent(event);
        // A click into the current cell edits it at once, as into any other.
        if (at.isValid() && at == currentIndex()) edit(at);
    }

    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
        if (hint == QAbstractItemDelegate::RevertModelCache) editor_.cellReverted();
        // Tab and Backtab leave the cell for the next one.
        if ((hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) &&
            !editor_.mayLeaveCell())
            return;
        QTableView::closeEditor(editor, hint);
    }

    // Tab goes no further than the last cell, Backtab no further back than
    // the first: the grid does not wrap around to its other end.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        const QModelIndex current = currentIndex();
        if (current.isValid()) {
            const bool last =
                current.row() == model()->rowCount() - 1 && current.column() == model()->columnCount() - 1;
            const bool first = current.row() == 0 && current.column() == 0;
            if ((action == MoveNext && last) || (action == MovePrevious && first)) return {};
        }
        return QTableView::moveCursor(action, modifiers);
    }

    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        editor_.currentMoved(current);
        QTableView::currentChanged(current, previous);
        // Moving within the grid edits the cell reached, as typing into it
        // would; a move made by a button leaves the focus on the button.
        QWidget* focus = QApplication::focusWidget();
        if (current.isValid() && focus && (focus == this || isAncestorOf(focus))) edit(current);
    }

private:
    ParameterEditor& editor_;
    CellDelegate* delegate_ = nullptr;
};

// ---------------------------------------------------------------- editor

QString ParameterEditor::referenceName(int format) { return QStringLiteral("param%1").arg(format); }

ParameterEditor* ParameterEditor::open(const ScreenContext& context, const ParameterMember& member) {
    std::vector<std::string> fields(member.fields.begin(), member.fields.end());
    try {
        StoredTable copy = buildWorkingCopy(context.workspace.companyFolder, member.format, fields);
        return new ParameterEditor(context, member, std::move(copy));
    } catch (const std::exception& e) {
        tellFailure(context.notifier, e);
        return nullptr;
    }
}

ParameterEditor::ParameterEditor(const ScreenContext& context, const ParameterMember& member, StoredTable workingCopy)
    : Screen(context), member_(member) {
    setObjectName(referenceName(member.format));
    setWindowTitle(QString::fromUtf8(member.caption));
    if (hasDeduction(member.kind)) {
        deductionColumn_ = 2;
        // A new opening starts without missing deductions.
        context.run->continuar = true;
    }
    context.run->parameterEditors[member.format] = this;

    model_ = std::make_unique<WorkingCopyModel>(*this, std::move(workingCopy));
    grid_ = new ParameterGrid(*this, this);
    delegate_ = new CellDelegate(*this, *model_, deductionColumn_, grid_);
    grid_->setModel(model_.get());
    grid_->setCellDelegate(delegate_);

    // Columns as wide as their fields hold, within reason.
    const QFontMetrics fm = grid_->fontMetrics();
    int total = 0;
    for (int c = 0; c < model_->columnCount(); ++c) {
        const FieldDef& f = model_->field(c);
        int chars = std::clamp(f.length, 6, 26);
        if (c == deductionColumn_) chars = 9;
        const int header = fm.horizontalAdvance(QString::fromUtf8(member.headers[static_cast<size_t>(c)])) + 24;
        const int width = std::max(fm.horizontalAdvance(QString(chars, QLatin1Char('0'))) + 24, header);
        grid_->setColumnWidth(c, width);
        total += width;
    }
    grid_->setMinimumSize(total + 2 * grid_->frameWidth() + 24, grid_->verticalHeader()->defaultSectionSize() * 12);

    struct ButtonDef {
        const char* name;
        const char* tip;
        Picture picture;
        void (ParameterEditor::*action)();
    };
    const ButtonDef defs[] = {
        {"cmdPrimero", "Primero", Picture::First, &ParameterEditor::first},
        {"cmdAnterior", "Anterior", Picture::Previous, &ParameterEditor::previous},
        {"cmdSiguiente", "Siguiente", Picture::Next, &ParameterEditor::next},
        {"cmdUltimo", "Ultimo", Picture::Last, &ParameterEditor::last},
        {"cmdNuevo", "Nuevo", Picture::New, &ParameterEditor::addRow},
        {"cmdEliminar", "Eliminar", Picture::Delete, &ParameterEditor::deleteRow},
        {"cmdSalir", "Salir", Picture::Leave, &ParameterEditor::leave},
        {"cmdGuardar", "Guardar", Picture::Save, &ParameterEditor::save},
        {"cmdImprimir", "Imprimir", Picture::Print, &ParameterEditor::print},
    };
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addStretch();
    for (const ButtonDef& d : defs) {
        if (d.action == &ParameterEditor::print && member.printColumns.empty()) continue;
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(d.name));
        b->setIcon(picture(d.picture));
        b->setIconSize(QSize(28, 28));
        b->setFixedSize(44, 40);
        b->setAutoDefault(false);
        b->setAccessibleName(QString::fromLatin1(d.tip));
        // Only the format 1001 editor names its buttons.
        if (member.kind == EditorKind::Format1001) b->setToolTip(QString::fromLatin1(d.tip));
        connect(b, &QPushButton::clicked, this, d.action);
        buttons->addWidget(b);
        if (d.action == &ParameterEditor::addRow) nuevo_ = b;
        if (d.action == &ParameterEditor::leave) salir_ = b;
        if (d.action == &ParameterEditor::last || d.action == &ParameterEditor::deleteRow) buttons->addSpacing(14);
    }
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 8);
    layout->addWidget(grid_, 1);
    layout->addSpacing(4);
    layout->addLayout(buttons);

    // The caption is long; the child window shows it whole.
    setMinimumWidth(std::max(grid_->minimumWidth() + 20, fontMetrics().horizontalAdvance(windowTitle()) + 150));

    if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(0, 0));
}

ParameterEditor::~ParameterEditor() {
    auto& open = context().run->parameterEditors;
    auto it = open.find(member_.format);
    if (it != open.end() && it->second == this) open.erase(it);
}

bool ParameterEditor::event(QEvent* event) {
    // The close box is disabled: "Salir" is the way out. A child window
    // draws its close box, and offers "Close" in its menu, with the window
    // menu: both go.
    if (event->type() == QEvent::ParentChange)
        if (auto* holder = qobject_cast<QMdiSubWindow*>(parentWidget()))
            holder->setWindowFlags(holder->windowFlags() & ~(Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint));
    return Screen::event(event);
}

void ParameterEditor::closeEvent(QCloseEvent* event) {
    if (!closing_) {
        event->ignore();
        return;
    }
    Screen::closeEvent(event);
}

std::filesystem::path ParameterEditor::tablePath() const {
    return parameterTablePath(workspace().companyFolder, member_.format);
}

int ParameterEditor::currentRow() const {
    const QModelIndex current = grid_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

QTableView* ParameterEditor::grid() const { return grid_; }

int ParameterEditor::rowCount() const { return model_->rowCount(); }

bool ParameterEditor::saveWorkingCopy() {
    try {
        model_->copy().save();
        return true;
    } catch (const std::exception& e) {
        tellLater(e.what(), Icon::Stop, Title::MainCaption);
        return false;
    }
}

void ParameterEditor::tellLater(std::string text, Icon icon, Title title) {
    // A refusal is told once, however many ways the cell was left at once.
    for (const Pending& p : pending_)
        if (p.text == text && p.icon == icon && p.title == title) return;
    if (pending_.empty()) QTimer::singleShot(0, this, &ParameterEditor::tellPending);
    pending_.push_back({std::move(text), icon, title});
}

void ParameterEditor::tellPending() {
    std::vector<Pending> now;
    now.swap(pending_);
    for (const Pending& p : now) notifier().message(p.text, p.icon, p.title);
}

bool ParameterEditor::finishCell() {
    grid_->commitOpenEditor();
    tellPending();
    return !refused_;
}

void ParameterEditor::keepInCell(const QModelIndex& cell) {
    QTimer::singleShot(0, this, [this, cell = QPersistentModelIndex(cell)] {
        if (!cell.isValid()) return;
        if (delegate_->openIndex() == QModelIndex(cell)) {
            delegate_->openEditor()->setFocus();
            return;
        }
        grid_->setCurrentIndex(cell);
        grid_->setFocus();
        grid_->edit(cell);
    });
}

void ParameterEditor::cellEntered(const QModelIndex& cell) { enteredCell_ = cell; }

void ParameterEditor::currentMoved(const QModelIndex& current) {
    if (QModelIndex(enteredCell_) != current) enteredCell_ = QPersistentModelIndex();
    if (refused_ && QModelIndex(refused_->cell) != current) refused_.reset();
}

void ParameterEditor::cellReverted() { refused_.reset(); }

std::optional<QString> ParameterEditor::refusedText(const QModelIndex& cell) const {
    if (refused_ && QModelIndex(refused_->cell) == cell) return refused_->text;
    return std::nullopt;
}

void ParameterEditor::storeCell(int row, int column, const QString& typed) {
    if (row < 0 || row >= model_->rowCount()) return;
    const QModelIndex cell = model_->index(row, column);
    if (refusedText(cell)) refused_.reset();
    // A cell passed through without typing keeps what it holds untested.
    if (typed == model_->text(row, column)) return;
    const FieldDef& f = model_->field(column);
    const uint8_t ld = model_->languageDriver();
    Value value;
    if (f.isNumeric()) {
        value = Value::number(numberFromText(typed).rounded(std::min(f.decimals, Decimal::kScale)));
    } else {
        std::optional<std::string> exact = textToTableExact(typed, ld);
        if (!exact) {
            // Nothing is stored; the cell shows the text as typed until it is
            // corrected.
            refused_ = Refused{cell, typed};
            tellLater(unstorableTextMessage(typed), Icon::Stop, Title::Application);
            keepInCell(cell);
            return;
        }
        std::string bytes = std::move(*exact);
        if (column == 0 && member_.accountTest && !trimBlanks(bytes).empty()) {
            bool exists = false;
            try {
                exists = accountExists(workspace().companyFolder, bytes, ld);
                if (!exists) tellLater("NO Existe este Codigo Contable", Icon::Stop, Title::MainCaption);
            } catch (const std::exception& e) {
                tellLater(e.what(), Icon::Stop, Title::MainCaption);
            }
            if (!exists) bytes.clear();
        }
        value = Value::text(bytes);
    }
    model_->setValue(row, column, std::move(value));
    saveWorkingCopy();
}

bool ParameterEditor::mayLeaveCell() {
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid()) return true;
    const bool open = delegate_->openIndex() == current;
    const QString text = open ? delegate_->openText() : model_->text(current.row(), current.column());
    // A text the table cannot store keeps the cell until it is corrected.
    std::optional<QString> unstorable;
    if (open) {
        if (!model_->field(current.column()).isNumeric() && !textToTableExact(text, model_->languageDriver()))
            unstorable = text;
    } else {
        unstorable = refusedText(current);
    }
    if (unstorable) {
        tellLater(unstorableTextMessage(*unstorable), Icon::Stop, Title::Application);
        keepInCell(current);
        return false;
    }
    // A blank deduction is refused on leaving a cell the user went into; a
    // cell that a button made current was never entered.
    if (current.column() != deductionColumn_ || QModelIndex(enteredCell_) != current) return true;
    if (!text.trimmed().isEmpty()) return true;
    tellLater("Esta Columna NO Tiene un Nombre Válido", Icon::Stop, Title::Application);
    keepInCell(current);
    return false;
}

void ParameterEditor::pressedF4(int column) {
    if (!member_.routingCode) return;
    const bool accountCell = column == 0;
    const bool conceptCell = column == 1 && member_.kind == EditorKind::Format1001;
    if (!accountCell && !conceptCell) return;
    AccountPicker::open(context(), QString::fromLatin1(member_.routingCode), this);
}

void ParameterEditor::takeAccountCode(const QString& code) {
    const int row = currentRow();
    if (row < 0) return;
    const QModelIndex cell = model_->index(row, 0);
    if (grid_->currentIndex() != cell) grid_->setCurrentIndex(cell);
    if (delegate_->openIndex() != cell) grid_->edit(cell);
    delegate_->setOpenText(code);
}

void ParameterEditor::moveTo(int row) {
    const QModelIndex current = grid_->currentIndex();
    if (current.isValid()) lastColumn_ = current.column();
    const int column = lastColumn_;
    if (row < 0 || row >= model_->rowCount()) {
        grid_->setCurrentIndex(QModelIndex());
        grid_->clearSelection();
    } else {
        grid_->setCurrentIndex(model_->index(row, column));
        grid_->scrollTo(grid_->currentIndex());
    }
    grid_->viewport()->update();
}

void ParameterEditor::focusAccountCell() {
    const int row = currentRow();
    if (row < 0) {
        grid_->setFocus();
        return;
    }
    const QModelIndex cell = model_->index(row, 0);
    grid_->setCurrentIndex(cell);
    grid_->setFocus();
    grid_->edit(cell);
}

void ParameterEditor::setMustSave(bool mustSave) {
    nuevo_->setEnabled(!mustSave);
    salir_->setEnabled(!mustSave);
}

void ParameterEditor::first() {
    if (!mayLeaveCell() || !finishCell()) return;
    moveTo(0);
}

void ParameterEditor::previous() {
    if (!mayLeaveCell() || !finishCell()) return;
    const int row = currentRow();
    // From past the last row, back to the last one.
    moveTo(row < 0 ? model_->rowCount() - 1 : std::max(0, row - 1));
}

void ParameterEditor::next() {
    if (!mayLeaveCell() || !finishCell()) return;
    const int row = currentRow();
    if (row < 0) return;
    // From the last row, past it: no row is current.
    moveTo(row + 1);
}

void ParameterEditor::last() {
    if (!mayLeaveCell() || !finishCell()) return;
    moveTo(model_->rowCount() - 1);
}

void ParameterEditor::addRow() {
    if (!mayLeaveCell() || !finishCell()) return;
    const int row = model_->appendBlank();
    saveWorkingCopy();
    tellPending();
    grid_->setCurrentIndex(model_->index(row, 0));
    focusAccountCell();
}

void ParameterEditor::deleteRow() {
    const bool stored = finishCell();
    const int row = currentRow();
    // A refused text goes with the row that holds it.
    if (!stored && refused_->cell.row() != row) return;
    refused_.reset();
    if (row < 0) return;
    const std::string code(model_->value(row, 0).asText());
    model_->markDeleted(row);
    saveWorkingCopy();
    tellPending();
    try {
        deleteAccountRows(tablePath(), member_.fields[0], code);
    } catch (const std::exception& e) {
        tellFailure(notifier(), e);
    }
    if (model_->rowCount() > 0) grid_->setCurrentIndex(model_->index(std::min(row, model_->rowCount() - 1), 0));
    focusAccountCell();
    setMustSave(true);
}

void ParameterEditor::save() {
    if (!finishCell()) return;
    StoredTable& copy = model_->copy();
    const std::string code = member_.fields[0];
    bool& continuar = context().run->continuar;
    try {
        switch (member_.kind) {
            case EditorKind::Family1002:
                if (anyBlank(copy, code)) {
                    notifier().message("Algunos Registros que NO tienen Asignado Código Contable ", Icon::Stop,
                                       Title::Application);
                    return;
                }
                break;
            case EditorKind::Format1001:
                continuar = true;
                if (anyBlank(copy, "deducion")) {
                    notifier().message("Algunos Códigos Contables NO Tienen Asignado Ningún Tipo de Deducción ",
                                       Icon::Stop, Title::Application);
                    continuar = false;
                }
                if (continuar && anyBlank(copy, code)) {
                    notifier().message("Algunos Registros que NO tienen Asignado Código Contable ", Icon::Stop,
                                       Title::Application);
                    return;
                }
                break;
            case EditorKind::Format1043:
                // Warned once: later saves skip the test while the flag stays down.
                if (continuar && anyBlank(copy, "deducion")) {
                    notifier().message("Algunos Códigos Contables NO Tienen Asignado Ningún Tipo de Deducción ",
                                       Icon::Stop, Title::Application);
                    continuar = false;
                }
                break;
            case EditorKind::Plain:
            case EditorKind::Format1044: break;
        }
        saveParameters(tablePath(), copy);
    } catch (const std::exception& e) {
        tellFailure(notifier(), e);
        return;
    }
    setMustSave(false);
}

void ParameterEditor::leave() {
    if (!finishCell()) return;
    const std::string code = member_.fields[0];
    // The working copy loses its blank rows too, except in the plain editors
    // and 1044, whose copy keeps them for the next look.
    const bool copyToo = member_.kind == EditorKind::Family1002 || hasDeduction(member_.kind);
    try {
        if (copyToo && markBlankDeleted(model_->copy(), code)) {
            model_->copy().save();
            model_->reload();
        }
        deleteAccountRows(tablePath(), code, "");
    } catch (const std::exception& e) {
        tellFailure(notifier(), e);
        return;
    }
    if (member_.kind == EditorKind::Format1001 && !context().run->continuar) {
        notifier().message(
            std::string("Por Favor Revisar que la columna MONTO BASE Contenga un ÚNICO VALOR para cada CPT") + kLineBreak +
                "            ó Algunos Códigos NO tienen Asignado el Tipo de DEDUCCIÓN",
            Icon::Stop, Title::Application);
        if (model_->rowCount() > 0 && currentRow() < 0) grid_->setCurrentIndex(model_->index(0, 0));
        return;
    }
    closeWindow();
}

void ParameterEditor::closeWindow() {
    try {
        packTable(tablePath());
        // Only the editors of 1001 to 1012 compact their working copy.
        if (member_.kind == EditorKind::Family1002 || member_.kind == EditorKind::Format1001) {
            StoredTable& copy = model_->copy();
            if (copy.visibleCount() != copy.rows().rowCount()) {
                copy.pack();
                copy.save();
            }
        }
    } catch (const std::exception& e) {
        tellFailure(notifier(), e);
    }
    closing_ = true;
    // A closed editor is no longer reached by the picker or the menu.
    auto& open = context().run->parameterEditors;
    if (auto it = open.find(member_.format); it != open.end() && it->second == this) open.erase(it);
    setObjectName(QString());
    closeScreen();
}

void ParameterEditor::print() {
    if (!finishCell()) return;
    const std::vector<std::string> columns(member_.printColumns.begin(), member_.printColumns.end());
    Table written;
    std::filesystem::path file;
    try {
        file = writeParameterPrint(workspace().companyFolder, member_.format, model_->copy(), columns, &written);
    } catch (const std::exception& e) {
        tellFailure(notifier(), e);
        return;
    }
    const std::string name = parameterPrintName(member_.format) + ".XLS";
    notifier().message("Se Generó el Reporte en Excel llamado " + name, Icon::Information, Title::Application);
    QStringList captions;
    for (const char* c : member_.printCaptions) captions << QString::fromUtf8(c);
    PrintPreview::show(written, captions, file, QString::fromStdString(name), notifier(), window());
}

}  // namespace quenara
