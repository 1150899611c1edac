// The save dialogs of named views and technical sets.

#include "views/ChartNameSaveDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "Scr3002/views/ViewFile.h"
#include "Scr3002Form.h"
#include "platform/core/Text.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/MessageBox.h"

namespace {

// Counted in CP932 bytes, not characters: 32 bytes hold 16 double-byte characters.
constexpr std::size_t kNameBytes = 32;

}  // namespace

ChartNameSaveDlg::ChartNameSaveDlg(Kind kind, Scr3002Form* form, std::vector<std::string> names,
                                   const std::string& current, QWidget* parent)
    : QDialog(parent), m_kind(kind), m_pForm(form), m_names(std::move(names)) {
    const bool view = kind == Kind::View;
    setWindowTitle(QString::fromUtf8(view ? "画面保存" : "テクニカル保存"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QString::fromUtf8(view ? "    画面名" : "テクニカル名"), this), 0,
                    0);
    m_pEdit = new QLineEdit(this);
    grid->addWidget(m_pEdit, 0, 1);
    m_pSave = new QPushButton(QString::fromUtf8("保存"), this);
    grid->addWidget(m_pSave, 0, 2);
    m_pList = new platform::ui::ListBox(this);
    grid->addWidget(m_pList, 1, 0, 4, 2);
    m_pRename = new QPushButton(QString::fromUtf8(view ? "画面名変更" : "テクニカル名変更"), this);
    m_pUp = new QPushButton(QString::fromUtf8("▲"), this);
    m_pDown = new QPushButton(QString::fromUtf8("▼"), this);
    m_pDelete = new QPushButton(QString::fromUtf8("削除"), this);
    grid->addWidget(m_pRename, 1, 2);
    grid->addWidget(m_pUp, 2, 2);
    grid->addWidget(m_pDown, 3, 2);
    grid->addWidget(m_pDelete, 4, 2);
    m_pClose = new QPushButton(QString::fromUtf8("閉じる"), this);
    // Enter in the edit presses the default button, so it closes the dialog. The other buttons
    // give up auto-default below, because a focused auto-default button would take over the Enter
    // key.
    m_pClose->setDefault(true);
    grid->addWidget(m_pClose, 5, 2);
    for (QPushButton* button : {m_pSave, m_pRename, m_pUp, m_pDown, m_pDelete})
        button->setAutoDefault(false);

    for (const std::string& name : m_names)
        m_pList->addString(name);
    m_pEdit->setText(QString::fromStdString(current));
    m_lastText = m_pEdit->text();
    // Runs before the row signal is connected, so selecting the current name here does not go
    // through the handler below. A current name that is not listed stays in the edit, and this
    // loop selects no row.
    for (int32_t i = 0; i < m_pList->itemCount(); ++i) {
        if (m_pList->text(i) == current)
            m_pList->setCurrentSelection(i);
    }
    // The edit holds at most 32 CP932 bytes: a key that would pass them is taken back.
    connect(m_pEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        // setText does not emit textEdited, so putting the old text back does not call this
        // handler again. m_lastText must follow each change made by code as well, or the next
        // refusal would restore an outdated text.
        if (platform::Cp932ByteLength(text.toStdString()) > kNameBytes)
            m_pEdit->setText(m_lastText);
        m_lastText = m_pEdit->text();
    });
    connect(m_pList, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when no item is current, for example after the last name was deleted.
        if (row >= 0) {
            m_pEdit->setText(QString::fromStdString(m_pList->text(row)));
            m_lastText = m_pEdit->text();
        }
    });
    connect(m_pSave, &QPushButton::clicked, this, [this] { OnSave(); });
    connect(m_pDelete, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_pRename, &QPushButton::clicked, this, [this] { OnRename(); });
    connect(m_pUp, &QPushButton::clicked, this, [this] { Move(-1); });
    connect(m_pDown, &QPushButton::clicked, this, [this] { Move(1); });
    connect(m_pClose, &QPushButton::clicked, this, [this] { reject(); });
}

