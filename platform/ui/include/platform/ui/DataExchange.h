#pragma once
// Dialog data exchange: the values a dialog or page edits, moved between its members and its
// controls in one function both ways.
//
// A dialog writes one exchange function that names each binding (control id and member); the
// kit runs it with a DataExchange going ToControls (members shown in the controls) or
// FromControls (controls read into the members). Reading stops at the first bad entry: the
// exchange shows its message ("整数を入力してください。" for an integer, "数値を入力してください。"
// for a real, ExchangeText.h) in a message box, puts the focus in the field, and the run fails,
// so the dialog stays open or the page stays current. Members after the bad one keep their
// values. A binding whose control is missing or of another kind is a programming error: it fails
// the run with a message naming the id, without a box. UI thread only.
//
//     bool exchange(DataExchange& dx) {
//         dx.integer(IDC_PERIOD, period_);
//         dx.check(IDC_SHOW, show_);
//         dx.custom(IDC_PRICE, [&](QWidget* w, ExchangeDirection d) { ... });
//         return dx.ok();
//     }
//
// Bindings: edit (QLineEdit) <-> int32_t, double, std::string; check box (QCheckBox) <-> int32_t
// 0/1/2 (2: partly, for three-state boxes); radio group (the QRadioButton with the first id and
// those after it in its button group) <-> index, -1 none; combo box (QComboBox) <-> index, -1
// none; colour button (ColorButton.h) <-> ColorRef; and the caller's own bindings for its own
// controls (the framework's masked edit, a spin's position), which report their failure with
// fail().

#include <QPointer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/core/Result.h"
#include "platform/ui/Color.h"

class QWidget;

namespace platform::ui {

class TemplateDialog;

enum class ExchangeDirection : uint8_t { ToControls, FromControls };

class DataExchange {
public:
    // Exchanges with the controls of dialog (found by id among its descendants).
    DataExchange(QWidget& dialog, ExchangeDirection direction);

    ExchangeDirection direction() const { return direction_; }
    bool saving() const { return direction_ == ExchangeDirection::FromControls; }
    bool ok() const { return !failure_.has_value(); }
    // The failure: the message shown and the field that was focused.
    Result<void> result() const;
    QWidget* failedField() const { return failedField_; }

    void integer(int32_t id, int32_t& value);
    void real(int32_t id, double& value);
    void text(int32_t id, std::string& value);
    void check(int32_t id, int32_t& state);
    void radio(int32_t firstId, int32_t& index);
    void comboIndex(int32_t id, int32_t& index);
    void colour(int32_t id, ColorRef& value);
    // The caller's own binding: called with the control and the direction; returns false after
    // calling fail() (or to fail without a box).
    using CustomBinding = std::function<bool(QWidget& control, ExchangeDirection direction)>;
    void custom(int32_t id, const CustomBinding& binding);

    // Fails the exchange at field: shows the message (UTF-8) in a box when it is not empty and
    // puts the focus in the field. Only the first failure counts.
    void fail(QWidget* field, std::string message);

private:
    QWidget* controlFor(int32_t id, const char* kind);
    template <typename T>
    T* typed(int32_t id, const char* kind);

    QWidget& dialog_;
    // A template dialog answers from its own table of controls by id; other widgets have their
    // children read into controls_ once, on the first binding (a binding list names many).
    const TemplateDialog* templateDialog_ = nullptr;
    std::unordered_map<int32_t, QWidget*> controls_;
    bool controlsRead_ = false;
    ExchangeDirection direction_;
    std::optional<Error> failure_;
    QPointer<QWidget> failedField_;
};

}  // namespace platform::ui
