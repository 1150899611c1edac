#pragma once
// The characters a box of the chooser's pages takes from the user, whatever text it holds: a
// price box takes "1234567890.", a number box "1234567890". A reference picked into the box
// (Sheet2!B3) stands there although it breaks the rule, and the box's own rules (its valid
// characters, validator and length), which judge the whole text, are lifted until the text keeps
// them again; this rule judges only what the user adds, so it holds at once after a pick: keys,
// a paste (Ctrl+V, Shift+Insert, a middle click), a drop and an input method's text are refused
// with a beep when they hold another character. Deleting and moving are never refused.
//
// UI thread only.

#include <QObject>
#include <QString>

class QLineEdit;

namespace rss::input {

class TypedCharacters final : public QObject {
public:
    // Installs the rule on the edit (it owns the rule).
    static void Install(QLineEdit* edit, QString allowed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TypedCharacters(QLineEdit* edit, QString allowed);
    bool takes(const QString& text) const;

    QString allowed_;
};

}  // namespace rss::input
