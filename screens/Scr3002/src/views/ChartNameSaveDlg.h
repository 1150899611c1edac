#pragma once
// The save dialogs of the chart screen's named views ("画面保存") and technical sets
// ("テクニカル保存"): one design for both. The user saves the chart under a new or an existing
// name (overwrite asked), deletes a name, renames one (onto an existing name refused) and
// reorders them with ▲ and ▼. Every save, delete and rename reaches the form at once; the new
// order reaches it when the dialog closes (Names()).
//
// A typed name is trimmed and checked (ViewFile.h CheckName): the characters \ / : * ? < > | [ ]
// and a trailing "_TrendList" are refused with a message; the edit takes at most 32 CP932 bytes.
//
// UI thread only.

#include <QDialog>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class Scr3002Form;
namespace platform::ui {
class ListBox;
}

class ChartNameSaveDlg : public QDialog {
public:
    enum class Kind { View, Tec };
    ChartNameSaveDlg(Kind kind, Scr3002Form* form, std::vector<std::string> names,
                     const std::string& current, QWidget* parent);

    const std::vector<std::string>& Names() const { return m_names; }
    QLineEdit* NameEdit() const { return m_pEdit; }
    platform::ui::ListBox* NameList() const { return m_pList; }
    QPushButton* SaveButton() const { return m_pSave; }
    QPushButton* DeleteButton() const { return m_pDelete; }
    QPushButton* RenameButton() const { return m_pRename; }
    QPushButton* UpButton() const { return m_pUp; }
    QPushButton* DownButton() const { return m_pDown; }
    QPushButton* CloseButton() const { return m_pClose; }

    void reject() override;

private:
    // The trimmed name when it passes the check; empty after a refusal or for an empty text.
    std::string CheckedName();
    void OnSave();
    void OnDelete();
    void OnRename();
    void Move(int step);
    void CopyListToNames();

    Kind m_kind;
    Scr3002Form* m_pForm;
    std::vector<std::string> m_names;
    QString m_lastText;
    QLineEdit* m_pEdit = nullptr;
    platform::ui::ListBox* m_pList = nullptr;
    QPushButton* m_pSave = nullptr;
    QPushButton* m_pDelete = nullptr;
    QPushButton* m_pRename = nullptr;
    QPushButton* m_pUp = nullptr;
    QPushButton* m_pDown = nullptr;
    QPushButton* m_pClose = nullptr;
};
