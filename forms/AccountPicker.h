#pragma once
// The account picker "Directorio de Cuentas": a modal look-up of the chart
// of accounts by code or description, opened by F4 in a parameter editor's
// account cell. The routing code the editor gives names the editor whose
// account cell receives the chosen code; a code the picker does not know
// receives nothing. Nothing is kept between openings.
#include <QDialog>
#include <optional>

#include "Screen.h"
#include "Table.h"

class QLineEdit;
class QPushButton;
class QTableView;

namespace quenara {

class AccountListModel;

class AccountPicker : public QDialog {
    Q_OBJECT
public:
    enum class SearchField { Codigo, Nombre };

    // Builds the full list and shows the picker modally over `opener`;
    // nullptr (the failure told) when tmmae cannot be read.
    static AccountPicker* open(const ScreenContext& context, const QString& routingCode, QWidget* opener);
    ~AccountPicker() override;

    // The format whose editor a routing code names; 0 for a code the picker
    // does not know.
    static int routedFormat(const QString& routingCode);

    const QString& routingCode() const { return routingCode_; }
    SearchField searchField() const { return searchField_; }
    // The list the grid shows, and its current row (-1: none).
    const Table& currentList() const;
    int position() const;
    bool showingFiltered() const { return showingFiltered_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AccountPicker(const ScreenContext& context, const QString& routingCode, Table full, QWidget* parent);

    void typed(const QString& text);
    void headerClicked(int section);
    void buscar();
    void filtrar();
    void aceptar();
    // Hands the current row's code to the receiving editor.
    void handBack();
    void locate(const QString& text);
    // Shows the full or the filtered list at `row` (none: no current row).
    void display(bool filtered, std::optional<size_t> row);
    void setPosition(std::optional<size_t> row);
    uint8_t languageDriver() const { return full_.languageDriver(); }

    ScreenContext context_;
    QString routingCode_;
    Table full_;
    Table filtered_;
    bool hasFiltered_ = false;
    bool showingFiltered_ = false;
    std::optional<size_t> filteredPosition_;
    SearchField searchField_ = SearchField::Codigo;

    AccountListModel* model_;
    QTableView* grid_;
    QLineEdit* search_;
};

}  // namespace quenara