std::string ChartNameSaveDlg::CheckedName() {
    std::string name;
    const scr3002::NameCheck check = scr3002::CheckName(m_pEdit->text().toStdString(), name);
    // Only this result is explained to the user; other refusals return an empty name without a
    // message.
    if (check == scr3002::NameCheck::BadCharacter) {
        const std::string text = std::string(m_kind == Kind::View ? "画面名" : "テクニカル名") +
                                 "には次の文字は使えません：\n" +
                                 std::string(scr3002::kBadNameCharacters);
        platform::ui::ShowMessageBox(this, text, "", platform::ui::kMessageBoxOk);
    }
    return check == scr3002::NameCheck::Ok ? name : std::string();
}

void ChartNameSaveDlg::OnSave() {
    const std::string name = CheckedName();
    if (name.empty())
        return;
    const bool view = m_kind == Kind::View;
    for (const std::string& known : m_names) {
        if (known != name)
            continue;
        const std::string question = std::string(view ? "同一画面名" : "同一テクニカル名") +
                                     "が存在します。上書きしますか？";
        if (platform::ui::ShowMessageBox(this, question, "", platform::ui::kMessageBoxYesNo) ==
            platform::ui::kIdYes) {
            view ? m_pForm->OnChartViewSave(name) : m_pForm->OnChartTecSave(name);
        }
        // The name is already in the list, so both answers end here and no second row is added.
        return;
    }
    m_pList->setCurrentSelection(m_pList->addString(name));
    // m_names has to grow with the list, so that saving this name again in the same dialog asks
    // before overwriting.
    m_names.push_back(name);
    view ? m_pForm->OnChartViewSave(name) : m_pForm->OnChartTecSave(name);
}

void ChartNameSaveDlg::OnDelete() {
    const int32_t row = m_pList->currentSelection();
    if (row < 0)
        return;
    const std::string name = m_pList->text(row);
    m_kind == Kind::View ? m_pForm->OnChartViewDelete(name) : m_pForm->OnChartTecDelete(name);
    m_pList->deleteString(row);
    // Selects the row that moved into the gap, or the new last one: deleting row 2 of three leaves
    // two rows and selects row 1.
    if (m_pList->itemCount() > 0)
        m_pList->setCurrentSelection(std::min(row, m_pList->itemCount() - 1));
    // Cleared after the selection, whose handler may have just written the neighbour's name into
    // the edit.
    m_pEdit->clear();
    m_lastText.clear();
    CopyListToNames();
}

void ChartNameSaveDlg::OnRename() {
    const std::string name = CheckedName();
    const int32_t row = m_pList->currentSelection();
    if (name.empty() || row < 0 || name == m_pList->text(row))
        return;
    for (int32_t i = 0; i < m_pList->itemCount(); ++i) {
        if (i != row && m_pList->text(i) == name) {
            platform::ui::ShowMessageBox(
                this,
                std::string(m_kind == Kind::View ? "同一画面名" : "同一テクニカル名") +
                    "が存在します。",
                "", platform::ui::kMessageBoxOk);
            return;
        }
    }
    const std::string old = m_pList->text(row);
    m_kind == Kind::View ? m_pForm->OnChartViewRename(old, name)
                         : m_pForm->OnChartTecRename(old, name);
    // The entry is replaced by a delete and an insert at the same row. The row changes this causes
    // may rewrite the edit, but name was copied beforehand.
    m_pList->deleteString(row);
    m_pList->insertString(row, name);
    m_pList->setCurrentSelection(row);
    CopyListToNames();
}

void ChartNameSaveDlg::Move(int step) {
    const int32_t row = m_pList->currentSelection();
    const int32_t to = row + step;
    if (row < 0 || to < 0 || to >= m_pList->itemCount())
        return;
    const std::string text = m_pList->text(row);
    // Once the item is taken out, its target index is right for both directions: moving A down in
    // A, B, C leaves B, C, and inserting at 1 gives B, A, C.
    m_pList->deleteString(row);
    m_pList->insertString(to, text);
    m_pList->setCurrentSelection(to);
    m_pList->setFocus();
}

void ChartNameSaveDlg::CopyListToNames() {
    m_names.clear();
    for (int32_t i = 0; i < m_pList->itemCount(); ++i)
        m_names.push_back(m_pList->text(i));
}

void ChartNameSaveDlg::reject() {
    // Closing by button, Esc or window frame comes through here. A move by ▲ or ▼ changes the list
    // alone, so the order is copied before the base class ends the dialog and the caller reads
    // Names().
    CopyListToNames();
    QDialog::reject();
}
